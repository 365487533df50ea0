// ASCII letter case. The words the core compares typed or stored text with
// (answer words, tuning names, search words, technique names) are ASCII, and
// no non-ASCII letter lower-cases into one of them that matters here, so an
// ASCII lower-casing reads such text as String.prototype.toLowerCase would.
#pragma once

#include <string>
#include <string_view>

namespace brindlet {

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

}  // namespace brindlet
