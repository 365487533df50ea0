// Requests the engine queues for the shell: the only way it asks for anything
// outside itself (dialogs, playback, files, settings). The shell drains the
// queue after each refresh and carries them out in order.
#pragma once

#include <array>

namespace brindlet {

enum class EffectType {
  palette,
  togglePlay,  // fromEntry
  print,
  save,  // as
  open,
  newDocument,  // "new"
  loadAudio,
  audioPlay,  // from
  audioPause,
  audioSeek,  // to
  reconnectAudio,
  exportGp,
  exportText,
  help,
  saveSettings,
};

// Each type's name and the one data member it carries, if any.
struct EffectTypeRow {
  EffectType type;
  const char* name;
  const char* data;  // null for a type without data
};
extern const std::array<EffectTypeRow, 15> effectTypes;
const EffectTypeRow& effectTypeRow(EffectType type);

struct Effect {
  EffectType type = EffectType::palette;
  int fromEntry = 0;  // togglePlay: the entry to play from
  bool as = false;    // save: true for "save as"
  double from = 0;    // audioPlay: seconds
  double to = 0;      // audioSeek: seconds

  static Effect of(EffectType type) { return Effect{type}; }
  static Effect togglePlay(int fromEntry) { return Effect{EffectType::togglePlay, fromEntry}; }
  static Effect save(bool as) { return Effect{EffectType::save, 0, as}; }
  static Effect audioPlay(double from) { return Effect{EffectType::audioPlay, 0, false, from}; }
  static Effect audioSeek(double to) { return Effect{EffectType::audioSeek, 0, false, 0, to}; }

  friend bool operator==(const Effect&, const Effect&) = default;
};

}  // namespace brindlet
