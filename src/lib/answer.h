// One answer to one host call: a JSON value, raw bytes (read_bytes only) or
// one error text.
#pragma once

#include <functional>
#include <string>

#include "json/json.h"

namespace brindlet {

struct Answer {
  enum class Kind { value, bytes, error };
  Kind kind = Kind::value;
  Json value;
  // The raw body for Kind::bytes, the text for Kind::error.
  std::string text;

  static Answer of(Json v) { return {Kind::value, std::move(v), {}}; }
  static Answer bytes(std::string b) { return {Kind::bytes, Json(), std::move(b)}; }
  static Answer error(std::string t) { return {Kind::error, Json(), std::move(t)}; }
};

// Receives exactly one answer; may be called after the dispatcher returned
// (the dialog commands answer from their dialog's response).
using Reply = std::function<void(Answer)>;

}  // namespace brindlet
