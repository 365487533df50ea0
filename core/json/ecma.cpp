/*
 * Turns numbers into text as JavaScript writes them and walks UTF-8 text one code point at a time.
 * appendNumber settles the special values and exact whole numbers first, then lays out the digits
 * from shortestDigits around the decimal point. Trimming, splitting and UTF-16 counting advance
 * through decodeUtf8, which moves at least one byte per call, so their loops end on malformed text
 * too.
 */
#include "json/ecma.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace brindlet {

namespace {

// Shortest decimal digits that read back as `v` (v finite and above 0), and
// the decimal exponent n such that v = 0.d1d2...dk × 10^n.
void shortestDigits(double v, std::string& digits, int& n) {
  char buf[48];
  // Seventeen significant digits are enough for any finite double to read back, so buf holds a
  // matching text at the latest then.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  digits.clear();
  const char* p = buf;
  // Taking digits alone skips the decimal separator, whatever the C locale makes it.
  for (; *p != 'e' && *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  int exponent = 0;
  if (*p == 'e') exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The printed form has one digit before the point, while n counts from a point before that
  // digit: 0.5 prints as 5e-01, so n is 0.
  n = exponent + 1;
}

// The decimal digits of a whole number, without the C library.
void appendDigits(std::string& out, std::uint64_t n) {
  // The largest 64-bit value has 20 digits. They are filled in from the back because the lowest
  // digit comes first.
  char buf[20];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  out.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

}  // namespace

void appendNumber(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (v == 0) {
    out += '0';
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (v < 0) {
    out += '-';
    v = -v;
  }
  if (v < 9007199254740992.0 && v == std::floor(v)) {
    appendDigits(out, static_cast<std::uint64_t>(v));
    return;
  }
  std::string digits;
  int n = 0;
  shortestDigits(v, digits, n);
  const int k = static_cast<int>(digits.size());
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // 12.5 has the digits 125 and n = 2, so the point goes after the second digit.
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n), std::string::npos);
  } else if (-6 < n && n <= 0) {
    // 0.000001 has the digit 1 and n = -5, so five zeros follow the point. At n = -6 the exponent
    // form takes over, as in 1e-7.
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'e';
    const int e = n - 1;
    out += e < 0 ? '-' : '+';
    out += std::to_string(e < 0 ? -e : e);
  }
}

std::string formatNumber(double value) {
  std::string s;
  appendNumber(s, value);
  return s;
}

bool isEcmaWhiteSpace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// pos must be below text.size(), since the first byte is read unchecked.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    ++pos;
    return b0;
  }
  // A sequence cut off by the end of the text counts as one malformed byte, and the next call
  // starts at the byte after it.
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    ++pos;
    return b0;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + static_cast<std::size_t>(i));
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return b0;
    }
    // Only bit patterns are checked, not the resulting value: ED A0 80 gives the surrogate U+D800,
    // which appendJsonString relies on.
    c = (c << 6) | (b & 0x3F);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string_view trimEcma(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!isEcmaWhiteSpace(decodeUtf8(text, next))) break;
    start = next;
  }
  std::size_t end = start;
  std::size_t pos = start;
  while (pos < text.size()) {
    const char32_t c = decodeUtf8(text, pos);
    if (!isEcmaWhiteSpace(c)) end = pos;
  }
  return text.substr(start, end - start);
}

std::vector<std::string> splitEcmaWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = decodeUtf8(text, pos);
    if (isEcmaWhiteSpace(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      // The bytes are copied as they stand; encoding c again would change a malformed byte.
      word.append(text.substr(at, pos - at));
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t length = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = decodeUtf8(text, pos);
    length += c >= 0x10000 ? 2 : 1;
  }
  return length;
}

}  // namespace brindlet
