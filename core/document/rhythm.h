// Note values, ticks, tuplets and the split of a tick count into plain values.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/model.h"

namespace brindlet {

constexpr Ticks kWholeNoteTicks = 13440;

// Note values from the longest: 1 (whole) to 32.
inline constexpr std::array<int, 6> noteValues = {1, 2, 4, 8, 16, 32};
// Group sizes offered by the tuplet keys and commands.
inline constexpr std::array<int, 4> tupletSizes = {3, 5, 6, 7};

bool isNoteValue(int value);

// Ticks of an undotted note value; 0 for a value outside the table.
Ticks ticksPerValue(int value);
// Ticks of a plain (untupled) value, dotted or not.
Ticks plainTicks(int value, bool dotted);

struct Ratio {
  int num = 1;
  int den = 1;
};
// 2/3 for 3, else 4/size.
Ratio tupletRatio(int size);

// 3 for a triplet, else 5, 6 or 7 for a tuplet, else none. Any other stored
// tuplet size is read as no group at all.
inline std::optional<int> tupletOf(bool triplet, std::optional<int> tuplet) {
  if (triplet) return 3;
  if (tuplet && (*tuplet == 5 || *tuplet == 6 || *tuplet == 7)) return *tuplet;
  return std::nullopt;
}
inline std::optional<int> tupletOf(const TabEntry& e) { return tupletOf(e.triplet, e.tuplet); }

// The entry's length in ticks (a bar-repeat sign included; its length is never counted).
Ticks entryTicks(const TabEntry& e);

// True when the entry exists and holds notes.
inline bool hasNotes(const TabEntry* e) { return e != nullptr && !e->notes.empty(); }

struct PlainValue {
  int duration = 4;
  bool dotted = false;
  friend bool operator==(const PlainValue&, const PlainValue&) = default;
};

// The twelve plain values in the order in which a count is split.
struct PlainValueTicks {
  Ticks ticks;
  PlainValue value;
};
extern const std::array<PlainValueTicks, 12> plainValues;

// A count plain values can write exactly: 0, or a multiple of 210 other than 210.
bool isPlainWritable(Ticks ticks);

// The plain values that write the count, in writing order; none when the
// count cannot be written (see splitPlainError for the text).
std::optional<std::vector<PlainValue>> splitPlain(Ticks ticks);
std::string splitPlainError(Ticks ticks);
// The same into a list the caller keeps (cleared first); false, with the
// list in no particular state, when the count cannot be written.
bool splitPlainInto(Ticks ticks, std::vector<PlainValue>& out);

// The note values of the rests that fill `ticks` of an open group of `size`.
std::vector<int> tupletRests(Ticks ticks, int size);

// The ticks still missing from the group of `size` that ends at `cursor`.
Ticks openTupletGap(const EntryList& entries, std::size_t cursor, int size);

}  // namespace brindlet
