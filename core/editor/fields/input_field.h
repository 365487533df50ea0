// The engine's open input field: a small modal state in which keys type a few
// characters (a chord shape, fingers, a repeat count, a string's modifiers)
// instead of editing the document directly. At most one is open.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/edit_result.h"

namespace brindlet {

// One character of the chord field, position i for string i (0 = lowest).
struct ChordChar {
  enum class Kind { fret, mute, skip };
  Kind kind = Kind::skip;
  std::string code;   // fret: the fret key's code
  bool flip = false;  // fret: Shift was held
  friend bool operator==(const ChordChar&, const ChordChar&) = default;
};

// One character of the fingering field, in typing order.
struct FingeringChar {
  enum class Kind { lf, rf, skip };
  Kind kind = Kind::skip;
  int finger = 0;   // lf: fretting finger 1 to 4
  char letter = 0;  // rf: plucking finger p, i, m, a or c
  friend bool operator==(const FingeringChar&, const FingeringChar&) = default;
};

struct ChordField {
  std::vector<ChordChar> chars;
  friend bool operator==(const ChordField&, const ChordField&) = default;
};

struct FingeringField {
  int entry = 0;  // the entry being fingered
  std::vector<FingeringChar> chars;
  friend bool operator==(const FingeringField&, const FingeringField&) = default;
};

struct CountField {
  BarRange range;        // the bars of the repeat
  std::string text;      // the digits typed so far, 0 to 2
  int current = 2;       // the count when no digit is typed
  bool editing = false;  // an existing repeat is being changed
  friend bool operator==(const CountField&, const CountField&) = default;
};

struct ModifierField {
  std::string slot;  // the string whose modifier combination is being chosen
  friend bool operator==(const ModifierField&, const ModifierField&) = default;
};

using InputField = std::variant<ChordField, FingeringField, CountField, ModifierField>;

// The plucking-hand fingers in their order, and the key of each: "Key" and
// the upper-case letter.
extern const std::array<char, 5> pluckLetters;
// The letter of a plucking key's code, or 0.
char pluckLetter(std::string_view code);

// The fingers the fingering field gives the notes of an entry, by note
// index (lowest string first); a note without a new finger has none.
struct FingerLists {
  std::vector<std::optional<int>> lf;
  std::vector<std::optional<char>> rf;
  friend bool operator==(const FingerLists&, const FingerLists&) = default;
};

// Each hand fills the notes from the lowest string up; a skip moves the next
// finger typed, of either hand, one note further. None when a finger would
// fall beyond the last of the `notes` notes.
std::optional<FingerLists> assignFingers(const std::vector<FingeringChar>& chars, int notes);

// A modifier combination as notices name it: "none" reads "no modifier".
std::string modifierLabel(std::string_view combination);

// "chord", "fingering", "count" or "modifier".
const char* fieldKind(const InputField& field);

// A fingering character as typed: "." for a skip, else the finger.
std::string fingerChar(const FingeringChar& c);

// The field's text for the status strip.
std::string fieldText(const InputField& field);

}  // namespace brindlet
