// The transport record of the song being transcribed. The engine changes it in
// place; the shell hands it to the song player and the audio strip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brindlet {

struct AudioState {
  std::string path;                 // exactly as loaded
  double duration = 0;              // seconds, as the song player measured it
  std::optional<double> loopStart;  // seconds
  std::optional<double> loopEnd;    // seconds; a loop exists when both are set
  double speed = 100;               // percent, 50 to 100
  friend bool operator==(const AudioState&, const AudioState&) = default;
};

// The refusal of every song key and song command while no song is loaded. It
// names the palette key as "Mod+K" on every platform.
inline constexpr std::string_view noAudioNotice =
    "No audio loaded. Load a song from the palette (Mod+K): Load audio";

}  // namespace brindlet
