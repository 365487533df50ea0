/*
 * Reads typed arguments out of a host command's JSON object. Each reader looks up its key, then
 * checks the kind before taking the value, and nothing is converted between kinds: the string
 * "true" is refused where a boolean is expected. HostArgs holds only a view of the command name
 * and a reference to the JSON, so both must outlive it.
 */
#include "host_args.h"

#include <cmath>

#include "json/ecma.h"

namespace brindlet {

std::string describeJson(const Json& value) {
  switch (value.kind()) {
    case Json::Kind::null:
      return "null";
    case Json::Kind::boolean:
      return value.asBool() ? "the boolean true" : "the boolean false";
    case Json::Kind::number:
      return "the number " + formatNumber(value.asNumber());
    case Json::Kind::string: {
      std::string out = "a string ";
      appendJsonString(out, value.asString());
      return out;
    }
    case Json::Kind::array:
      return "an array";
    case Json::Kind::object:
      return "an object";
  }
  return "a value";
}

Failure HostArgs::missing(std::string_view key) const {
  return Failure{"invalid argument `" + std::string(key) + "` for command `" + std::string(command_) +
                 "`: the required key `" + std::string(key) + "` is missing"};
}

Failure HostArgs::mismatch(std::string_view key, std::string_view expected, const Json& found) const {
  return Failure{"invalid argument `" + std::string(key) + "` for command `" + std::string(command_) +
                 "`: expected " + std::string(expected) + ", found " + describeJson(found)};
}

Expected<std::string> HostArgs::text(std::string_view key) const {
  const Json* v = args_.find(key);
  if (!v) return missing(key);
  if (!v->isString()) return mismatch(key, "a string", *v);
  return v->asString();
}

Expected<bool> HostArgs::boolean(std::string_view key) const {
  const Json* v = args_.find(key);
  if (!v) return missing(key);
  if (!v->isBool()) return mismatch(key, "a boolean", *v);
  return v->asBool();
}

Expected<std::string> HostArgs::bytes(std::string_view key) const {
  const Json* v = args_.find(key);
  if (!v) return missing(key);
  if (!v->isArray()) return mismatch(key, "an array of bytes", *v);
  std::string out;
  out.reserve(v->size());
  for (const Json& element : v->asArray()) {
    // The -1 fails the range check below and keeps asNumber from being called on an element that
    // isn't a number.
    double n = element.isNumber() ? element.asNumber() : -1;
    // The floor test refuses fractions: 1.5 floors to 1, which differs. The error describes the
    // offending element, not the whole array.
    if (!element.isNumber() || n < 0 || n > 255 || std::floor(n) != n)
      return mismatch(key, "a byte (an integer 0 to 255)", element);
    // Going through unsigned char keeps 128 to 255 in range where char is signed; 200 is stored as
    // the byte 0xC8.
    out.push_back(static_cast<char>(static_cast<unsigned char>(n)));
  }
  return out;
}

}  // namespace brindlet
