// The old contents of a file that a save writes over in place, kept aside in
// the user's data folder until the write is done, with a record of the
// write: "save-<run id>.old" and "save-<run id>.json". A record that a run
// which ended left behind marks a save that was cut off at some byte; the
// next run brings the old contents back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.h"

namespace brindlet {

struct CutOffSave {
  // The file the save was writing over.
  std::string path;
  // Its old contents are back.
  bool restored = false;
  // Else where they are kept, in a file of their own; empty when they are lost.
  std::string kept;
};

// Copies `old`, the contents of `target`, aside and records the write of
// `bytes` over it; both are on disk before this answers. Answers the error
// text of a failure, or nothing.
std::optional<std::string> keepAside(const WriteRun& run, const std::string& target, std::string_view old,
                                     std::string_view bytes);

// Removes the record, then the copy, once the write is done or undone.
void dropAside(const WriteRun& run);

// Finishes the saves that ended runs left cut off in `run.asideFolder`. A
// file that holds all its save was writing stays as it is; one that holds
// part of it gets its old contents back; one that has changed in another way
// since (its length is none the save could have left) is left alone, and its
// old contents are kept in a file of their own in the data folder. A copy
// without a record (the save had not begun, or was done) is removed.
std::vector<CutOffSave> finishCutOffSaves(const WriteRun& run);

// The hash a record keeps of the bytes its save was writing: 64-bit FNV-1a,
// as 16 hexadecimal digits.
std::string contentHash(std::string_view bytes);

}  // namespace brindlet
