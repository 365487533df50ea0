// Strict UTF-8 as the page's text must be: no overlong forms, no surrogates,
// nothing above U+10FFFF.
#pragma once

#include <string>
#include <string_view>

namespace brindlet {

bool isValidUtf8(std::string_view bytes);

// The bytes of a text as it is written to a file, always valid UTF-8: a lone
// surrogate (which the page's UTF-16 strings may hold, and which arrives here
// in its three-byte form) becomes one U+FFFD, as the page's own TextEncoder
// writes it; any other ill-formed sequence becomes one U+FFFD per maximal
// ill-formed part. Valid UTF-8 is answered unchanged.
std::string toWellFormedUtf8(std::string_view bytes);

}  // namespace brindlet
