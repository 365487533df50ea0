// Strict UTF-8 as the page's text must be: no overlong forms, no surrogates,
// nothing above U+10FFFF.
#pragma once

#include <string_view>

namespace brindlet {

bool isValidUtf8(std::string_view bytes);

}  // namespace brindlet
