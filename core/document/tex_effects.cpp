/*
 * Holds the fixed tables from technique names to score text and searches them linearly, an unknown
 * name giving false, an empty text or 0.
 */
#include "document/tex_effects.h"

#include <algorithm>

namespace brindlet {

const std::array<TexEffect, 8> texEffects = {{
    {"legato", "h"},
    {"slide", "sl"},
    {"ghost", "g"},
    {"vibrato", "v"},
    {"harmonic", "nh"},
    {"accent", "ac"},
    {"palmMute", "pm"},
    {"letRing", "lr"},
}};

const std::array<TexEffect, 2> texBeatEffects = {{{"slap", "s"}, {"pop", "p"}}};

const std::array<std::string_view, 2> sustainTechniques = {"palmMute", "letRing"};

// Compares whole names, case included.
bool isSustainTechnique(std::string_view technique) {
  return std::find(sustainTechniques.begin(), sustainTechniques.end(), technique) != sustainTechniques.end();
}

std::string_view texNoteEffect(std::string_view technique) {
  for (const TexEffect& e : texEffects) {
    if (e.technique == technique) return e.text;
  }
  return {};
}

// A finger's number is its index plus one, so the order of kLetters matters: "m" at index 2 gives
// 3.
int texPluckNumber(std::string_view letter) {
  static constexpr std::array<std::string_view, 5> kLetters = {"p", "i", "m", "a", "c"};
  for (std::size_t i = 0; i < kLetters.size(); ++i) {
    if (kLetters[i] == letter) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace brindlet
