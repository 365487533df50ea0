#include "document/tex_effects.h"

#include <algorithm>

#include "json/ecma.h"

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

bool isSustainTechnique(std::string_view technique) {
  return std::find(sustainTechniques.begin(), sustainTechniques.end(), technique) != sustainTechniques.end();
}

bool appendTexNoteEffect(std::string& out, std::string_view technique, const TabNote& note) {
  if (technique == "bend") {
    out += "b (0 ";
    appendNumber(out, note.bend.value_or(4));
    out += ')';
    return true;
  }
  for (const TexEffect& e : texEffects) {
    if (e.technique == technique) {
      out += e.text;
      return true;
    }
  }
  return false;
}

int texPluckNumber(std::string_view letter) {
  static constexpr std::array<std::string_view, 5> kLetters = {"p", "i", "m", "a", "c"};
  for (std::size_t i = 0; i < kLetters.size(); ++i) {
    if (kLetters[i] == letter) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace brindlet
