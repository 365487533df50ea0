/*
 * Reads JSON text into a Json tree and writes trees or single values back as text. Parser descends
 * recursively over one shared position; a failing step leaves its message and returns false, and
 * parse adds the offset. JsonWriter tracks whether the open container has members yet and whether
 * a key was just written, and derives commas and line leads from that. Its calls must therefore
 * follow document order: a key before each member's value, and one end for each begin.
 */
#include "json/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "json/ecma.h"
#include "json/json_scan.h"

namespace brindlet {

namespace {

// The accessors return references, so a value of the wrong kind needs an empty object that
// outlives the call.
const std::string kEmptyString;
const Json::Array kEmptyArray;
const Json::Object kEmptyObject;

}  // namespace

bool Json::asBool() const {
  const bool* b = std::get_if<bool>(&v_);
  return b != nullptr && *b;
}

double Json::asNumber() const {
  const double* d = std::get_if<double>(&v_);
  return d != nullptr ? *d : 0.0;
}

const std::string& Json::asString() const {
  const std::string* s = std::get_if<std::string>(&v_);
  return s != nullptr ? *s : kEmptyString;
}

const Json::Array& Json::asArray() const {
  const Array* a = std::get_if<Array>(&v_);
  return a != nullptr ? *a : kEmptyArray;
}

const Json::Object& Json::asObject() const {
  const Object* o = std::get_if<Object>(&v_);
  return o != nullptr ? *o : kEmptyObject;
}

// A value of another kind is discarded and replaced by an empty array; mutObject does the same for
// objects.
Json::Array& Json::mutArray() {
  if (!isArray()) v_ = Array{};
  return std::get<Array>(v_);
}

Json::Object& Json::mutObject() {
  if (!isObject()) v_ = Object{};
  return std::get<Object>(v_);
}

// Searches from the front, one comparison per member. The pointer leads into this object's own
// members, so adding or erasing members may leave it dangling.
const Json* Json::find(std::string_view key) const {
  for (const Member& m : asObject()) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

// Unlike mutObject, this leaves a value of another kind as it is and answers null.
Json* Json::findMut(std::string_view key) {
  if (!isObject()) return nullptr;
  for (Member& m : std::get<Object>(v_)) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

// A known key keeps its place and only its value changes; a new one goes to the end. A value that
// is no object becomes one first.
void Json::set(std::string_view key, Json value) {
  if (Json* existing = findMut(key)) {
    *existing = std::move(value);
    return;
  }
  mutObject().emplace_back(std::string(key), std::move(value));
}

bool Json::erase(std::string_view key) {
  if (!isObject()) return false;
  Object& o = std::get<Object>(v_);
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (it->first == key) {
      o.erase(it);
      return true;
    }
  }
  return false;
}

// Counts elements or members only; a string answers 0, not its length.
std::size_t Json::size() const {
  if (isArray()) return asArray().size();
  if (isObject()) return asObject().size();
  return 0;
}

void Json::push(Json value) { mutArray().push_back(std::move(value)); }

// Members are compared in their stored order, so two objects with the same members in another
// order are unequal.
bool operator==(const Json& a, const Json& b) { return a.v_ == b.v_; }

// ---------------------------------------------------------------------------
// Reading

namespace {

// Up to this many members, duplicates are found by looking back; beyond it,
// by sorting the members' places by key.
constexpr std::size_t kLookBackMembers = 16;

// Applies JSON.parse's rule for duplicate keys to members in reading order:
// the last value wins, at the place where the key first stood. A search per
// member would take quadratic time on a large object; sorting the places
// takes O(n log n) comparisons whatever the keys.
void keepLastValueAtFirstPlace(Json::Object& members) {
  const std::size_t n = members.size();
  if (n <= kLookBackMembers) {
    // The members before kept have distinct keys and are the result so far. For a:1, b:2, a:3 the
    // third finds its key at place 0 and overwrites the value there, leaving a:3, b:2.
    std::size_t kept = 0;
    for (std::size_t read = 0; read < n; ++read) {
      std::size_t first = 0;
      while (first < kept && members[first].first != members[read].first) ++first;
      if (first < kept) {
        members[first].second = std::move(members[read].second);
        continue;
      }
      // While nothing has been dropped, both places are the same, and the test avoids moving a
      // member onto itself.
      if (kept != read) members[kept] = std::move(members[read]);
      ++kept;
    }
    members.resize(kept);
    return;
  }
  std::vector<std::size_t> places(n);
  for (std::size_t i = 0; i < n; ++i) places[i] = i;
  // Stable, so that each key's places stay in reading order.
  std::stable_sort(places.begin(), places.end(),
                   [&](std::size_t a, std::size_t b) { return members[a].first < members[b].first; });
  // Stays empty until the first duplicate turns up, so an object without any allocates no flags.
  std::vector<bool> dropped;
  for (std::size_t i = 0; i < n;) {
    std::size_t end = i + 1;
    while (end < n && members[places[end]].first == members[places[i]].first) ++end;
    if (end - i > 1) {
      if (dropped.empty()) dropped.assign(n, false);
      // Within a run of equal keys, places[i] is the first place in reading order and places[end -
      // 1] the last. Only the value moves, because the keys are still needed for comparing.
      members[places[i]].second = std::move(members[places[end - 1]].second);
      for (std::size_t k = i + 1; k < end; ++k) dropped[places[k]] = true;
    }
    i = end;
  }
  if (dropped.empty()) return;
  // Members close up only after all runs are handled: places holds indexes into the old
  // arrangement, which moving members earlier would make wrong.
  std::size_t kept = 0;
  for (std::size_t read = 0; read < n; ++read) {
    if (dropped[read]) continue;
    if (kept != read) members[kept] = std::move(members[read]);
    ++kept;
  }
  members.resize(kept);
}

// Holds the text as a view, so the text must outlive the parser. pos_ never goes back, and the
// position where a step stops becomes the reported offset.
class Parser {
 public:
  Parser(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

  bool parse(Json& out, std::string* error) {
    skipSpace();
    // Parsing fills a local value, so out keeps its former content when the text is refused, even
    // for trailing text after a complete value.
    Json value;
    if (!parseValue(value, 0)) return fail(error);
    skipSpace();
    if (pos_ != text_.size()) {
      message_ = "unexpected text after the value";
      return fail(error);
    }
    out = std::move(value);
    return true;
  }

 private:
  bool fail(std::string* error) {
    // The offset counts bytes, not characters.
    if (error != nullptr) *error = message_ + " at offset " + std::to_string(pos_);
    return false;
  }

  // Returning false lets a failing step record its message and leave in one statement.
  bool error(const char* message) {
    message_ = message;
    return false;
  }

  // JSON allows just these four blanks, a narrower set than isEcmaWhiteSpace accepts.
  void skipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off word such as tru simply compares unequal,
    // and pos_ stays at its start.
    if (text_.substr(pos_, word.size()) != word) return error("unexpected token");
    pos_ += word.size();
    return true;
  }

  bool parseValue(Json& out, int depth) {
    if (pos_ >= text_.size()) return error("unexpected end of text");
    switch (text_[pos_]) {
      case '{':
        return parseObject(out, depth);
      case '[':
        return parseArray(out, depth);
      case '"': {
        std::string s;
        if (!parseString(s)) return false;
        out = Json(std::move(s));
        return true;
      }
      case 't':
        if (!literal("true")) return false;
        out = Json(true);
        return true;
      case 'f':
        if (!literal("false")) return false;
        out = Json(false);
        return true;
      case 'n':
        if (!literal("null")) return false;
        out = Json(nullptr);
        return true;
      default:
        // Anything that starts no other kind of value is left to decodeJsonNumber, whose fault
        // becomes the error.
        return parseNumber(out);
    }
  }

  bool parseObject(Json& out, int depth) {
    // The outermost container has depth 0, so a maxDepth of 1 accepts [] but refuses [[]]. The
    // bound also limits how deep the calls recurse.
    if (depth >= maxDepth_) return error("nesting too deep");
    ++pos_;
    Json::Object members;
    skipSpace();
    // The empty object is handled before the loop, so a closing brace right after a comma is
    // refused as a missing member name.
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      out = Json(std::move(members));
      return true;
    }
    for (;;) {
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return error("expected a member name");
      std::string key;
      if (!parseString(key)) return false;
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return error("expected ':'");
      ++pos_;
      skipSpace();
      Json value;
      if (!parseValue(value, depth + 1)) return false;
      members.emplace_back(std::move(key), std::move(value));
      skipSpace();
      if (pos_ >= text_.size()) return error("unexpected end of text");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == '}') {
        ++pos_;
        // Duplicates are settled once, when all members are in; checking at each insertion would
        // bring back the quadratic search on large objects.
        keepLastValueAtFirstPlace(members);
        out = Json(std::move(members));
        return true;
      }
      return error("expected ',' or '}'");
    }
  }

  bool parseArray(Json& out, int depth) {
    if (depth >= maxDepth_) return error("nesting too deep");
    ++pos_;
    Json array = Json::array();
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      out = std::move(array);
      return true;
    }
    for (;;) {
      skipSpace();
      Json value;
      if (!parseValue(value, depth + 1)) return false;
      array.push(std::move(value));
      skipSpace();
      if (pos_ >= text_.size()) return error("unexpected end of text");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == ']') {
        ++pos_;
        out = std::move(array);
        return true;
      }
      return error("expected ',' or ']'");
    }
  }

  bool parseString(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= text_.size()) return error("unterminated string");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return error("control character in string");
      if (c != '\\') {
        // Bytes above ASCII are taken over without checking that they form valid UTF-8.
        out += c;
        ++pos_;
        continue;
      }
      ++pos_;
      // Starts at the character after the backslash; the loop relies on the call to move pos_ past
      // the whole escape.
      if (const char* fault = decodeJsonEscape(text_, pos_, out)) return error(fault);
    }
  }

  bool parseNumber(Json& out) {
    double value = 0;
    if (const char* fault = decodeJsonNumber(text_, pos_, value)) return error(fault);
    out = Json(value);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int maxDepth_;
  std::string message_;
};

}  // namespace

bool parseJson(std::string_view text, Json& out, std::string* error, int maxDepth) {
  Parser parser(text, maxDepth);
  return parser.parse(out, error);
}

// ---------------------------------------------------------------------------
// Writing

void appendJsonString(std::string& out, std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Characters that stand as they are go in one append per run: member
    // names and most texts are nothing else.
    std::size_t run = pos;
    while (run < text.size()) {
      const unsigned char r = static_cast<unsigned char>(text[run]);
      if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\') break;
      ++run;
    }
    if (run > pos) {
      out.append(text.data() + pos, run - pos);
      pos = run;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) {
      // Surrogate code points (kept from lone \u escapes) are written as escapes.
      // Malformed bytes are copied as they stand, so that the text reads back the same.
      if (c == 0xED && pos + 2 < text.size() && (static_cast<unsigned char>(text[pos + 1]) & 0xE0) == 0xA0) {
        std::size_t next = pos;
        const char32_t unit = decodeUtf8(text, next);
        // decodeUtf8 advances by one when the third byte is no continuation byte; such a sequence
        // is no surrogate and falls through to the plain copy.
        if (next == pos + 3) {
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
          pos = next;
          continue;
        }
      }
      out += static_cast<char>(c);
      ++pos;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++pos;
  }
  out += '"';
}

namespace {

// A comma, a line break and the spaces of an indentation, so that the lead of
// a line is one append; deeper lines take the spaces beyond in further runs.
constexpr std::size_t kPadSpaces = 256;
constexpr auto kPad = [] {
  std::array<char, 2 + kPadSpaces> pad{};
  pad[0] = ',';
  pad[1] = '\n';
  for (std::size_t i = 2; i < pad.size(); ++i) pad[i] = ' ';
  return pad;
}();

// Appends `lead` characters of the pad from `from`, then the spaces that
// the pad is too short for.
void appendPad(std::string& out, std::size_t from, std::size_t width) {
  // From 0 the lead is the comma and the line break, from 1 the line break alone.
  const std::size_t lead = 2 - from;
  const std::size_t spaces = std::min(width, kPadSpaces);
  out.append(kPad.data() + from, lead + spaces);
  // A width of 300 takes 256 spaces from the pad and the other 44 here.
  if (width > spaces) out.append(width - spaces, ' ');
}

// Member names up to this length are written in one append.
constexpr std::size_t kPlainKey = 64;

// Whether a text needs no escape in a JSON string.
bool isPlain(std::string_view text) {
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Every byte above ASCII counts as not plain, because telling surrogates from other characters
    // is left to appendJsonString.
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

void JsonWriter::newline() {
  if (indent_ <= 0) return;
  // The depth is the number of open containers. The end methods pop theirs first, which lines the
  // closing bracket up with the line that opened it.
  appendPad(out_, 1, outer_.size() * static_cast<std::size_t>(indent_));
}

void JsonWriter::separate() {
  if (indent_ <= 0) {
    if (hasMembers_) out_ += ',';
  } else {
    appendPad(out_, hasMembers_ ? 0 : 1, outer_.size() * static_cast<std::size_t>(indent_));
  }
  // Set here for elements and long keys alike, so that the next entry in this container gets its
  // comma.
  hasMembers_ = true;
}

void JsonWriter::beforeValue() {
  // After a key the separator is already written, and the value follows on the same line.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // A value outside any container is the document itself and gets no lead.
  if (outer_.empty()) return;
  separate();
}

void JsonWriter::key(std::string_view name) {
  // Member names are nearly always short plain words: then the line's lead,
  // the quoted name and the colon go into the text in one append.
  const std::size_t width = indent_ > 0 ? outer_.size() * static_cast<std::size_t>(indent_) : 0;
  if (width <= kPadSpaces && name.size() <= kPlainKey && isPlain(name)) {
    // Room for the comma and line break, the widest indentation, the longest name, and four more
    // for two quotes, the colon and a blank. The length tests above keep the copies within it.
    char line[2 + kPadSpaces + kPlainKey + 4];
    char* p = line;
    if (indent_ > 0) {
      const std::size_t from = hasMembers_ ? 0 : 1;
      std::memcpy(p, kPad.data() + from, 2 - from + width);
      p += 2 - from + width;
    } else if (hasMembers_) {
      *p++ = ',';
    }
    *p++ = '"';
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = '"';
    *p++ = ':';
    if (indent_ > 0) *p++ = ' ';
    out_.append(line, static_cast<std::size_t>(p - line));
    // This path bypasses separate(), so it must record the new member itself.
    hasMembers_ = true;
    afterKey_ = true;
    return;
  }
  // The general way for deep, long or non-plain names gives the same layout in several appends.
  separate();
  appendJsonString(out_, name);
  if (indent_ > 0) {
    out_.append(": ", 2);
  } else {
    out_ += ':';
  }
  afterKey_ = true;
}

void JsonWriter::beginObject() {
  beforeValue();
  out_ += '{';
  // Keeps the enclosing container's state while the inner one starts afresh; the end method
  // restores it.
  outer_.push_back(hasMembers_);
  hasMembers_ = false;
}

void JsonWriter::endObject() {
  const bool hadMembers = hasMembers_;
  // Needs a matching begin, since back() and pop_back() on an empty outer_ are undefined.
  hasMembers_ = outer_.back() != 0;
  outer_.pop_back();
  // hadMembers was read before the restore, so an empty object stays {} on one line even when
  // indenting.
  if (hadMembers) newline();
  out_ += '}';
}

void JsonWriter::beginArray() {
  beforeValue();
  out_ += '[';
  outer_.push_back(hasMembers_);
  hasMembers_ = false;
}

void JsonWriter::endArray() {
  const bool hadElements = hasMembers_;
  hasMembers_ = outer_.back() != 0;
  outer_.pop_back();
  if (hadElements) newline();
  out_ += ']';
}

void JsonWriter::null() {
  beforeValue();
  out_.append("null", 4);
}

void JsonWriter::value(bool b) {
  beforeValue();
  if (b) {
    out_.append("true", 4);
  } else {
    out_.append("false", 5);
  }
}

void JsonWriter::wholeNumber(long long n) {
  beforeValue();
  // Strings, frets and lengths are mostly a single digit.
  if (n >= 0 && n < 10) {
    out_ += static_cast<char>('0' + n);
    return;
  }
  // The longest value, the lowest 64-bit number, takes 19 digits and a sign, so the conversion
  // always fits.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, n);
  out_.append(digits, static_cast<std::size_t>(end.ptr - digits));
}

void JsonWriter::value(double n) {
  // A whole number below 2^53 is written as its digits, as the shortest
  // form of such a double is; negative zero is written as 0.
  const double limit = static_cast<double>(kExactLimit);
  // The range tests come before the cast because converting a double that doesn't fit is
  // undefined. They are also false for NaN, which goes on to the finite test below.
  if (n > -limit && n < limit && n == static_cast<double>(static_cast<long long>(n))) {
    wholeNumber(static_cast<long long>(n));
    return;
  }
  beforeValue();
  // JSON has no form for NaN or the infinities; null is what JSON.stringify writes for them.
  if (!std::isfinite(n)) {
    out_.append("null", 4);
  } else {
    appendNumber(out_, n);
  }
}

void JsonWriter::value(std::string_view s) {
  beforeValue();
  appendJsonString(out_, s);
}

// Calls itself for elements and members, so the stack use grows with the depth of the tree.
// Members are written in their stored order.
void JsonWriter::value(const Json& j) {
  switch (j.kind()) {
    case Json::Kind::null:
      null();
      break;
    case Json::Kind::boolean:
      value(j.asBool());
      break;
    case Json::Kind::number:
      value(j.asNumber());
      break;
    case Json::Kind::string:
      value(std::string_view(j.asString()));
      break;
    case Json::Kind::array:
      beginArray();
      for (const Json& element : j.asArray()) value(element);
      endArray();
      break;
    case Json::Kind::object:
      beginObject();
      for (const Json::Member& m : j.asObject()) {
        key(m.first);
        value(m.second);
      }
      endObject();
      break;
  }
}

// With an indent of 2, an object with one member puts it on its own line after two spaces and the
// closing brace at the margin; an indent of 0 or less writes everything on one line.
std::string writeJson(const Json& value, int indent) {
  std::string out;
  JsonWriter writer(out, indent);
  writer.value(value);
  return out;
}

}  // namespace brindlet
