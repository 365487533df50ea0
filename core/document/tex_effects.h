// How techniques and fingers are written in the score text: note effects,
// beat effects, the techniques a tied continuation keeps, finger numbers.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "document/model.h"

namespace brindlet {

struct TexEffect {
  std::string_view technique;
  std::string_view text;
};

// Note effects with a fixed text. `bend` is written with its height (see
// texNoteEffect); `dead` changes the fret to "x"; `slap` and `pop` are beat
// effects.
extern const std::array<TexEffect, 8> texEffects;
// Beat effects: written once per struck beat when any note of the entry has them.
extern const std::array<TexEffect, 2> texBeatEffects;
// The only techniques repeated on the tied continuations of a split note.
extern const std::array<std::string_view, 2> sustainTechniques;

bool isSustainTechnique(std::string_view technique);

// The note effect of one technique other than a bend (whose text carries the
// note's height: "b (0 4)" without one); empty for a technique without one.
std::string_view texNoteEffect(std::string_view technique);

// The plucking-hand letter as the score text counts fingers (p 1 … c 5); 0
// for a letter outside the five.
int texPluckNumber(std::string_view letter);

}  // namespace brindlet
