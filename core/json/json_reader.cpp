/*
 * Walks JSON text with a single cursor that only moves forward, handing out values as the caller
 * asks for them. Each typed read peeks at the next character first, decodes a value of the wanted
 * kind and passes one of another kind to skipValue. Open containers lie on a stack of frames,
 * which tells whether members or elements are due and whether a comma must come first. The caller
 * opens a container, alternates the next call with one read or skip until it answers false, and
 * calls finish last.
 */
#include "json/json_reader.h"

#include "json/json_scan.h"

namespace brindlet {

// Nothing resets the flag, so the first fault is final. The false answer lets callers end with it
// directly.
bool JsonReader::fail() {
  failed_ = true;
  return false;
}

void JsonReader::skipSpace() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

// Leaves pos_ on the value's first character without taking it, which literal, number, string and
// open rely on. Only that character is judged, so `nul` still peeks as null and fails in literal.
JsonReader::Kind JsonReader::peek() {
  if (failed_) return Kind::bad;
  skipSpace();
  if (pos_ >= text_.size()) {
    fail();
    return Kind::bad;
  }
  switch (text_[pos_]) {
    case '{':
      return Kind::object;
    case '[':
      return Kind::array;
    case '"':
      return Kind::string;
    case 't':
    case 'f':
      return Kind::boolean;
    case 'n':
      return Kind::null;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      return Kind::number;
    default:
      fail();
      return Kind::bad;
  }
}

bool JsonReader::mismatch(Kind kind) {
  if (kind != Kind::bad) skipValue();
  return false;
}

// What follows the word is not checked here: in `[nullx]` the x is met by nextElement, which finds
// no comma and fails.
bool JsonReader::literal(std::string_view word) {
  if (text_.substr(pos_, word.size()) != word) return fail();
  pos_ += word.size();
  return true;
}

bool JsonReader::readNull() {
  const Kind kind = peek();
  if (kind != Kind::null) return mismatch(kind);
  return literal("null");
}

bool JsonReader::readBool(bool& out) {
  const Kind kind = peek();
  if (kind != Kind::boolean) return mismatch(kind);
  out = text_[pos_] == 't';
  return literal(out ? "true" : "false");
}

bool JsonReader::readNumber(double& out) {
  const Kind kind = peek();
  if (kind != Kind::number) return mismatch(kind);
  return number(out);
}

bool JsonReader::readString(std::string_view& out) {
  const Kind kind = peek();
  if (kind != Kind::string) return mismatch(kind);
  return string(out, valueScratch_);
}

bool JsonReader::number(double& out) {
  if (decodeJsonNumber(text_, pos_, out) != nullptr) return fail();
  return true;
}

bool JsonReader::open(bool object) {
  // Counts the containers already open, so with a limit of 2 the text `[[[` fails at the third
  // bracket.
  if (frames_.size() >= static_cast<std::size_t>(maxDepth_)) return fail();
  ++pos_;
  frames_.push_back(Frame{object, true});
  return true;
}

bool JsonReader::beginObject() {
  const Kind kind = peek();
  if (kind != Kind::object) return mismatch(kind);
  return open(true);
}

bool JsonReader::beginArray() {
  const Kind kind = peek();
  if (kind != Kind::array) return mismatch(kind);
  return open(false);
}

bool JsonReader::nextMember(std::string_view& name) {
  if (failed_ || frames_.empty() || !frames_.back().object) return fail();
  skipSpace();
  if (pos_ >= text_.size()) return fail();
  Frame& frame = frames_.back();
  if (text_[pos_] == '}') {
    ++pos_;
    frames_.pop_back();
    return false;
  }
  if (frame.first) {
    frame.first = false;
  } else {
    // The closing brace is looked for before the comma is taken, and a name must follow it, so
    // `{"a":1,}` fails.
    if (text_[pos_] != ',') return fail();
    ++pos_;
    skipSpace();
  }
  if (pos_ >= text_.size() || text_[pos_] != '"') return fail();
  if (!string(name, nameScratch_)) return false;
  skipSpace();
  if (pos_ >= text_.size() || text_[pos_] != ':') return fail();
  ++pos_;
  return true;
}

bool JsonReader::nextElement() {
  if (failed_ || frames_.empty() || frames_.back().object) return fail();
  skipSpace();
  if (pos_ >= text_.size()) return fail();
  Frame& frame = frames_.back();
  if (text_[pos_] == ']') {
    ++pos_;
    frames_.pop_back();
    return false;
  }
  if (frame.first) {
    frame.first = false;
    return true;
  }
  if (text_[pos_] != ',') return fail();
  // A trailing comma passes here: for `[1,]` this answers true, and the read that follows fails on
  // the bracket in peek.
  ++pos_;
  return true;
}

void JsonReader::skipValue() {
  // Iterative, so that the depth allowed costs no stack.
  const std::size_t base = frames_.size();
  for (;;) {
    switch (peek()) {
      case Kind::bad:
        return;
      case Kind::null:
        literal("null");
        break;
      case Kind::boolean:
        literal(text_[pos_] == 't' ? "true" : "false");
        break;
      case Kind::number: {
        double ignored = 0;
        number(ignored);
        break;
      }
      case Kind::string: {
        std::string_view ignored;
        string(ignored, valueScratch_);
        break;
      }
      case Kind::array:
        open(false);
        break;
      case Kind::object:
        open(true);
        break;
    }
    // Move on to the next value inside what this call opened, closing the
    // containers that end here.
    for (;;) {
      // The results above can be ignored because failed_ is tested here. For `[1]` met with base
      // 0, one frame stays open until nextElement takes the bracket; the size is then 0 again and
      // the skip ends. A scalar returns at once.
      if (failed_ || frames_.size() <= base) return;
      std::string_view name;
      if (frames_.back().object ? nextMember(name) : nextElement()) break;
    }
  }
}

bool JsonReader::finish() {
  if (failed_ || !frames_.empty()) return false;
  skipSpace();
  return pos_ == text_.size();
}

bool JsonReader::string(std::string_view& out, std::string& scratch) {
  const std::size_t start = ++pos_;  // past the opening quote
  // Most texts hold no escape and are answered in place.
  while (pos_ < text_.size()) {
    // As a signed char, a UTF-8 byte of 0x80 or more would be negative and be refused below as a
    // control character.
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      out = text_.substr(start, pos_ - start);
      ++pos_;
      return true;
    }
    if (c == '\\') break;
    if (c < 0x20) return fail();
    ++pos_;
  }
  if (pos_ >= text_.size()) return fail();
  // Only a backslash leads here. The text before it is copied and the loop below adds to the copy,
  // so `out` ends up viewing scratch instead of text_.
  scratch.assign(text_.data() + start, pos_ - start);
  for (;;) {
    if (pos_ >= text_.size()) return fail();
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      out = scratch;
      return true;
    }
    if (static_cast<unsigned char>(c) < 0x20) return fail();
    ++pos_;
    if (c != '\\') {
      scratch += c;
    } else if (decodeJsonEscape(text_, pos_, scratch) != nullptr) {
      return fail();
    }
  }
}

}  // namespace brindlet
