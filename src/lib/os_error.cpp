#include "os_error.h"

#include <cstring>

namespace brindlet {

std::string osErrorText(int errorNumber) {
  char buffer[256];
  // GNU strerror_r answers a pointer that may or may not be the buffer.
  const char* message = strerror_r(errorNumber, buffer, sizeof buffer);
  std::string text(message);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
    text.pop_back();
  return text + " (os error " + std::to_string(errorNumber) + ")";
}

}  // namespace brindlet
