// The song's transport: what loading a song, the audio keys and the song
// commands do to the engine's song record. The engine plays nothing itself;
// it queues effects, and reads the song position only through its clock.
// None of this is part of the undo history.
#include <algorithm>
#include <array>

#include "editor/engine/engine.h"
#include "editor/transport/loop_math.h"
#include "json/ecma.h"

namespace brindlet {
namespace {

constexpr double shortestLoop = 0.1;  // seconds
constexpr double jumpSeconds = 5;
constexpr double speedStep = 10;  // percent points
constexpr double slowestSpeed = 50;
constexpr double fullSpeed = 100;

std::string speedText(double speed) { return formatNumber(speed) + "%"; }

// The part of the path after its last "/" or "\".
std::string fileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A saved loop is taken over only when it is whole, not too short and still
// inside the song (the file may have been replaced by a shorter one).
bool keepsLoop(const SavedAudio& saved, double duration) {
  return saved.loopStart && saved.loopEnd && *saved.loopEnd - *saved.loopStart >= shortestLoop &&
         *saved.loopEnd <= duration;
}

// The song position held within the song; a clock answering something that
// is not a finite number counts as 0.
double songNow(const EditorEngine& e, const AudioState& a) { return clampTime(e.clock(), a.duration); }

// A start says nothing yet: "Audio playing" waits until the song moves
// (audioStarted), which on a busy machine can take the media pipeline seconds.
void playPause(EditorEngine& e, AudioState& a) {
  const double now = songNow(e, a);
  if (e.audioPlaying) {
    e.pauseAudio();
    e.notice("Audio paused at " + formatTime(now));
    return;
  }
  e.audioPlaying = true;
  e.effect(Effect::audioPlay(playStart(now, a.duration, a.loopStart, a.loopEnd)));
}

// Sets one loop end at the song position. An end that would leave a loop
// shorter than shortestLoop (or reversed) clears the other end instead.
void setLoopEnd(EditorEngine& e, AudioState& a, bool settingStart) {
  const double now = songNow(e, a);
  std::optional<double>& mine = settingStart ? a.loopStart : a.loopEnd;
  std::optional<double>& other = settingStart ? a.loopEnd : a.loopStart;
  const bool conflict = other && (settingStart ? *other - now : now - *other) < shortestLoop;
  mine = now;
  if (conflict) other.reset();
  e.markChanged();

  std::string text = std::string("Loop ") + (settingStart ? "start " : "end ") + formatTime(now);
  if (conflict) {
    text += settingStart ? "; the loop end was before it and is cleared"
                         : "; the loop start was after it and is cleared";
  } else if (hasLoop(a.loopStart, a.loopEnd)) {
    // A loop closed while playing plays from its start at once.
    if (!settingStart && e.audioPlaying) e.effect(Effect::audioSeek(*a.loopStart));
    text = "Looping " + formatTime(*a.loopStart) + "\u2013" + formatTime(*a.loopEnd);
  } else {
    text += settingStart ? "; press ] to set the end" : "; press [ to set the start";
  }
  e.notice(std::move(text));
}

void jump(EditorEngine& e, AudioState& a, double by, const char* refusal) {
  const double now = songNow(e, a);
  const double target = clampTime(now + by, a.duration);
  if (target == now) {
    e.refuse(refusal);
    return;
  }
  e.effect(Effect::audioSeek(target));
}

// A speed off the grid of tens (from a saved file) stays off it.
void changeSpeed(EditorEngine& e, AudioState& a, double by) {
  const double speed = a.speed + by;
  if (speed < slowestSpeed) {
    e.refuse("Already at the slowest speed, 50%");
    return;
  }
  if (speed > fullSpeed) {
    e.refuse("Already at full speed, 100%");
    return;
  }
  a.speed = speed;
  e.markChanged();
  e.notice("Speed " + speedText(speed));
}

using AudioHandler = void (*)(EditorEngine&, AudioState&);

struct AudioRow {
  std::string_view id;
  AudioHandler run;
};

const std::array<AudioRow, 7> kAudioActions = {{
    {"audio.playPause", playPause},
    {"audio.loopStart", [](EditorEngine& e, AudioState& a) { setLoopEnd(e, a, true); }},
    {"audio.loopEnd", [](EditorEngine& e, AudioState& a) { setLoopEnd(e, a, false); }},
    {"audio.back",
     [](EditorEngine& e, AudioState& a) { jump(e, a, -jumpSeconds, "At the start of the song"); }},
    {"audio.forward",
     [](EditorEngine& e, AudioState& a) { jump(e, a, jumpSeconds, "At the end of the song"); }},
    {"audio.slower", [](EditorEngine& e, AudioState& a) { changeSpeed(e, a, -speedStep); }},
    {"audio.faster", [](EditorEngine& e, AudioState& a) { changeSpeed(e, a, speedStep); }},
}};

}  // namespace

void EditorEngine::pauseAudio() {
  audioPlaying = false;
  effect(Effect::of(EffectType::audioPause));
}

std::vector<std::string> EditorEngine::audioLoaded(std::string path, double duration,
                                                   std::optional<SavedAudio> saved) {
  return runInput([&] {
    // A link that no document file could hold is no link: the file reader
    // drops it, and so does the engine, whoever hands it over.
    if (saved && !isValidSavedAudio(*saved)) saved.reset();
    const double speed = saved ? saved->speed : audio ? audio->speed : fullSpeed;
    AudioState next{std::move(path), duration, std::nullopt, std::nullopt,
                    std::clamp(speed, slowestSpeed, fullSpeed)};
    if (saved && keepsLoop(*saved, duration)) {
      next.loopStart = saved->loopStart;
      next.loopEnd = saved->loopEnd;
    }
    const std::string name = fileName(next.path);
    audio = std::move(next);
    audioPlaying = false;
    // A document's own song brings back the state it was saved with.
    if (!saved) markChanged();
    notice("Loaded " + name + " (" + formatTime(duration) + ")");
  });
}

void EditorEngine::audioEnded() { audioPlaying = false; }

std::vector<std::string> EditorEngine::audioStarted() {
  return runInput([&] {
    if (!audio || !audioPlaying) return;
    notice(audio->speed < fullSpeed ? "Audio playing at " + speedText(audio->speed)
                                    : std::string("Audio playing"));
  });
}

std::optional<SavedAudio> EditorEngine::savedAudio() const {
  if (!audio) return std::nullopt;
  return SavedAudio{audio->path, audio->loopStart, audio->loopEnd, audio->speed};
}

void EditorEngine::audioAction(std::string_view id) {
  const auto row = std::find_if(kAudioActions.begin(), kAudioActions.end(),
                                [id](const AudioRow& r) { return r.id == id; });
  if (row == kAudioActions.end()) return;
  if (!audio) {
    refuse(std::string(noAudioNotice));
    return;
  }
  row->run(*this, *audio);
}

void EditorEngine::clearLoop() {
  if (!audio) {
    refuse(std::string(noAudioNotice));
    return;
  }
  if (!audio->loopStart && !audio->loopEnd) {
    refuse("No loop to clear");
    return;
  }
  audio->loopStart.reset();
  audio->loopEnd.reset();
  markChanged();
  notice("Loop cleared");
}

void EditorEngine::closeAudio() {
  if (!audio) {
    refuse(std::string(noAudioNotice));
    return;
  }
  if (audioPlaying) pauseAudio();
  audio.reset();
  markChanged();
  notice("Audio closed");
}

}  // namespace brindlet
