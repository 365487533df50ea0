// Whole-file reads and writes for the host commands. Paths are used exactly as
// the page sends them: no expansion, no folder created.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/expected.h"

namespace brindlet {

// The largest file that is read whole (a song of a few hours is a few hundred
// megabytes).
inline constexpr std::uint64_t maxReadSize = std::uint64_t{1} << 30;

// The most that read_text reads: documents are its files, and the largest
// one the editor can work with (a quarter of a million entries) is about
// 50 MiB. Each byte is read, checked, carried to the page and read again
// there while the window waits, so a larger text would freeze it for
// seconds only to be refused.
inline constexpr std::uint64_t maxTextSize = std::uint64_t{64} << 20;

struct ReadLimit {
  std::uint64_t bytes;
  // The error text of a file over the limit.
  const char* refusal;
};
inline constexpr ReadLimit wholeFileLimit{maxReadSize,
                                          "the file is larger than 1 GiB, the most that can be read"};
inline constexpr ReadLimit textFileLimit{maxTextSize,
                                         "the file is larger than 64 MiB, the most that is read as text"};

// Reads a whole regular file. A folder answers the system's "Is a directory"
// error; a FIFO, device or socket is refused without opening it for a read
// that could block the window forever; a file larger than the limit is
// refused before anything is allocated.
Expected<std::string> readWholeFile(const std::string& path, const ReadLimit& limit = wholeFileLimit);

// What a write needs to know of the program's runs: this run's id, which
// names its temporary files; whether the run of another id is still going
// (its temporary files are left alone, those of a run that ended are
// removed); and the folder where a write in place first copies the old
// contents (empty: there is none, and such a write is refused).
struct WriteRun {
  int id = 0;
  std::function<bool(int)> running;
  std::string asideFolder;
};

// Replaces the file at `path` with `bytes` so that a failure never destroys
// the previous contents: the bytes go to a temporary file in the same folder,
// which is flushed to disk and renamed over the target; temporary files that
// ended runs left in that folder (a save cut off by a crash) are removed
// after the rename. A symbolic link is followed to its target, and an
// existing file keeps its permissions; a file the user may not write is
// refused as a write in place would be. Only when the folder takes no new
// file (read-only folder, writable file) is the file written in place: the
// old contents are first copied aside with a record of the write
// (save_aside.h), so that a write cut off at any byte can be undone by the
// next run, and the room for the new contents is reserved, so that a full
// disk leaves the old file whole. Answers the error text of a failure, or
// nothing.
std::optional<std::string> writeWholeFile(const std::string& path, std::string_view bytes,
                                          const WriteRun& run);

// Writes `bytes` over the existing regular file at `path` where it lies and
// cuts it to their length, once the room for them is reserved; nothing is
// copied aside. Answers the error text of a failure, or nothing.
std::optional<std::string> writeOver(const std::string& path, std::string_view bytes);

// The names in a folder, without "." and ".."; none when it can't be read.
std::vector<std::string> folderEntries(const std::string& folder);

// The run id in a file name's part that should be one: decimal digits only.
std::optional<int> runIdOf(std::string_view digits);

// Creates a folder together with every missing folder above it.
std::optional<std::string> createFolders(const std::string& path);

// The error text for a path the system can't take at all.
std::optional<std::string> checkPath(const std::string& path);

}  // namespace brindlet
