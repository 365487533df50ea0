// The member idioms that the record writers share, so that each is written
// once: a member, an optional member that is written only when set, a flag
// that is written only while true, and a value that is null when absent.
#pragma once

#include <optional>
#include <string_view>

#include "json/json.h"

namespace brindlet {

template <class T>
void writeMember(JsonWriter& w, std::string_view name, const T& value) {
  w.key(name);
  w.value(value);
}

template <class T>
void writeOptional(JsonWriter& w, std::string_view name, const std::optional<T>& value) {
  if (value) writeMember(w, name, *value);
}

// An optional member whose value has a writer of its own (a record, the
// name of an enumerator).
template <class T, class Write>
void writeOptional(JsonWriter& w, std::string_view name, const std::optional<T>& value, Write write) {
  if (!value) return;
  w.key(name);
  write(w, *value);
}

inline void writeFlag(JsonWriter& w, std::string_view name, bool set) {
  if (set) writeMember(w, name, true);
}

template <class T>
void writeValueOrNull(JsonWriter& w, const std::optional<T>& value) {
  if (value) {
    w.value(*value);
  } else {
    w.null();
  }
}

}  // namespace brindlet
