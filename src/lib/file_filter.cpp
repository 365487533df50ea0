/*
 * Builds the glob byte by byte: an ASCII letter becomes a bracketed pair, lower case first, and
 * other bytes pass through unless they are special in a glob.
 */
#include "file_filter.h"

namespace brindlet {

std::string caseInsensitivePattern(std::string_view extension) {
  std::string out = "*.";
  for (char c : extension) {
    bool lower = c >= 'a' && c <= 'z';
    bool upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      // For 'P', 80 - 65 + 97 gives 112, 'p'.
      char other = static_cast<char>(lower ? c - 'a' + 'A' : c - 'A' + 'a');
      out += '[';
      out += lower ? c : other;
      out += lower ? other : c;
      out += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      // Glob characters stand for themselves.
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace brindlet
