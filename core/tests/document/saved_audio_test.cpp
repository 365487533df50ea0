/*
 * Checks the JSON form of a SavedAudio value in both directions. Text goes through read(), which
 * also demands that the whole input was consumed, and values go through writeSavedAudioJson into a
 * string first. The tests tie the two together: what the writer produces must read back equal, and
 * the reader must accept a link exactly when isValidSavedAudio does.
 */
#include "document/saved_audio.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/json.h"
#include "json/json_reader.h"

namespace brindlet {
namespace {

std::optional<SavedAudio> read(const std::string& text) {
  JsonReader r(text);
  std::optional<SavedAudio> audio = readSavedAudioJson(r);
  // This must hold for a refused link too: the reader has to consume the value to its end before
  // it gives nullopt, or a caller that reads on would continue in the middle of it.
  EXPECT_TRUE(r.finish()) << text;
  return audio;
}

TEST(SavedAudio, TheReaderKeepsAWellFormedLinkWithItsFourMembersOnly) {
  EXPECT_EQ(read(R"({"path":"/a.mp3","loopStart":1.5,"loopEnd":3,"speed":80})"),
            (SavedAudio{"/a.mp3", 1.5, 3, 80}));
  EXPECT_EQ(read(R"({"speed":70,"extra":[1,{"x":2}],"loopEnd":12.5,"loopStart":null,"path":"C:\\s.wav"})"),
            (SavedAudio{"C:\\s.wav", std::nullopt, 12.5, 70}))
      << "members in any order, a half-set loop kept, further members dropped";
  EXPECT_EQ(read(R"({"path":"/a.mp3","loopStart":0,"loopEnd":null,"speed":100})"),
            (SavedAudio{"/a.mp3", 0, std::nullopt, 100}));
}

TEST(SavedAudio, TheReaderDropsALinkThatFailsAnyTest) {
  // An absent loopEnd is refused although a null one is accepted, so a writer may not leave out an
  // unset member. The last two texts are well-formed JSON of the wrong kind.
  for (const char* text : {
           R"({"path":"","loopStart":null,"loopEnd":null,"speed":100})",
           R"({"path":3,"loopStart":null,"loopEnd":null,"speed":100})",
           R"({"loopStart":null,"loopEnd":null,"speed":100})",
           R"({"path":"/a.mp3","loopStart":-1,"loopEnd":null,"speed":100})",
           R"({"path":"/a.mp3","loopStart":null,"loopEnd":-0.5,"speed":100})",
           R"({"path":"/a.mp3","loopStart":null,"speed":100})",
           R"({"path":"/a.mp3","loopStart":null,"loopEnd":"2","speed":100})",
           R"({"path":"/a.mp3","loopStart":null,"loopEnd":null,"speed":"80"})",
           R"({"path":"/a.mp3","loopStart":null,"loopEnd":null})",
           R"(["/a.mp3",null,null,100])",
           "null",
       }) {
    EXPECT_EQ(read(text), std::nullopt) << text;
  }
}

TEST(SavedAudio, TheReaderKeepsExactlyTheValidLinks) {
  const SavedAudio links[] = {
      {"/a.mp3", 1.5, 3, 80},
      {"/a.mp3", 0, std::nullopt, 100},
      {"/a.mp3", std::nullopt, std::nullopt, 100},
      {"/a.mp3", -1, 12, 80},
      {"/a.mp3", 2, -0.5, 80},
      {"/a.mp3", std::nullopt, -1e-9, 80},
      {"", std::nullopt, std::nullopt, 100},
  };
  for (const SavedAudio& audio : links) {
    std::string out;
    JsonWriter w(out, 0);
    writeSavedAudioJson(w, audio);
    EXPECT_EQ(read(out).has_value(), isValidSavedAudio(audio)) << out;
  }
  // JSON has no NaN literal, so this value can't take the way through the writer and is checked
  // directly.
  EXPECT_FALSE(isValidSavedAudio({"/a.mp3", std::numeric_limits<double>::quiet_NaN(), 3, 80}));
}

TEST(SavedAudio, TheWriterWritesTheMembersInOrderAndReadsBack) {
  // The loop end 1e-7 lies before the start 0.25 and still reads back: the two ends are not
  // compared with each other. The path covers non-ASCII letters and escaped quotes.
  for (const SavedAudio& audio : {SavedAudio{"/songs/Täkë \"1\".mp3", 0.25, 1e-7, 55},
                                  SavedAudio{"/b.mp3", std::nullopt, std::nullopt, 100}}) {
    std::string out;
    JsonWriter w(out, 0);
    writeSavedAudioJson(w, audio);
    EXPECT_EQ(read(out), audio) << out;
  }
  std::string out;
  JsonWriter w(out, 0);
  writeSavedAudioJson(w, SavedAudio{"/b.mp3", std::nullopt, 2.5, 90});
  EXPECT_EQ(out, R"({"path":"/b.mp3","loopStart":null,"loopEnd":2.5,"speed":90})");
}

}  // namespace
}  // namespace brindlet
