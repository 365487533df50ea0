// Typed tunings and the instrument edits: change the tuning, retune one
// string, set the capo, transpose. The edits keep every note on its string
// and rewrite only frets; when one note cannot be played, nothing changes
// and the refusal names its bar.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/edit_result.h"
#include "document/model.h"
#include "util/expected.h"

namespace brindlet {

// A preset named by the text (its name, short name, id or a common name), or
// a list of pitches lowest first read against the current tuning. Failure
// texts are the user's refusals.
Expected<TuningRecord> readTuningText(std::string_view text, const TuningRecord& current);

// The string named by the text: an exact slot first ("E" and "e" differ on a
// guitar), else the one slot with the same words in any order and case
// ("low B" is "B (low)"); -1 when none or several match.
int findString(const TuningRecord& tuning, std::string_view text);

// Per entry of track 0, the number (from 1) of the bar it starts in.
std::vector<int> barNumbers(const TabDocument& doc);

// Gives a note's new fret from its string index and fret, or a refusal.
using FretFunction = std::function<Expected<int>(int string, int fret)>;

// Rewrites the frets of every note of track 0's entries in `range`, or of
// none: answers the refusal ("Bar <n>: …") of the first note that fails, or
// nothing once all are written. Dead notes are held to frets 0 to 24.
std::optional<std::string> refret(TabDocument& doc, EntryRange range, const FretFunction& fretOf);

// The instrument edits of track 0. Each checks everything before its first
// change, so a refusal leaves the document as it was.
EditResult setTuning(TabDocument& doc, const TuningRecord& tuning);
EditResult retuneString(TabDocument& doc, std::string_view stringText, std::string_view pitchText);
// `fret` is the number read from typed text: anything but a whole number
// from 0 to 23 is refused, NaN, 2.5 and -0 included.
EditResult setCapo(TabDocument& doc, double fret);
// `semitones` as read from typed text: a whole number, not 0, from -24 to 24.
EditResult transposeRange(TabDocument& doc, EntryRange range, double semitones);

}  // namespace brindlet
