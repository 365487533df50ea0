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

// Whether a link is one a document file can hold: a path that is not empty
// and each loop end none or a number of seconds of 0 or more. The reader
// drops any other link, and the engine takes none other from anywhere.
bool isValidSavedAudio(const SavedAudio& audio);

// The one reader and writer of the record, for the document file and for the
// page alike. The reader takes the next value and keeps it only when `path`
// is a text, `loopStart` and `loopEnd` are each null or a number, `speed` is
// a number and the link is valid as above; other members are dropped.
std::optional<SavedAudio> readSavedAudioJson(JsonReader& r);
void writeSavedAudioJson(JsonWriter& w, const SavedAudio& audio);

}  // namespace brindlet
