// File-type filters match extensions without regard to case, as users of
// other systems expect ("Song.MP3" is an mp3 file).
#pragma once

#include <string>
#include <string_view>

namespace brindlet {

// "mp3" gives "*.[mM][pP]3": a glob for file names ending in that extension.
std::string caseInsensitivePattern(std::string_view extension);

}  // namespace brindlet
