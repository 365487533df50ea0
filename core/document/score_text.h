// The score text (alphaTex) that the notation library renders, plays and
// exports: a few header lines of track metadata, then one line of bars that
// keeps a fixed correspondence with the bar layout (bar k of the layout is bar
// k of the text, every layout piece one beat of voice 0).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/layout.h"
#include "document/model.h"

namespace brindlet {

// Which rendered beat stands for an entry: the bar it starts in and the
// position of its first piece among that bar's beats; no beat for a
// bar-repeat sign, which writes none.
struct BeatRef {
  int bar = 0;
  std::optional<int> beat;
  friend bool operator==(const BeatRef&, const BeatRef&) = default;
};

struct TexBody {
  std::string bars;  // the bars line, without its line feed
  std::vector<BeatRef> beats;
};

// The whole score text of a track, every line ending in a line feed. A track
// index past the document's tracks gives an empty text.
std::string writeAlphaTex(const TabDocument& doc, std::size_t track = 0);

// The bars line alone with one beat reference per entry.
TexBody texBody(const TabDocument& doc, std::size_t track = 0);
// The same from a layout of that track the caller already made, so that one
// layout serves every reader of a refresh.
TexBody texBody(const TabDocument& doc, const TrackLayout& layout, std::size_t track = 0);

// The header lines of the score text (everything before the bars line); the
// whole text is these, the bars line and a line feed.
std::string texHeader(const TabDocument& doc, std::size_t track = 0);

// The text in double quotes, each double quote and backslash turned into an
// apostrophe.
std::string texQuote(std::string_view text);

// "e1" for 28: lower-case sharp names with the octave (C4 = 60).
std::string texPitchName(int pitch);

// The MIDI pitch of a fret on a string: the string's pitch + capo + fret. A
// string index outside the tuning counts as pitch 0.
int soundingPitch(const TuningRecord& tuning, int capo, int string, int fret);

bool isBlackKey(int pitch);

enum class Spelling { flat, sharp };
const char* spellingName(Spelling s);
// Flats in keys with flats, sharps in C and in keys with sharps; the pitch
// does not change the answer.
Spelling defaultSpelling(int keySignature, int pitch);

// The numbers of a bar's ending: 1 up to count − 1 for a first ending inside
// a repeat, the count of the repeat just before it for a last ending.
std::vector<int> endingNumbers(const std::vector<LayoutBar>& bars, const std::vector<RepeatSpan>& repeats,
                               int bar);

// The key name of a key signature; a value outside -7 to 7 (only in a
// document no reader let through) is clamped into the table.
std::string_view keyNameOf(int keySignature);

}  // namespace brindlet
