// The decoding of JSON's string escapes and numbers, one for parseJson and
// the pull reader, so that both take the same texts and give the same values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brindlet {

// Decodes the escape whose backslash stands just before `pos`, appends what
// it stands for to `out` and moves `pos` past it. A high surrogate escape
// directly followed by a low one gives their code point; a lone surrogate is
// kept in its three-byte form so that it is written back as the same escape.
// Answers null, or the fault in parseJson's words ("unterminated string",
// "bad unicode escape", "bad escape") with `pos` where the fault was seen.
const char* decodeJsonEscape(std::string_view text, std::size_t& pos, std::string& out);

// Reads the number that starts at `pos`, moves `pos` past it and sets `out`
// to the value JSON.parse gives it (a negative zero stays one). Answers null,
// or the fault in parseJson's words ("unexpected token" where no number
// starts, "bad number") with `pos` where the fault was seen and `out` as it
// was.
const char* decodeJsonNumber(std::string_view text, std::size_t& pos, double& out);

}  // namespace brindlet
