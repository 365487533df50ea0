/*
 * Converts between note values and ticks in both directions. Going to ticks, an entry's plain
 * length comes from its value and dot, and a tuplet ratio then scales it to the nearest whole
 * tick. Going back, greedy passes from long to short turn a tick count into plain values or into
 * the rests of a tuplet group. Nothing is kept between calls.
 */
#include "document/rhythm.h"

namespace brindlet {

const std::array<PlainValueTicks, 12> plainValues = {{
    {20160, {1, true}},
    {13440, {1, false}},
    {10080, {2, true}},
    {6720, {2, false}},
    {5040, {4, true}},
    {3360, {4, false}},
    {2520, {8, true}},
    {1680, {8, false}},
    {1260, {16, true}},
    {840, {16, false}},
    {630, {32, true}},
    {420, {32, false}},
}};

bool isNoteValue(int value) {
  for (int v : noteValues) {
    if (v == value) return true;
  }
  return false;
}

Ticks ticksPerValue(int value) {
  // Every reader of the layout asks this for every entry: no division.
  switch (value) {
    case 1:
      return kWholeNoteTicks;
    case 2:
      return kWholeNoteTicks / 2;
    case 4:
      return kWholeNoteTicks / 4;
    case 8:
      return kWholeNoteTicks / 8;
    case 16:
      return kWholeNoteTicks / 16;
    case 32:
      return kWholeNoteTicks / 32;
    default:
      return 0;
  }
}

Ticks plainTicks(int value, bool dotted) {
  const Ticks t = ticksPerValue(value);
  return dotted ? t * 3 / 2 : t;
}

Ratio tupletRatio(int size) {
  if (size == 3) return {2, 3};
  if (size <= 0) return {1, 1};
  return {4, size};
}

namespace {

// Adding half the divisor before dividing rounds to the nearest tick: 420 ticks at 4/11 give 153,
// not 152.
Ticks scaleNearest(Ticks ticks, Ratio r) {
  return (ticks * r.num * 2 + r.den) / (2 * static_cast<Ticks>(r.den));
}

}  // namespace

Ticks entryTicks(const TabEntry& e) {
  const Ticks t = plainTicks(e.duration, e.dotted);
  const std::optional<int> size = tupletOf(e);
  return size ? scaleNearest(t, tupletRatio(*size)) : t;
}

// 420 and 630 are the shortest plain values, and their sums reach every multiple of 210 except 210
// itself.
bool isPlainWritable(Ticks ticks) { return ticks == 0 || (ticks > 0 && ticks % 210 == 0 && ticks != 210); }

std::optional<std::vector<PlainValue>> splitPlain(Ticks ticks) {
  std::vector<PlainValue> out;
  if (!splitPlainInto(ticks, out)) return std::nullopt;
  return out;
}

bool splitPlainInto(Ticks ticks, std::vector<PlainValue>& out) {
  out.clear();
  if (!isPlainWritable(ticks)) return false;
  Ticks remaining = ticks;
  for (const PlainValueTicks& pv : plainValues) {
    if (remaining < pv.ticks) continue;
    // Take the value as often as it fits while what would remain stays writable.
    Ticks count = remaining / pv.ticks;
    while (count > 0 && !isPlainWritable(remaining - count * pv.ticks)) --count;
    for (Ticks i = 0; i < count; ++i) out.push_back(pv.value);
    remaining -= count * pv.ticks;
  }
  return remaining == 0;
}

std::string splitPlainError(Ticks ticks) {
  return "cannot write " + std::to_string(ticks) + " ticks with plain note values";
}

std::vector<int> tupletRests(Ticks ticks, int size) {
  std::vector<int> out;
  if (size <= 0) return out;
  Ticks remaining = ticks;
  for (int value : noteValues) {
    const Ticks unit = scaleNearest(ticksPerValue(value), tupletRatio(size));
    // A very large size rounds the unit to 0, and the loop below would then never end.
    if (unit <= 0) continue;
    while (remaining >= unit) {
      out.push_back(value);
      remaining -= unit;
    }
  }
  return out;
}

Ticks openTupletGap(const EntryList& entries, std::size_t cursor, int size) {
  if (cursor > entries.size()) cursor = entries.size();
  std::size_t start = cursor;
  while (start > 0 && tupletOf(entries[start - 1]) == size) --start;
  Ticks sum = 0;
  Ticks group = 0;
  // The first entry of each group sets its full length: one triplet eighth lasts 1120 ticks, so
  // the group needs 3360 and 2240 are missing. Reaching or passing that length starts a new group.
  for (std::size_t i = start; i < cursor; ++i) {
    const Ticks t = entryTicks(entries[i]);
    if (sum == 0) group = size * t;
    sum += t;
    if (sum >= group) sum = 0;
  }
  return sum == 0 ? 0 : group - sum;
}

}  // namespace brindlet
