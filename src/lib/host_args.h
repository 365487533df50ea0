// Taking a host command's page arguments out of its JSON object. Each key is
// read by name; other keys are ignored. The first argument that can't be
// taken ends the call with an error naming the key and the command.
#pragma once

#include <string>
#include <string_view>

#include "json/json.h"
#include "util/expected.h"

namespace brindlet {

class HostArgs {
 public:
  HostArgs(std::string_view command, const Json& args) : command_(command), args_(args) {}

  Expected<std::string> text(std::string_view key) const;
  Expected<bool> boolean(std::string_view key) const;
  // A JSON array of integers 0 to 255, answered as bytes.
  Expected<std::string> bytes(std::string_view key) const;

 private:
  Failure missing(std::string_view key) const;
  Failure mismatch(std::string_view key, std::string_view expected, const Json& found) const;

  std::string_view command_;
  const Json& args_;
};

// What a JSON value is, as an argument error names it ("a string \"true\"").
std::string describeJson(const Json& value);

}  // namespace brindlet
