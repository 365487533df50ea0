// Operating-system failures as the page sees them: the system's message, then
// " (os error N)".
#pragma once

#include <string>

namespace brindlet {

std::string osErrorText(int errorNumber);

}  // namespace brindlet
