// A small map whose members keep the order in which they were first set, as a
// JSON object does. The key map's tables and the user's string-modifier maps
// are read in member order ("the first combination that holds a slot") and
// written back to the settings file in that order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindlet {

template <class V>
class OrderedMap {
 public:
  using Member = std::pair<std::string, V>;
  using const_iterator = typename std::vector<Member>::const_iterator;

  OrderedMap() = default;
  // A key given twice keeps its first place and its last value.
  OrderedMap(std::initializer_list<Member> members) {
    for (const Member& m : members) set(m.first, m.second);
  }

  const V* find(std::string_view key) const {
    for (const Member& m : members_) {
      if (m.first == key) return &m.second;
    }
    return nullptr;
  }
  V* findMut(std::string_view key) {
    for (Member& m : members_) {
      if (m.first == key) return &m.second;
    }
    return nullptr;
  }
  bool has(std::string_view key) const { return find(key) != nullptr; }

  // Replaces the value in place, or appends the member.
  void set(std::string_view key, V value) {
    if (V* old = findMut(key)) {
      *old = std::move(value);
      return;
    }
    members_.emplace_back(std::string(key), std::move(value));
  }

  // Appends a member whose key the map does not hold, without looking: for
  // members read from one JSON object, whose keys the reader made unique, so
  // that a hostile file of many members still reads in linear time.
  void appendUnique(std::string key, V value) { members_.emplace_back(std::move(key), std::move(value)); }

  bool erase(std::string_view key) {
    for (auto it = members_.begin(); it != members_.end(); ++it) {
      if (it->first == key) {
        members_.erase(it);
        return true;
      }
    }
    return false;
  }

  std::size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  const_iterator begin() const { return members_.begin(); }
  const_iterator end() const { return members_.end(); }

  friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

 private:
  std::vector<Member> members_;
};

}  // namespace brindlet
