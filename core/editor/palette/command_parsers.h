// Readers of the texts typed into the palette's argument boxes. Each answers
// none for a text it does not take; the command turns that into its refusal.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "document/model.h"

namespace brindlet {

// A major key name such as "G", "bb", "F#" or "G♭" as a key signature from −7
// (flats) to 7 (sharps). The first letter may be lower case; nothing else is
// case-folded, so "BB" and "g major" are not keys.
std::optional<int> parseKeySignature(std::string_view text);

// "3/4", "6 / 8": one or two digits each side of "/", beats 1 to 32 and a
// note value of 1, 2, 4, 8, 16 or 32.
std::optional<TimeSignature> parseTimeSignature(std::string_view text);

// y, yes, true, on / n, no, false, off in any case; an empty or blank text
// gives the fallback.
std::optional<bool> parseYesNo(std::string_view text, bool fallback);

// A bend in steps ("1/4", "half", "1 1/2 steps", "1½", "2 steps") as quarter
// tones: 1, 2, 4, 6 or 8.
std::optional<int> parseBendAmount(std::string_view text);

struct BendName {
  int quarterTones;
  std::string_view text;
};
// The bends the palette offers and how notices name them ("half step").
extern const std::array<BendName, 5> bendNames;
std::optional<std::string_view> bendName(int quarterTones);

// Number arguments. Only plain decimal text is a number: digits with at most
// one decimal point (at least one digit in all), preceded by one "+" or "-"
// where the command takes a sign. Exponents ("1e2"), hexadecimal ("0x5A"),
// "Infinity" and inner blanks are not numbers.
enum class Sign { none, allowed };

// The text exactly as given, not trimmed; an empty text is no number.
std::optional<double> readDecimal(std::string_view text, Sign sign);

// An argument box's text: trimmed, an empty text reads as 0 (which every
// command's own range test refuses), anything else through readDecimal.
// Commands read their boxes with Sign::allowed for transpose (after its one
// leading "+" is removed) and pickup, whose range test refuses negative
// beats, and Sign::none for tempo, tuplet size and capo.
std::optional<double> readNumberArgument(std::string_view text, Sign sign);

// A tempo box, for the tempo and section commands: a whole number of beats
// per minute from 20 to 400 ("90.0" is 90); none for anything else.
std::optional<int> parseTempo(std::string_view text);

}  // namespace brindlet
