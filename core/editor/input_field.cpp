/*
 * Turns an open input field into the words and characters shown for it. The public functions visit
 * the field's variant with a small function object that has one overload per kind of field. The
 * chord and fingering fields go through one joining helper, which differs only in the function
 * that renders a single character. Nothing here changes a field.
 */
#include "editor/input_field.h"

#include <string_view>

namespace brindlet {
namespace {

// The chord-field labels of the fret keys that are not digits.
struct FretKeyLabel {
  std::string_view code;
  const char* label;
};
constexpr std::array<FretKeyLabel, 3> fretKeyLabels = {{{"Backquote", "`"}, {"Minus", "-"}, {"Equal", "="}}};

std::string fretLabel(const std::string& code) {
  for (const FretKeyLabel& l : fretKeyLabels) {
    if (l.code == code) return l.label;
  }
  // A digit key shows its digit, so "Digit7" gives "7". A code that is neither in the table nor a
  // digit is returned whole.
  constexpr std::string_view digit = "Digit";
  return code.compare(0, digit.size(), digit) == 0 ? code.substr(digit.size()) : code;
}

std::string chordChar(const ChordChar& c) {
  switch (c.kind) {
    case ChordChar::Kind::mute:
      return "x";
    case ChordChar::Kind::skip:
      return ".";
    case ChordChar::Kind::fret:
      break;
  }
  return (c.flip ? "\u21e7" : "") + fretLabel(c.code);
}

template <class Char, class Text>
std::string joined(const std::vector<Char>& chars, Text text) {
  std::string out;
  for (const Char& c : chars) {
    // The space goes in front of a later character, so there is none at the end, and an empty list
    // gives an empty text.
    if (!out.empty()) out += ' ';
    out += text(c);
  }
  return out;
}

// A field type added to the variant needs an overload here and in Text, or std::visit won't
// compile.
struct KindName {
  const char* operator()(const ChordField&) const { return "chord"; }
  const char* operator()(const FingeringField&) const { return "fingering"; }
  const char* operator()(const CountField&) const { return "count"; }
  const char* operator()(const ModifierField&) const { return "modifier"; }
};

struct Text {
  std::string operator()(const ChordField& f) const { return joined(f.chars, chordChar); }
  std::string operator()(const FingeringField& f) const { return joined(f.chars, fingerChar); }
  std::string operator()(const CountField& f) const {
    // With nothing typed the count in force is shown, so a fresh field reads "2"; after typing 1
    // it reads "1".
    return f.text.empty() ? std::to_string(f.current) : f.text;
  }
  std::string operator()(const ModifierField& f) const {
    return f.slot + " string: hold modifiers, press a fret key";
  }
};

}  // namespace

const char* fieldKind(const InputField& field) { return std::visit(KindName{}, field); }

std::string fingerChar(const FingeringChar& c) {
  switch (c.kind) {
    case FingeringChar::Kind::lf:
      return std::to_string(c.finger);
    case FingeringChar::Kind::rf:
      return std::string(1, c.letter);
    case FingeringChar::Kind::skip:
      break;
  }
  return ".";
}

std::string fieldText(const InputField& field) { return std::visit(Text{}, field); }

}  // namespace brindlet
