/*
 * Drives the song part of the engine: loading, play and pause, loop ends, jumps, speed and
 * closing. The engine plays no sound itself. It reads the position from a clock passed in its
 * options, keeps the song in audio and audioPlaying, and queues effects such as audioPlay or
 * audioSeek that takeEffects hands over. Reports come back through audioStarted and audioEnded.
 * The tests stand in for the player on both sides, setting the clock and draining the effects, and
 * they check that only changes to what a document saves set dirty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/file_format.h"
#include "editor/engine/engine.h"
#include "tests/builders.h"

namespace brindlet {
namespace {

using Notices = std::vector<std::string>;
using Effects = std::vector<Effect>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::optional<double> none = std::nullopt;
// The full refusal text shared by the song keys, clearLoop and closeAudio when no song is loaded.
const std::string noAudio = "No audio loaded. Load a song from the palette (Mod+K): Load audio";

// An engine whose song position the test sets.
class Transport : public ::testing::Test {
 protected:
  // Declared before the engine so that it is initialized first, as members are built in
  // declaration order and the engine's clock reads it.
  double position = 0;
  EditorEngine e{withClock()};

  EditorOptions withClock() {
    EditorOptions options;
    // The clock captures the fixture and reads position at each call, so a test moves the song
    // just by assigning to it. It is valid only as long as the fixture lives.
    options.audioClock = [this] { return position; };
    return options;
  }

  // A 100-second song, already loaded and saved, at the given state.
  void song(std::optional<double> loopStart = none, std::optional<double> loopEnd = none, double speed = 100,
            bool playing = false) {
    // Writes the state directly instead of going through audioLoaded, so a case can start from
    // values that loading would correct. Effects already queued are not cleared: a test has to
    // take them before it checks the next case.
    e.audio = AudioState{"/music/song.mp3", 100, loopStart, loopEnd, speed};
    e.audioPlaying = playing;
    e.dirty = false;
  }

  // One key action, as its key stroke runs it: in a notice list of its own.
  Notices press(std::string_view id, double at) {
    // The clock must be set before the action runs, because the action reads it for its result.
    position = at;
    return e.runInput([&] { e.action(id); });
  }
  // Leaves the clock where the last press put it, for keys where the time does not matter.
  Notices press(std::string_view id) { return press(id, position); }
};

SavedAudio saved(std::optional<double> loopStart, std::optional<double> loopEnd, double speed) {
  return SavedAudio{"/music/song.mp3", loopStart, loopEnd, speed};
}

// A valid link brings its own speed and loop, and the document stays unchanged even when they need
// correcting: speed is limited to 50 to 100, and a loop is dropped as a whole unless both ends are
// set, in order, at least 0.1 s apart and within the duration. An invalid link is ignored
// entirely. The song then counts as newly picked: it takes the speed of the song before, or 100,
// and sets dirty.
TEST_F(Transport, LoadingTakesSavedStateOrCarriesTheSpeedOver) {
  struct Case {
    const char* what;
    std::optional<double> speedBefore;  // the song loaded until now, if any
    std::optional<SavedAudio> saved;
    double duration;
    std::optional<double> loopStart;
    std::optional<double> loopEnd;
    double speed;
    bool dirty;
  };
  const Case cases[] = {
      {"a first song the user picked", none, std::nullopt, 100, none, none, 100, true},
      {"a second song keeps the speed", 70, std::nullopt, 100, none, none, 70, true},
      {"a document's song with its loop", 70, saved(10, 12, 80), 100, 10, 12, 80, false},
      {"a loop ending at the very end", none, saved(90, 100, 100), 100, 90, 100, 100, false},
      {"a loop past the end of a shorter file", none, saved(10, 120, 80), 100, none, none, 80, false},
      {"a loop shorter than 0.1 s", none, saved(10, 10.05, 90), 100, none, none, 90, false},
      {"a reversed loop", none, saved(12, 10, 90), 100, none, none, 90, false},
      {"a half-set loop", none, saved(none, 12.5, 60), 100, none, none, 60, false},
      {"a saved speed below the slowest", none, saved(none, none, 30), 100, none, none, 50, false},
      {"a saved speed above full speed", none, saved(none, none, 150), 100, none, none, 100, false},
      {"a saved speed off the grid", none, saved(none, none, 75), 100, none, none, 75, false},
      // A link that no document file could hold is no link at all.
      {"a link whose loop starts before 0", 70, saved(-1, 12, 80), 100, none, none, 70, true},
      {"a link whose loop end is below 0", none, saved(none, -0.5, 80), 100, none, none, 100, true},
      {"a link whose loop start is not a number", 70, saved(nan, 12, 80), 100, none, none, 70, true},
      {"a link without a path", 70, SavedAudio{"", 10, 12, 80}, 100, none, none, 70, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the song of the case before, since its speed would otherwise be carried into a case
    // that expects none.
    e.audio.reset();
    if (c.speedBefore) song(none, none, *c.speedBefore, true);
    // Set even where no song is loaded, so the check below shows that loading itself turns playing
    // off.
    e.audioPlaying = true;
    e.dirty = false;
    const Notices notices = e.audioLoaded("/music/song.mp3", c.duration, c.saved);
    // 100 seconds is shown as 1:40.0. A dropped loop or a corrected speed gets no notice of its
    // own.
    EXPECT_EQ(notices, Notices{"Loaded song.mp3 (1:40.0)"});
    EXPECT_EQ(e.audio, (AudioState{"/music/song.mp3", c.duration, c.loopStart, c.loopEnd, c.speed}));
    EXPECT_FALSE(e.audioPlaying) << "a new song is not playing";
    EXPECT_EQ(e.dirty, c.dirty);
    // Loading does not start or move the song, so it queues nothing for the player.
    EXPECT_TRUE(e.takeEffects().empty());
  }
}

// The name shown is what follows the last slash or backslash, whichever comes later, so Windows
// and Unix paths both work on any platform. The stored path stays whole.
TEST_F(Transport, LoadingNamesTheFileAndStartsANewNoticeList) {
  // A notice from before must not appear in the result, as audioLoaded is called here without
  // runInput.
  e.notices = {"left over"};
  EXPECT_EQ(e.audioLoaded("C:\\Music\\Take 2.wav", 3599.99), Notices{"Loaded Take 2.wav (59:59.9)"});
  EXPECT_EQ(e.audioLoaded("/a\\b/c.flac", 65.43), Notices{"Loaded c.flac (1:05.4)"});
  EXPECT_EQ(e.audioLoaded("plain.mp3", 600), Notices{"Loaded plain.mp3 (10:00.0)"});
  EXPECT_EQ(e.audio->path, "plain.mp3");
}

// The duration is left out because it belongs to the file on disk, which may have changed by the
// next load. That load passes in the current length.
TEST_F(Transport, SavedAudioIsTheSongRecordWithoutItsDuration) {
  EXPECT_EQ(e.savedAudio(), std::nullopt);
  song(10, none, 80);
  // Unlike loading, saving does not drop a lone loop end.
  EXPECT_EQ(e.savedAudio(), saved(10, none, 80)) << "a half-set loop is kept as it stands";
  song(10, 12, 60);
  const std::optional<SavedAudio> kept = e.savedAudio();
  EXPECT_EQ(kept, saved(10, 12, 60));

  // What a saved document keeps brings the same song record back.
  e.audio.reset();
  e.audioLoaded("/music/song.mp3", 100, kept);
  EXPECT_EQ(e.audio, (AudioState{"/music/song.mp3", 100, 10, 12, 60}));
}

// The check for a song comes before anything else, so a refused key changes no state and queues no
// effect.
TEST_F(Transport, EverySongKeyAndCommandRefusesWithoutASong) {
  for (const char* id : {"audio.playPause", "audio.loopStart", "audio.loopEnd", "audio.back", "audio.forward",
                         "audio.slower", "audio.faster"}) {
    EXPECT_EQ(press(id, 5), Notices{noAudio}) << id;
  }
  EXPECT_EQ(e.runInput([&] { e.clearLoop(); }), Notices{noAudio});
  EXPECT_EQ(e.runInput([&] { e.closeAudio(); }), Notices{noAudio});
  EXPECT_FALSE(e.dirty || e.audioPlaying || e.audio);
  EXPECT_TRUE(e.takeEffects().empty());
}

// An id with the right prefix but no known name is ignored without a notice, and this comes before
// the refusal for a missing song.
TEST_F(Transport, AnUnknownSongIdDoesNothing) {
  EXPECT_EQ(press("audio.louder"), Notices{});
  song(10, 12);
  EXPECT_EQ(press("audio.louder"), Notices{});
  EXPECT_EQ(press("audio."), Notices{});
  EXPECT_FALSE(e.dirty);
  EXPECT_TRUE(e.takeEffects().empty());
}

// Play is answered in two steps. The key sets audioPlaying and queues audioPlay with the start
// position, but gives no notice. "Audio playing" follows from audioStarted. The clock is limited
// to the song before the start is chosen: 250 becomes 100, which is the end, so play begins at 0.
TEST_F(Transport, PlayStartsWhereTheLoopAllowsAndPauseSaysWhere) {
  struct Case {
    const char* what;
    double clock;
    std::optional<double> loopStart;
    std::optional<double> loopEnd;
    double from;
  };
  const Case cases[] = {
      {"before the loop", 5, 10, 12, 10},
      {"inside the loop", 11, 10, 12, 11},
      {"at the loop end", 12, 10, 12, 10},
      {"after the loop", 50, 10, 12, 10},
      {"mid-song without a loop", 42.5, none, none, 42.5},
      {"within the slack of the end", 99.97, none, none, 0},
      {"with only a loop start", 5, 10, none, 5},
      {"a clock past the end", 250, none, none, 0},
      {"a clock before the start", -4, none, none, 0},
      {"a clock answering NaN", nan, none, none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also sets audioPlaying back to false, so the key press below means play in each case and not
    // pause.
    song(c.loopStart, c.loopEnd);
    EXPECT_EQ(press("audio.playPause", c.clock), Notices{}) << "nothing is playing yet";
    EXPECT_TRUE(e.audioPlaying);
    EXPECT_EQ(e.takeEffects(), Effects{Effect::audioPlay(c.from)});
    EXPECT_EQ(e.audioStarted(), Notices{"Audio playing"});
    EXPECT_FALSE(e.dirty);
  }

  song(none, none, 80);
  EXPECT_EQ(press("audio.playPause", 3), Notices{});
  EXPECT_EQ(e.audioStarted(), Notices{"Audio playing at 80%"});
  EXPECT_EQ(press("audio.playPause", 65.43), Notices{"Audio paused at 1:05.4"});
  EXPECT_FALSE(e.audioPlaying);
  // Effects were not taken after the first press, so both are still queued, in the order of the
  // presses.
  EXPECT_EQ(e.takeEffects(), (Effects{Effect::audioPlay(3), Effect::of(EffectType::audioPause)}));
  // A NaN clock counts as 0 for both presses, so neither the start position nor the notice ever
  // shows it.
  EXPECT_EQ(press("audio.playPause", nan), Notices{});
  EXPECT_EQ(press("audio.playPause", nan), Notices{"Audio paused at 0:00.0"});
  EXPECT_FALSE(e.dirty) << "playing and pausing leave the unsaved state alone";
}

// A loop key stores the clock, limited to the song, as its end of the loop. If the two ends then
// lie less than 0.1 s apart or in the wrong order, the new end wins and the other is cleared: with
// an end at 10.05, a start at 10 leaves no loop. One end alone is kept and the notice names the
// key for the other.
TEST_F(Transport, LoopKeysSetAnEndOrClearTheOneInConflict) {
  struct Case {
    const char* what;
    std::optional<double> startBefore;
    std::optional<double> endBefore;
    bool playing;
    const char* id;
    double clock;
    std::optional<double> start;
    std::optional<double> end;
    const char* notice;
    Effects effects;
  };
  // Only the end key asks for this, and only while playing. At that moment the song stands on the
  // new loop end, so it is sent back to the start. The start key leaves it where it is, already at
  // the loop's first moment.
  const Effect seekTo10 = Effect::audioSeek(10);
  const Case cases[] = {
      {"a first start",
       none,
       none,
       false,
       "audio.loopStart",
       10,
       10,
       none,
       "Loop start 0:10.0; press ] to set the end",
       {}},
      {"a first end",
       none,
       none,
       false,
       "audio.loopEnd",
       12,
       none,
       12,
       "Loop end 0:12.0; press [ to set the start",
       {}},
      {"the end closes the loop while playing",
       10,
       none,
       true,
       "audio.loopEnd",
       12,
       10,
       12,
       "Looping 0:10.0\u20130:12.0",
       {seekTo10}},
      {"the end closes the loop while paused",
       10,
       none,
       false,
       "audio.loopEnd",
       12,
       10,
       12,
       "Looping 0:10.0\u20130:12.0",
       {}},
      {"the start closes the loop while playing",
       none,
       12,
       true,
       "audio.loopStart",
       10,
       10,
       12,
       "Looping 0:10.0\u20130:12.0",
       {}},
      {"a start moved inside the loop",
       10,
       12,
       false,
       "audio.loopStart",
       11,
       11,
       12,
       "Looping 0:11.0\u20130:12.0",
       {}},
      {"an end moved later while playing",
       10,
       12,
       true,
       "audio.loopEnd",
       15.5,
       10,
       15.5,
       "Looping 0:10.0\u20130:15.5",
       {seekTo10}},
      {"a start just before the end",
       none,
       10.05,
       false,
       "audio.loopStart",
       10,
       10,
       none,
       "Loop start 0:10.0; the loop end was before it and is cleared",
       {}},
      {"a start after the end",
       2,
       10,
       true,
       "audio.loopStart",
       30,
       30,
       none,
       "Loop start 0:30.0; the loop end was before it and is cleared",
       {}},
      {"an end just after the start",
       10,
       none,
       true,
       "audio.loopEnd",
       10.05,
       none,
       10.05,
       "Loop end 0:10.0; the loop start was after it and is cleared",
       {}},
      {"an end before the start",
       12,
       20,
       false,
       "audio.loopEnd",
       10,
       none,
       10,
       "Loop end 0:10.0; the loop start was after it and is cleared",
       {}},
      {"an end on the start",
       12,
       none,
       false,
       "audio.loopEnd",
       12,
       none,
       12,
       "Loop end 0:12.0; the loop start was after it and is cleared",
       {}},
      {"a clock past the end of the song",
       10,
       none,
       false,
       "audio.loopEnd",
       400,
       10,
       100,
       "Looping 0:10.0\u20131:40.0",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The loop before is written directly, so the single press is the only source of notices and
    // effects.
    song(c.startBefore, c.endBefore, 100, c.playing);
    EXPECT_EQ(press(c.id, c.clock), Notices{c.notice});
    EXPECT_EQ(e.audio->loopStart, c.start);
    EXPECT_EQ(e.audio->loopEnd, c.end);
    EXPECT_EQ(e.takeEffects(), c.effects);
    EXPECT_EQ(e.audioPlaying, c.playing) << "the loop keys leave playing alone";
    // Both ends are part of what a document saves, so clearing the other end counts as a change
    // too.
    EXPECT_TRUE(e.dirty) << "every loop key sets the unsaved state";
  }
}

// The clock is limited to the song first and then moved by 5, so a back jump from 120 gives 100 -
// 5 = 95. A jump that would leave the song stops at its edge, as 3 goes to 0. It is refused only
// when the song already stands at that edge, and NaN counts as 0.
TEST_F(Transport, JumpsSeekFiveSecondsWithinTheSong) {
  struct Case {
    const char* id;
    double clock;
    std::optional<double> to;  // none: refused
  };
  const Case cases[] = {
      {"audio.back", 50, 45},     {"audio.back", 3, 0},         {"audio.back", 0, none},
      {"audio.back", nan, none},  {"audio.back", 120, 95},      {"audio.forward", 50, 55},
      {"audio.forward", 97, 100}, {"audio.forward", 100, none}, {"audio.forward", 150, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.clock));
    // The loop from 10 to 12 is there to show that jumps ignore it: 50 goes to 45 or 55, not into
    // the loop.
    song(10, 12, 100, true);
    const Notices notices = press(c.id, c.clock);
    if (c.to) {
      EXPECT_EQ(notices, Notices{});
      EXPECT_EQ(e.takeEffects(), Effects{Effect::audioSeek(*c.to)});
    } else {
      EXPECT_EQ(notices, Notices{std::string_view(c.id) == "audio.back" ? "At the start of the song"
                                                                        : "At the end of the song"});
      EXPECT_TRUE(e.takeEffects().empty());
    }
    EXPECT_TRUE(e.audioPlaying);
    EXPECT_FALSE(e.dirty);
  }

  // Jumping back from 3 s reaches the start; the next jump back is refused.
  song();
  EXPECT_EQ(press("audio.back", 3), Notices{});
  EXPECT_EQ(press("audio.back", 0), Notices{"At the start of the song"});
  // One seek for two presses: the refused jump queued nothing.
  EXPECT_EQ(e.takeEffects(), Effects{Effect::audioSeek(0)});
}

// A step that would leave the range from 50 to 100 is refused and not shortened. From 95, faster
// would give 105, so the speed stays 95 although the notice says 100%. Speeds are not moved onto a
// grid either: 62.5 goes to 52.5.
TEST_F(Transport, SpeedMovesInStepsOfTenBetweenHalfAndFull) {
  song();
  std::vector<Notices> answers;
  // Five steps lead from 100 to 50, and the sixth meets the limit.
  for (int i = 0; i < 6; ++i) answers.push_back(press("audio.slower"));
  EXPECT_EQ(answers, (std::vector<Notices>{{"Speed 90%"},
                                           {"Speed 80%"},
                                           {"Speed 70%"},
                                           {"Speed 60%"},
                                           {"Speed 50%"},
                                           {"Already at the slowest speed, 50%"}}));
  EXPECT_EQ(e.audio->speed, 50);
  EXPECT_TRUE(e.dirty);

  struct Case {
    double speed;
    const char* id;
    const char* notice;
    double after;
  };
  const Case cases[] = {
      {100, "audio.faster", "Already at full speed, 100%", 100},
      {95, "audio.faster", "Already at full speed, 100%", 95},
      {90, "audio.faster", "Speed 100%", 100},
      {75, "audio.slower", "Speed 65%", 65},
      {65, "audio.slower", "Speed 55%", 55},
      {55, "audio.slower", "Already at the slowest speed, 50%", 55},
      {55, "audio.faster", "Speed 65%", 65},
      {62.5, "audio.slower", "Speed 52.5%", 52.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " from " + std::to_string(c.speed));
    song(none, none, c.speed);
    EXPECT_EQ(press(c.id), Notices{c.notice});
    EXPECT_EQ(e.audio->speed, c.after);
    // A refused step leaves the speed as it was, and the document with it.
    EXPECT_EQ(e.dirty, c.after != c.speed) << "only a change sets the unsaved state";
    EXPECT_TRUE(e.takeEffects().empty());
  }

  song(none, none, 80);
  EXPECT_EQ(press("audio.playPause"), Notices{});
  EXPECT_EQ(e.audioStarted(), Notices{"Audio playing at 80%"});
}

// A single end is enough to clear, since a half-set loop is saved as well. Song, speed and playing
// stay as they are.
TEST_F(Transport, ClearLoopClearsWhateverEndIsSet) {
  struct Case {
    std::optional<double> start;
    std::optional<double> end;
    const char* notice;
  };
  const Case cases[] = {{10, 12, "Loop cleared"},
                        {10, none, "Loop cleared"},
                        {none, 12, "Loop cleared"},
                        {none, none, "No loop to clear"}};
  for (const Case& c : cases) {
    song(c.start, c.end, 80, true);
    EXPECT_EQ(e.runInput([&] { e.clearLoop(); }), Notices{c.notice});
    EXPECT_EQ(e.audio, (AudioState{"/music/song.mp3", 100, none, none, 80}));
    // Each optional is tested for being set, not for its value. With neither end set, nothing
    // changed and dirty stays false.
    EXPECT_EQ(e.dirty, c.start || c.end);
    EXPECT_TRUE(e.audioPlaying);
    EXPECT_TRUE(e.takeEffects().empty());
  }
}

// Closing removes the link that a document would save, so it sets dirty. While the song plays, a
// pause is queued for the player too, because afterwards the engine has no song left to pause.
TEST_F(Transport, ClosingTheSongPausesItFirst) {
  song(10, 12, 80, true);
  EXPECT_EQ(e.runInput([&] { e.closeAudio(); }), Notices{"Audio closed"});
  EXPECT_EQ(e.audio, std::nullopt);
  EXPECT_FALSE(e.audioPlaying);
  EXPECT_TRUE(e.dirty);
  EXPECT_EQ(e.takeEffects(), Effects{Effect::of(EffectType::audioPause)});
  EXPECT_EQ(press("audio.playPause"), Notices{noAudio});
  EXPECT_EQ(e.savedAudio(), std::nullopt);

  // The pause from the first close was taken above, so an effect found after this second close
  // could only come from it.
  song();
  EXPECT_EQ(e.runInput([&] { e.closeAudio(); }), Notices{"Audio closed"});
  EXPECT_TRUE(e.takeEffects().empty()) << "a paused song needs no pause";

  // The next song starts at full speed again: there is no song to carry it.
  e.audioLoaded("/music/next.mp3", 30);
  EXPECT_EQ(e.audio->speed, 100);
}

// "Audio playing" says what the song does: it comes once the song asked to
// play has begun to move, and not for a song paused, ended or closed before.
TEST_F(Transport, AudioPlayingComesWhenTheSongMoves) {
  // audioStarted gives its notice only while a song is loaded and audioPlaying is set. A late
  // report from the player is therefore ignored.
  EXPECT_EQ(e.audioStarted(), Notices{}) << "no song";
  song();
  EXPECT_EQ(e.audioStarted(), Notices{}) << "a song that is not to play";
  press("audio.playPause", 30.5);
  e.notices = {"from the last input"};
  EXPECT_EQ(e.audioStarted(), Notices{"Audio playing"}) << "a notice list of its own";
  EXPECT_EQ(press("audio.slower"), Notices{"Speed 90%"});
  // The notice takes the speed at the time of the report, not of the key press: slowed to 90 in
  // between, it says 90%.
  EXPECT_EQ(e.audioStarted(), Notices{"Audio playing at 90%"}) << "at the speed it moves at";

  // The three ways a song can stop between the request to play and the player's report.
  const std::pair<const char*, std::function<void()>> stops[] = {
      {"paused", [this] { press("audio.playPause"); }},
      {"at its end", [this] { e.audioEnded(); }},
      {"closed", [this] { e.closeAudio(); }},
  };
  for (const auto& [what, stop] : stops) {
    SCOPED_TRACE(what);
    // Loads the song anew for each case, as the closing case leaves the engine without one.
    song();
    press("audio.playPause", 3);
    stop();
    EXPECT_EQ(e.audioStarted(), Notices{});
  }
}

// The end is reported by the player, not typed by the user, so the notices of the last input must
// stay. No pause is queued either, since the song has already stopped.
TEST_F(Transport, TheSongsEndOnlyStopsPlaying) {
  song(10, 12, 80, true);
  e.notices = {"from the last input"};
  e.audioEnded();
  EXPECT_FALSE(e.audioPlaying);
  EXPECT_EQ(e.notices, Notices{"from the last input"});
  EXPECT_EQ(e.audio, (AudioState{"/music/song.mp3", 100, 10, 12, 80}));
  EXPECT_FALSE(e.dirty);
  EXPECT_TRUE(e.takeEffects().empty());
}

TEST_F(Transport, NoneOfItTouchesTheUndoHistory) {
  e.commit([this] { e.entries().push_back(test::hit(4)); });
  e.commit([this] { e.entries().push_back(test::hit(8)); });
  // Undoing one of two commits leaves one step on each stack. A song action recorded as an edit
  // would add to the undo stack and, as usual for an edit, empty the redo stack.
  e.undo();
  const TabDocument doc = e.doc;
  e.audioLoaded("/music/song.mp3", 100);
  for (const char* id : {"audio.playPause", "audio.loopStart", "audio.forward", "audio.loopEnd",
                         "audio.slower", "audio.back", "audio.faster", "audio.playPause"}) {
    // Moving the clock before each key puts loopStart at 2 and loopEnd at 4, so the two make a
    // proper loop and neither clears the other.
    position += 1;
    press(id);
  }
  e.clearLoop();
  e.audioEnded();
  e.closeAudio();
  EXPECT_EQ(e.undoStack.size(), 1u);
  EXPECT_EQ(e.redoStack.size(), 1u) << "the song keeps the redo history";
  EXPECT_EQ(e.doc, doc);
}

// The road of a saved song: set on the keys, written into the document file,
// read back on open and handed to the engine once the song player has the
// file again, whose length decides whether the loop still fits.
TEST_F(Transport, ASavedSongComesBackFromTheFileWithItsLoopWhereItFits) {
  // Only the duration varies. A loop ending exactly at the end of the file, 12.5 of 12.5, still
  // fits. A file of 12.4 is too short, and both ends are dropped instead of moving the loop end to
  // 12.4.
  struct Case {
    double duration;  // of the file when it is opened again
    std::optional<double> loopStart;
    std::optional<double> loopEnd;
  };
  const Case cases[] = {{100, 10, 12.5}, {12.5, 10, 12.5}, {12.4, none, none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    // A separate engine does the saving, so the song can reach e only through the file's text.
    // Both engines read the same clock.
    EditorEngine first{withClock()};
    first.audioLoaded("/music/song.mp3", 100);
    position = 10;
    first.runInput([&] { first.action("audio.loopStart"); });
    position = 12.5;
    first.runInput([&] { first.action("audio.loopEnd"); });
    first.runInput([&] { first.action("audio.slower"); });
    const Expected<ParsedDocument> opened = parseDocument(serializeDocument(first.doc, first.savedAudio()));
    // The parsed document is used right below, so a parse failure must end the test here.
    ASSERT_TRUE(opened);

    // The document is loaded first and its song after it, as the song's length is known only once
    // the player has opened the file.
    e.load(opened->doc);
    EXPECT_EQ(e.audioLoaded("/music/song.mp3", c.duration, opened->audio).size(), 1u);
    // The speed of 90 comes back even where the loop is dropped: each is checked on its own.
    EXPECT_EQ(e.audio, (AudioState{"/music/song.mp3", c.duration, c.loopStart, c.loopEnd, 90}));
    EXPECT_FALSE(e.dirty) << "the document's own song is no unsaved change";
  }
}

}  // namespace
}  // namespace brindlet
