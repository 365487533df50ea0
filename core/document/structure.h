// The structure edits: repeats, endings, bar-repeat signs and sections. These
// marks belong to bars, but bars are derived, so they are written onto the
// entries that start in a bar (its first entry) and read back through the
// layout. Every edit of track 0 checks before its first change.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "document/edit_result.h"
#include "document/layout.h"
#include "document/model.h"

namespace brindlet {

enum class MarkName { section, change, repeatStart, repeatEnd, ending };

// The bars an edit is aimed at: those of the selection, else the bar of the
// entry before the cursor (entry 0 at cursor 0); none without entries.
std::optional<BarRange> markTarget(const TabDocument& doc, std::size_t cursor,
                                   std::optional<EntryRange> selection);

// The entries that start in the bar, ascending.
std::vector<int> entriesInBar(const TrackLayout& layout, int bar);

// Deletes the mark from every entry that starts in the bar (deleting `marks`
// where it empties).
void clearBarMark(TabDocument& doc, const TrackLayout& layout, int bar, MarkName mark);

// Merges the members set in `marks` into the marks of the bar's first entry,
// replacing members of the same name. False, with nothing written, when the
// bar does not exist or no entry starts in it.
bool setBarMark(TabDocument& doc, const TrackLayout& layout, int bar, const BarMarks& marks);

// The repeat over exactly the range (exact), else the first repeat holding
// the range's first bar.
std::optional<RepeatSpan> findRepeat(const TabDocument& doc, BarRange range, bool exact);

// Ok without a notice when a new repeat may go over the range.
EditResult checkNewRepeat(const TabDocument& doc, BarRange range);

// A repeat over the range played `count` times (2 to 99), replacing the
// count of a repeat over exactly these bars.
void setRepeat(TabDocument& doc, BarRange range, int count);

// Removes the repeat over the range with its first endings and the last
// endings right after it.
void removeRepeat(TabDocument& doc, BarRange range);

// Marks the range as a first ending (the tail of a repeat) or a last ending
// (right after one), or clears the endings when every bar has one.
EditResult toggleEnding(TabDocument& doc, BarRange range);

// The ticks written in the bar (0 for a bar-repeat bar).
Ticks barFill(const TabDocument& doc, const TrackLayout& layout, int bar);

// Inserts a sign repeating the one or two complete bars of the range, right
// after them; `at` is where it went.
EditResult insertBarRepeat(TabDocument& doc, BarRange range);

// Sets (or, with none, deletes) the section mark of the entry.
void setSectionMark(TabDocument& doc, std::size_t entry, std::optional<SectionMark> section);

// The first entry of the bar the entry starts in; none past the end.
std::optional<std::size_t> barHead(const TabDocument& doc, std::size_t entry);

// Both records in one, `a` winning each member; the larger end count wins,
// and two bar changes merge member by member (a's members winning).
std::optional<BarMarks> mergeMarks(const std::optional<BarMarks>& a, const std::optional<BarMarks>& b);

}  // namespace brindlet
