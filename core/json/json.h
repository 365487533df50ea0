// A JSON value with the semantics of the page's JSON.parse / JSON.stringify:
// numbers are doubles, objects keep their members in insertion order, and a
// duplicate key keeps the last value at the place where the key first stood.
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace brindlet {

class Json {
 public:
  enum class Kind { null, boolean, number, string, array, object };
  using Array = std::vector<Json>;
  using Member = std::pair<std::string, Json>;
  using Object = std::vector<Member>;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool b) : v_(b) {}
  Json(int n) : v_(static_cast<double>(n)) {}
  Json(long n) : v_(static_cast<double>(n)) {}
  Json(long long n) : v_(static_cast<double>(n)) {}
  Json(unsigned n) : v_(static_cast<double>(n)) {}
  Json(unsigned long n) : v_(static_cast<double>(n)) {}
  Json(unsigned long long n) : v_(static_cast<double>(n)) {}
  Json(double n) : v_(n) {}
  Json(const char* s) : v_(std::string(s)) {}
  Json(std::string s) : v_(std::move(s)) {}
  Json(std::string_view s) : v_(std::string(s)) {}
  Json(Array a) : v_(std::move(a)) {}
  Json(Object o) : v_(std::move(o)) {}

  static Json array() { return Json(Array{}); }
  static Json object() { return Json(Object{}); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::null; }
  bool isBool() const { return kind() == Kind::boolean; }
  bool isNumber() const { return kind() == Kind::number; }
  bool isString() const { return kind() == Kind::string; }
  bool isArray() const { return kind() == Kind::array; }
  bool isObject() const { return kind() == Kind::object; }

  // Typed reads; each answers a neutral value when the kind differs.
  bool asBool() const;
  double asNumber() const;
  const std::string& asString() const;
  const Array& asArray() const;
  const Object& asObject() const;
  // Turns this value into an empty array or object first when it is another kind.
  Array& mutArray();
  Object& mutObject();

  // Object access. `find` answers null when the member is absent or this is
  // not an object. `set` replaces a member in place or appends it.
  const Json* find(std::string_view key) const;
  Json* findMut(std::string_view key);
  bool has(std::string_view key) const { return find(key) != nullptr; }
  void set(std::string_view key, Json value);
  bool erase(std::string_view key);

  // Array access.
  std::size_t size() const;
  const Json& operator[](std::size_t i) const { return asArray()[i]; }
  void push(Json value);

  friend bool operator==(const Json& a, const Json& b);
  friend bool operator!=(const Json& a, const Json& b) { return !(a == b); }

 private:
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> v_;
};

// Strict JSON as JSON.parse takes it: no byte-order mark, no comments, no
// trailing commas, white space only from the four JSON white-space characters.
// Answers false (and leaves `out` untouched) on any error; `error`, when given,
// receives a short description with the byte offset. Nesting deeper than
// `maxDepth` is refused so that hostile input cannot exhaust the stack.
bool parseJson(std::string_view text, Json& out, std::string* error = nullptr, int maxDepth = 512);

// Writes JSON text exactly as JSON.stringify(value, null, indent) does, with
// indent 0 giving the compact form. Used directly by writers that stream
// records without building a Json tree, and by writeJson.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out, int indent = 2) : out_(out), indent_(indent) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The member name of the next value inside an object.
  void key(std::string_view name);

  void null();
  void value(bool b);
  void value(double n);
  // Whole numbers of any width; a bool takes the overload above. A number is
  // written as the double it becomes, so one beyond 2^53 goes through the
  // double's own digits.
  template <std::integral T>
  void value(T n) {
    if constexpr (sizeof(T) < sizeof(long long)) {
      wholeNumber(static_cast<long long>(n));
    } else if (std::is_signed_v<T> ? (n > -kExactLimit && n < kExactLimit)
                                   : n < static_cast<T>(kExactLimit)) {
      wholeNumber(static_cast<long long>(n));
    } else {
      value(static_cast<double>(n));
    }
  }
  void value(std::string_view s);
  void value(const char* s) { value(std::string_view(s)); }
  void value(const std::string& s) { value(std::string_view(s)); }
  void value(const Json& j);

 private:
  // Up to this magnitude every whole number is a double of its own.
  static constexpr long long kExactLimit = 1LL << 53;

  void beforeValue();
  void separate();
  void newline();
  void wholeNumber(long long n);

  std::string& out_;
  int indent_;
  // Whether the innermost open container has members yet, and the same for
  // each container around it, outermost first.
  bool hasMembers_ = false;
  std::vector<char> outer_;
  bool afterKey_ = false;
};

// JSON.stringify(value, null, indent). Non-finite numbers are written as null.
std::string writeJson(const Json& value, int indent = 2);

// Appends the JSON string literal of a UTF-8 text, with JSON.stringify's escapes.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace brindlet
