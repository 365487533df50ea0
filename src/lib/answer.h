// One answer to one host call: a JSON value, raw bytes (read_bytes only) or
// one error text.
#pragma once

#include <exception>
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

// Wraps `reply` so that it passes on one answer only: later answers are
// dropped, and an answer that can't be sent (the reply itself fails) is
// replaced by the error text of that failure.
Reply answerOnce(Reply reply);

// The error text of a failure caught while a call ran: "not enough memory"
// for an allocation that failed, else the exception's own text.
std::string failureText(std::exception_ptr failure);

}  // namespace brindlet
