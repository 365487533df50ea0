// The song link a document file keeps while a song is loaded: the song's path
// as loaded, its loop (both ends or neither) and its speed in percent.
#pragma once

#include <optional>
#include <string>

namespace brindlet {

class JsonReader;
class JsonWriter;

struct SavedAudio {
  std::string path;
  std::optional<double> loopStart;  // seconds; none is null in the file
  std::optional<double> loopEnd;
  double speed = 100;
  friend bool operator==(const SavedAudio&, const SavedAudio&) = default;
};

// The one reader and writer of the record, for the document file and for the
// page alike. The reader takes the next value and keeps it only when `path`
// is a non-empty text, `loopStart` and `loopEnd` are each null or a number of
// 0 or more and `speed` is a number; other members are dropped.
std::optional<SavedAudio> readSavedAudioJson(JsonReader& r);
void writeSavedAudioJson(JsonWriter& w, const SavedAudio& audio);

}  // namespace brindlet
