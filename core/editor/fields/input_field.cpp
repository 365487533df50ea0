/*
 * Gives an open input field its kind name and its text form, and works out which note each typed
 * finger belongs to. fieldKind and fieldText each visit the InputField variant with one functor,
 * so a new field type won't compile until both have an overload for it. assignFingers serves the
 * fingering field twice: to test each finger as it is typed, and again on commit to get the lists
 * that are applied. No state is kept here.
 */
#include "editor/fields/input_field.h"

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
  // "Digit5" becomes "5"; a code with no label and no such prefix comes back unchanged.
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
  // The arrow marks a flip against the Caps Lock octave, which commitChord reads only at commit,
  // so it doesn't mean the higher octave by itself.
  return (c.flip ? "\u21e7" : "") + fretLabel(c.code);
}

template <class Char, class Text>
std::string joined(const std::vector<Char>& chars, Text text) {
  std::string out;
  for (const Char& c : chars) {
    if (!out.empty()) out += ' ';
    out += text(c);
  }
  return out;
}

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
    // With nothing typed this is the count that commitCount would use.
    return f.text.empty() ? std::to_string(f.current) : f.text;
  }
  std::string operator()(const ModifierField& f) const {
    return f.slot + " string: hold modifiers, press a fret key";
  }
};

}  // namespace

const std::array<char, 5> pluckLetters = {'p', 'i', 'm', 'a', 'c'};

char pluckLetter(std::string_view code) {
  constexpr std::string_view prefix = "Key";
  if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return 0;
  for (const char letter : pluckLetters) {
    // Key codes end in a capital, so 'p' is compared as 'P' and "KeyP" gives 'p'. The 0 for no
    // match counts as false in fingeringFieldKey.
    if (code.back() == letter - 'a' + 'A') return letter;
  }
  return 0;
}

// Each hand has its own position, counted from the first note. With three notes, 1 . 2 p gives
// lf[0] = 1, lf[2] = 2 and rf[0] = 'p'. A finger past the last note makes the whole result null.
std::optional<FingerLists> assignFingers(const std::vector<FingeringChar>& chars, int notes) {
  const std::size_t n = notes > 0 ? static_cast<std::size_t>(notes) : 0;
  FingerLists out{std::vector<std::optional<int>>(n), std::vector<std::optional<char>>(n)};
  std::size_t fretting = 0;
  std::size_t plucking = 0;
  std::size_t skips = 0;
  for (const FingeringChar& c : chars) {
    if (c.kind == FingeringChar::Kind::skip) {
      ++skips;
      continue;
    }
    std::size_t& at = c.kind == FingeringChar::Kind::lf ? fretting : plucking;
    // Waiting skips move only the hand of the next finger; skips at the end move neither and are
    // never out of range.
    at += skips;
    skips = 0;
    if (at >= n) return std::nullopt;
    if (c.kind == FingeringChar::Kind::lf) {
      out.lf[at] = c.finger;
    } else {
      out.rf[at] = c.letter;
    }
    ++at;
  }
  return out;
}

std::string modifierLabel(std::string_view combination) {
  return combination == "none" ? std::string("no modifier") : std::string(combination);
}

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
