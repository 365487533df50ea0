// What a document operation answers, and the ranges the operations take.
// Shared by the tuning edits, the structure edits and the editing engine.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace brindlet {

struct EditResult {
  bool ok = false;
  // Always present on a refusal; on success absent only where there is
  // nothing to announce.
  std::optional<std::string> notice;
  // Where an insertion went (the bar-repeat sign).
  std::optional<int> at;
  friend bool operator==(const EditResult&, const EditResult&) = default;
};

inline EditResult refusal(std::string text) { return EditResult{false, std::move(text), std::nullopt}; }
inline EditResult done(std::string notice) { return EditResult{true, std::move(notice), std::nullopt}; }

// Bars [first, last] of the current layout, both included, first <= last.
struct BarRange {
  int first = 0;
  int last = 0;
  int size() const { return last - first + 1; }
  friend bool operator==(const BarRange&, const BarRange&) = default;
};

// Entries [from, to): the engine's selection, or a range an edit runs over.
struct EntryRange {
  std::size_t from = 0;
  std::size_t to = 0;
  friend bool operator==(const EntryRange&, const EntryRange&) = default;
};

}  // namespace brindlet
