// A pull reader over JSON text, for readers that take a record's members
// straight into their own structures instead of building a Json tree first.
// It takes exactly the texts parseJson takes and decodes strings and numbers
// as it does (lone surrogates kept in their three-byte form, numbers as
// JSON.parse gives them), so that a reader built on it answers as one built
// on parseJson would. Each read takes the next value when it is of the kind
// asked for and otherwise reads over it and answers false, so a record reader
// stays in step whatever it meets. After the first fault in the text every
// call answers false, so that the caller's loops run out without checks of
// their own; `finish` then tells.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brindlet {

class JsonReader {
 public:
  enum class Kind { null, boolean, number, string, array, object, bad };

  explicit JsonReader(std::string_view text, int maxDepth = 512) : text_(text), maxDepth_(maxDepth) {}

  // The kind of the next value; `bad`, and the reader fails, when no value
  // starts there.
  Kind peek();

  bool readNull();
  bool readBool(bool& out);
  bool readNumber(double& out);
  // The decoded text; the view stays valid until the next string value is read.
  bool readString(std::string_view& out);

  // Opens the next value when it is an object (an array); the caller then
  // reads its members (elements) to the end.
  bool beginObject();
  bool beginArray();
  // Reads the name of the next member and its colon, or, at the closing
  // brace, closes the object and answers false. The view stays valid until
  // the next member name is read.
  bool nextMember(std::string_view& name);
  // Answers true when another element follows, false after closing the array.
  bool nextElement();

  // Reads over the next value, checking it as the reads above do.
  void skipValue();

  // After the top-level value: true when the reader has not failed and
  // nothing but white space follows.
  bool finish();
  bool failed() const { return failed_; }

 private:
  struct Frame {
    bool object;
    bool first;
  };

  bool fail();
  void skipSpace();
  // Reads over a value whose kind the caller did not ask for.
  bool mismatch(Kind kind);
  bool literal(std::string_view word);
  bool number(double& out);
  bool open(bool object);
  bool string(std::string_view& out, std::string& scratch);

  std::string_view text_;
  std::size_t pos_ = 0;
  int maxDepth_;
  bool failed_ = false;
  std::vector<Frame> frames_;
  std::string nameScratch_;
  std::string valueScratch_;
};

}  // namespace brindlet
