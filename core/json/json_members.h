// The member idioms that the record writers share, so that each is written
// once: a member, an optional member that is written only when set, a flag
// that is written only while true, a value that is null when absent, an
// array of values or records, and an object of a map's named values.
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

// A value that is null when absent and otherwise has a writer of its own.
template <class T, class Write>
void writeValueOrNull(JsonWriter& w, const std::optional<T>& value, Write write) {
  if (value) {
    write(w, *value);
  } else {
    w.null();
  }
}

template <class Range>
void writeArray(JsonWriter& w, const Range& items) {
  w.beginArray();
  for (const auto& item : items) w.value(item);
  w.endArray();
}

// An array whose elements have a writer of their own.
template <class Range, class Write>
void writeArray(JsonWriter& w, const Range& items, Write write) {
  w.beginArray();
  for (const auto& item : items) write(w, item);
  w.endArray();
}

// An object with a member for each name and value of a map, in the map's
// order, the values having a writer of their own.
template <class Map, class Write>
void writeNamedMembers(JsonWriter& w, const Map& members, Write write) {
  w.beginObject();
  for (const auto& [name, value] : members) {
    w.key(name);
    write(w, value);
  }
  w.endObject();
}

}  // namespace brindlet
