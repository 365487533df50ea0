// Text rules of the page's JavaScript that the core must reproduce exactly:
// Number.prototype.toString, the ECMAScript white-space set used by trim and
// by splitting at /\s+/, and string lengths counted in UTF-16 code units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brindlet {

// Number.prototype.toString(10): "12", "0.5", "1e-7", "1e+21", "-0" as "0",
// "NaN", "Infinity", "-Infinity".
std::string formatNumber(double value);
void appendNumber(std::string& out, double value);
// The same text for an int. Single digits, most of what the score text
// writes (strings, frets, note values), go straight in.
inline void appendInteger(std::string& out, int value) {
  if (value >= 0 && value < 10) {
    out += static_cast<char>('0' + value);
  } else {
    appendNumber(out, value);
  }
}

// The code points that String.prototype.trim and /\s/ treat as white space:
// the ECMAScript WhiteSpace and LineTerminator sets.
bool isEcmaWhiteSpace(char32_t c);

// String.prototype.trim over UTF-8 text.
std::string_view trimEcma(std::string_view text);

// text.trim().split(/\s+/) without the empty result an empty text gives:
// an empty or all-blank text answers no words.
std::vector<std::string> splitEcmaWords(std::string_view text);

// The length of a UTF-8 text as a JavaScript string counts it (a code point
// above U+FFFF counts two). Malformed bytes count one each.
std::size_t utf16Length(std::string_view text);

// Decodes one code point at `pos` and advances `pos`; a malformed byte
// decodes as itself and advances by one.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t c);

}  // namespace brindlet
