// The song link a document file keeps while a song is loaded: the song's path
// as loaded, its loop (both ends or neither) and its speed in percent.
#pragma once

#include <optional>
#include <string>

namespace brindlet {

struct SavedAudio {
  std::string path;
  std::optional<double> loopStart;  // seconds; none is null in the file
  std::optional<double> loopEnd;
  double speed = 100;
  friend bool operator==(const SavedAudio&, const SavedAudio&) = default;
};

}  // namespace brindlet
