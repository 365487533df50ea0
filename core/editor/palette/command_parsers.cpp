/*
 * Turns short typed texts into numbers, flags and signatures, and bend amounts back into wording.
 * Key, yes/no and bend texts are trimmed, normalised and compared whole with fixed lists, while
 * time signatures and decimals are scanned by hand and must be used up to their last character. A
 * tempo goes through readNumberArgument to readDecimal, and each layer adds one rule: the range,
 * the blank box, the plain digits. Only constant tables are shared, so the functions can be called
 * in any order.
 */
#include "editor/palette/command_parsers.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips ECMAScript white space from `pos`.
void skipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    std::size_t next = pos;
    // The decoder moves `next`, so at the first non-blank character `pos` still stands on its
    // first byte.
    if (!isEcmaWhiteSpace(decodeUtf8(text, next))) return;
    pos = next;
  }
}

// One or two ASCII digits at `pos`.
std::optional<int> readSmallNumber(std::string_view text, std::size_t& pos) {
  int value = 0;
  int count = 0;
  // A third digit is read only so that it can be refused: "12" gives 12, "128" stops at count 3
  // and gives none. The cap also keeps a long run of digits from overflowing `value`.
  while (pos < text.size() && isDigit(text[pos]) && count < 3) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  if (count == 0 || count > 2) return std::nullopt;
  return value;
}

void replaceFirst(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

struct BendWord {
  std::string_view text;
  int quarterTones;
};
// Quarter tones are steps times four, so "1 1/2" is 6. Only these exact spellings match; "1.0"
// does not.
constexpr BendWord bendWords[] = {
    {"quarter", 1}, {"1/4", 1},   {"0.25", 1}, {"half", 2},  {"1/2", 2}, {"0.5", 2}, {"½", 2},
    {"full", 4},    {"whole", 4}, {"1", 4},    {"1 1/2", 6}, {"1.5", 6}, {"1½", 6},  {"2", 8},
};

// Removes a trailing "step" or "steps" together with the blanks before it.
std::string_view withoutSteps(std::string_view text) {
  for (std::string_view unit : {std::string_view("steps"), std::string_view("step")}) {
    if (text.size() >= unit.size() && text.substr(text.size() - unit.size()) == unit) {
      text.remove_suffix(unit.size());
      // Blanks before the unit; the text was trimmed, so they never reach its start.
      while (!text.empty()) {
        // Steps back over UTF-8 continuation bytes to the start of the last character, so a blank
        // of several bytes, such as a no-break space, is decoded and removed whole.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t pos = start;
        if (!isEcmaWhiteSpace(decodeUtf8(text, pos))) break;
        text.remove_suffix(text.size() - start);
      }
      return text;
    }
  }
  return text;
}

}  // namespace

std::optional<int> parseKeySignature(std::string_view text) {
  std::string key(trimEcma(text));
  // Folding the whole text would spoil the flat sign: "bb" has to become "Bb", not "BB".
  if (!key.empty() && key[0] >= 'a' && key[0] <= 'g') key[0] = static_cast<char>(key[0] - 'a' + 'A');
  replaceFirst(key, "♭", "b");
  replaceFirst(key, "♯", "#");
  for (std::size_t i = 0; i < keyNames.size(); ++i) {
    // The position in keyNames carries the value: index 0 is −7, index 7 is 0. keySignatureCommand
    // adds the 7 back to find the name, so both places must keep the same offset.
    if (key == keyNames[i]) return static_cast<int>(i) - 7;
  }
  return std::nullopt;
}

std::optional<TimeSignature> parseTimeSignature(std::string_view text) {
  const std::string_view t = trimEcma(text);
  std::size_t pos = 0;
  const std::optional<int> beats = readSmallNumber(t, pos);
  if (!beats) return std::nullopt;
  skipBlanks(t, pos);
  if (pos >= t.size() || t[pos] != '/') return std::nullopt;
  ++pos;
  skipBlanks(t, pos);
  const std::optional<int> value = readSmallNumber(t, pos);
  // In "6 / 8" the second number ends at position 5, the size of the text; "3/4x" stops short of
  // its end and is refused.
  if (!value || pos != t.size()) return std::nullopt;
  if (*beats < 1 || *beats > 32) return std::nullopt;
  switch (*value) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
      return TimeSignature{*beats, *value};
    default:
      return std::nullopt;
  }
}

std::optional<bool> parseYesNo(std::string_view text, bool fallback) {
  const std::string answer = lowerAscii(trimEcma(text));
  if (answer.empty()) return fallback;
  for (std::string_view yes : {"y", "yes", "true", "on"}) {
    if (answer == yes) return true;
  }
  for (std::string_view no : {"n", "no", "false", "off"}) {
    if (answer == no) return false;
  }
  return std::nullopt;
}

std::optional<int> parseBendAmount(std::string_view text) {
  const std::string lowered = lowerAscii(trimEcma(text));
  // `amount` is a view into `lowered`, which must therefore outlive the loop.
  const std::string_view amount = withoutSteps(lowered);
  for (const BendWord& word : bendWords) {
    if (amount == word.text) return word.quarterTones;
  }
  return std::nullopt;
}

// Every amount in bendWords needs an entry here, or the notice of bendAmountCommand ends without a
// name.
const std::array<BendName, 5> bendNames = {{
    {1, "1/4 step"},
    {2, "half step"},
    {4, "full step"},
    {6, "1 1/2 steps"},
    {8, "2 steps"},
}};

std::optional<std::string_view> bendName(int quarterTones) {
  for (const BendName& b : bendNames) {
    if (b.quarterTones == quarterTones) return b.text;
  }
  return std::nullopt;
}

std::optional<double> readDecimal(std::string_view text, Sign sign) {
  std::size_t pos = 0;
  if (sign == Sign::allowed && pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  int digits = 0;
  int points = 0;
  for (; pos < text.size(); ++pos) {
    if (isDigit(text[pos])) {
      ++digits;
    } else if (text[pos] == '.' && points == 0) {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // Refuses "", "+" and "."; ".5" and "5." pass.
  if (digits == 0) return std::nullopt;
  // Only sign, digits and a point are left, so strtod reads all of it.
  const std::string plain(text);
  return std::strtod(plain.c_str(), nullptr);
}

std::optional<double> readNumberArgument(std::string_view text, Sign sign) {
  const std::string_view t = trimEcma(text);
  if (t.empty()) return 0.0;
  return readDecimal(t, sign);
}

std::optional<int> parseTempo(std::string_view text) {
  const std::optional<double> bpm = readNumberArgument(text, Sign::none);
  // The range is tested before the cast, because converting a double that int can't hold is
  // undefined.
  if (!bpm || *bpm < 20 || *bpm > 400 || std::floor(*bpm) != *bpm) return std::nullopt;
  return static_cast<int>(*bpm);
}

}  // namespace brindlet
