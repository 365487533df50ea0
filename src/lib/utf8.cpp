/*
 * Checks and repairs UTF-8 by walking the bytes one sequence at a time. sequenceAt judges the
 * bytes at one position, and the sign and size of its result tell both callers what to do: the
 * check stops at the first negative one, while the repair writes a replacement and steps over the
 * bad part. The repair looks for encoded surrogates before it asks sequenceAt, which would split
 * them into single bytes.
 */
#include "utf8.h"

namespace brindlet {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `p`, or the negated length of its
// maximal ill-formed part (at least one byte). A surrogate in its three-byte
// form counts as ill-formed here.
int sequenceAt(const unsigned char* p, const unsigned char* end) {
  // Reads without a bounds check, so callers must pass p < end.
  unsigned char c = *p;
  if (c < 0x80) return 1;
  int length;
  // Only the second byte has limits that depend on the first: E0 9F is refused because two bytes
  // are enough for what it would encode.
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    // A continuation byte without a lead, C0, C1 and F5 upwards can't begin a sequence, so each is
    // a bad part of one byte.
    return -1;
  }
  // Counts the bytes accepted so far. E2 82 41 stops at 41 with two taken, so the answer is -2 and
  // the 41 is read afresh as a letter.
  int taken = 1;
  for (; taken < length; ++taken) {
    if (p + taken >= end) return -taken;
    unsigned char b = p[taken];
    bool fits = taken == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
    if (!fits) return -taken;
  }
  return length;
}

// For ED A0 80, sequenceAt would answer -1 three times and give three replacements; this test lets
// the repair write one.
bool isEncodedSurrogate(const unsigned char* p, const unsigned char* end) {
  return end - p >= 3 && p[0] == 0xED && p[1] >= 0xA0 && p[1] <= 0xBF && p[2] >= 0x80 && p[2] <= 0xBF;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    int n = sequenceAt(p, end);
    if (n < 0) return false;
    p += n;
  }
  return true;
}

std::string toWellFormedUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = begin;
  const auto* end = p + bytes.size();
  std::string out;
  // A bad byte grows into three, so the text can outgrow this reserve; it is a saving, not a
  // limit.
  out.reserve(bytes.size() + 8);
  while (p < end) {
    if (isEncodedSurrogate(p, end)) {
      out += replacement;
      p += 3;
      continue;
    }
    int n = sequenceAt(p, end);
    if (n > 0) {
      out.append(bytes.substr(static_cast<std::size_t>(p - begin), static_cast<std::size_t>(n)));
      p += n;
    } else {
      out += replacement;
      p += -n;
    }
  }
  return out;
}

}  // namespace brindlet
