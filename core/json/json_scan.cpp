/*
 * Decodes one escape or one number at a cursor the caller passes in, moving the cursor as
 * characters are taken. The two decoders share no state and report a fault by returning its text.
 * Neither judges what follows: reading `01` as a number stops after the zero and leaves the 1 to
 * the caller.
 */
#include "json/json_scan.h"

#include <cstdlib>

#include "json/ecma.h"

namespace brindlet {
namespace {

// Four hex digits; `pos` stays put when fewer are left and otherwise moves
// past each character taken, the offending one included.
bool hex4(std::string_view text, std::size_t& pos, unsigned& value) {
  if (pos + 4 > text.size()) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text[pos++];
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

const char* decodeJsonEscape(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos >= text.size()) return "unterminated string";
  // The character is taken before it is judged, so after a bad escape `pos` stands behind it.
  switch (text[pos++]) {
    case '"':
      out += '"';
      return nullptr;
    case '\\':
      out += '\\';
      return nullptr;
    case '/':
      out += '/';
      return nullptr;
    case 'b':
      out += '\b';
      return nullptr;
    case 'f':
      out += '\f';
      return nullptr;
    case 'n':
      out += '\n';
      return nullptr;
    case 'r':
      out += '\r';
      return nullptr;
    case 't':
      out += '\t';
      return nullptr;
    case 'u': {
      unsigned unit = 0;
      if (!hex4(text, pos, unit)) return "bad unicode escape";
      char32_t code = unit;
      if (unit >= 0xD800 && unit <= 0xDBFF && pos + 6 <= text.size() && text[pos] == '\\' &&
          text[pos + 1] == 'u') {
        // A second escape that is not a low surrogate is read on its own.
        std::size_t after = pos + 2;
        unsigned low = 0;
        if (hex4(text, after, low) && low >= 0xDC00 && low <= 0xDFFF) {
          code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          pos = after;
        }
      }
      appendUtf8(out, code);
      return nullptr;
    }
    default:
      return "bad escape";
  }
}

const char* decodeJsonNumber(std::string_view text, std::size_t& pos, double& out) {
  const std::size_t start = pos;
  // Tests the bound first, so the scans below can run up to the end of the text.
  const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  if (pos < text.size() && text[pos] == '-') ++pos;
  if (!digit(pos)) return "unexpected token";
  if (text[pos] == '0') {
    ++pos;
  } else {
    while (digit(pos)) ++pos;
  }
  bool integral = true;
  if (pos < text.size() && text[pos] == '.') {
    integral = false;
    ++pos;
    if (!digit(pos)) return "bad number";
    while (digit(pos)) ++pos;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    integral = false;
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (!digit(pos)) return "bad number";
    while (digit(pos)) ++pos;
  }
  const std::string_view token = text.substr(start, pos - start);
  // Sixteen characters hold at most 9999999999999999, far below the long long limit, so the sum
  // cannot overflow and rounding happens once, in the conversion to double. `1.0` and `1e2` do not
  // count as integral and go to strtod.
  if (integral && token.size() <= 16) {
    long long n = 0;
    const bool negative = token[0] == '-';
    for (std::size_t i = negative ? 1 : 0; i < token.size(); ++i) n = n * 10 + (token[i] - '0');
    // An integer has no negative zero, so `-0` needs the double literal.
    out = negative ? (n == 0 ? -0.0 : static_cast<double>(-n)) : static_cast<double>(n);
    return nullptr;
  }
  // strtod needs a terminated copy; most such numbers fit the buffer.
  char buffer[64];
  // Strictly less, so that the longest token taken, 63 characters, leaves room for the terminator.
  if (token.size() < sizeof buffer) {
    token.copy(buffer, token.size());
    buffer[token.size()] = '\0';
    out = std::strtod(buffer, nullptr);
  } else {
    const std::string copy(token);
    out = std::strtod(copy.c_str(), nullptr);
  }
  return nullptr;
}

}  // namespace brindlet
