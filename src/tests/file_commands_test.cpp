// read_text, write_text, write_bytes, read_bytes and save_results on real
// files in a temporary folder. Error texts are the C locale's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fake_platform.h"
#include "file_io.h"

namespace brindlet {
namespace {

using testing::FakeHost;
using testing::readFileText;
using testing::TempFolder;
using testing::writeFileText;

Json args(std::initializer_list<std::pair<const char*, Json>> members) {
  Json out = Json::object();
  for (auto& [k, v] : members) out.set(k, v);
  return out;
}

TEST(FileCommands, ReadTextAnswersTheFileUnchanged) {
  TempFolder dir;
  // An empty file, a CRLF, a byte order mark, then characters of two and four bytes: translating
  // line ends or dropping the mark would make the answer differ.
  const std::string texts[] = {"", "line\r\nend", "\xEF\xBB\xBF{\"bom\":1}", "caf\xC3\xA9 \xF0\x9F\x8E\xB8"};
  for (const std::string& text : texts) {
    writeFileText(dir.file("a.txt"), text);
    FakeHost host;
    host.call("read_text", args({{"path", dir.file("a.txt")}}));
    ASSERT_EQ(host.last().kind, Answer::Kind::value) << host.last().text;
    EXPECT_EQ(host.last().value, Json(text));
  }
}

TEST(FileCommands, ReadFailuresAnswerTheSystemsMessageOrTheUtf8Text) {
  TempFolder dir;
  writeFileText(dir.file("song.gp"), std::string("PK\x03\x04\xff\xfe", 6));
  // ED A0 80 would be the surrogate U+D800, which UTF-8 excludes.
  writeFileText(dir.file("surrogate.txt"), "\xED\xA0\x80");
  // C0 AF spells the slash, 2F, in two bytes where one is enough, which UTF-8 forbids.
  writeFileText(dir.file("overlong.txt"), "\xC0\xAF");
  // Nothing opens the other end, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;
  };
  // The NUL is joined on as a std::string because a literal would end at it. C calls would see
  // only the path up to "a", which doesn't exist, so a read without the check would answer os
  // error 2 instead.
  const Case cases[] = {
      {dir.file("missing.txt"), "No such file or directory (os error 2)"},
      {dir.path(), "Is a directory (os error 21)"},
      {dir.file("song.gp"), "stream did not contain valid UTF-8"},
      {dir.file("surrogate.txt"), "stream did not contain valid UTF-8"},
      {dir.file("overlong.txt"), "stream did not contain valid UTF-8"},
      {dir.file("fifo"), "not a regular file"},
      {dir.file("a") + std::string(1, '\0') + "b", "the path contains a NUL character"},
      {"", "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.call("read_text", args({{"path", c.path}}));
    EXPECT_EQ(host.last().kind, Answer::Kind::error) << c.path;
    EXPECT_EQ(host.last().text, c.error) << c.path;
  }
}

TEST(FileCommands, ReadBytesAnswersRawBytesAndTheSameErrors) {
  TempFolder dir;
  std::string bytes;
  // 37 is odd, so each run of 256 bytes holds every byte value once: 0, 37, 74 and so on, with 7 *
  // 37 = 259 wrapping to 3. The 76800 bytes therefore include NULs, line ends and invalid UTF-8.
  for (int i = 0; i < 256 * 300; ++i) bytes.push_back(static_cast<char>(i * 37 % 256));
  writeFileText(dir.file("song.mp3"), bytes);
  writeFileText(dir.file("empty.mp3"), "");
  FakeHost host;
  host.call("read_bytes", args({{"path", dir.file("song.mp3")}}));
  EXPECT_EQ(host.last().kind, Answer::Kind::bytes);
  EXPECT_EQ(host.last().text, bytes);
  // An empty file is a success with no bytes, so the kind is checked as well as the text.
  host.call("read_bytes", args({{"path", dir.file("empty.mp3")}}));
  EXPECT_EQ(host.last().kind, Answer::Kind::bytes);
  EXPECT_EQ(host.last().text, "");
  host.call("read_bytes", args({{"path", dir.file("none.mp3")}}));
  EXPECT_EQ(host.last().text, "No such file or directory (os error 2)");
  host.call("read_bytes", args({{"path", dir.path()}}));
  EXPECT_EQ(host.last().text, "Is a directory (os error 21)");
}

// A sparse file claims its size without taking the disk space.
bool makeSparseFile(const std::string& path, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  // Growing a file this way writes no data. A file system that can't hold a file of this size
  // fails here, and the caller then skips its test.
  bool made = ::ftruncate(fd, size) == 0;
  ::close(fd);
  return made;
}

TEST(FileCommands, AFileTooLargeToReadIsRefusedBeforeAnythingIsRead) {
  TempFolder dir;
  const std::string huge = dir.file("huge.mp3"), over = dir.file("over.mp3");
  // off_t{1} keeps the shift out of int, which 1 << 40 would overflow. The second file is one byte
  // past the limit, to catch a comparison that is off by one.
  if (!makeSparseFile(huge, off_t{1} << 40) || !makeSparseFile(over, off_t(maxReadSize) + 1))
    GTEST_SKIP() << "this file system takes no 1 TB sparse file";
  const std::string text = dir.file("huge.brindlet");
  if (!makeSparseFile(text, off_t(maxTextSize) + 1)) GTEST_SKIP() << "no sparse file could be made";
  const char* tooLarge = "the file is larger than 1 GiB, the most that can be read";
  const char* tooLargeText = "the file is larger than 64 MiB, the most that is read as text";
  struct Case {
    const char* command;
    std::string path;
    const char* error;
  };
  // A text is refused at a smaller size: the window would wait for all of
  // it to be read and carried to the page before the page could refuse it.
  const Case cases[] = {
      {"read_bytes", huge, tooLarge},    {"read_bytes", over, tooLarge},    {"read_text", huge, tooLargeText},
      {"read_text", over, tooLargeText}, {"read_text", text, tooLargeText},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.call(c.command, args({{"path", c.path}}));
    // last() needs a non-empty list, and a second answer to the same call would show here too.
    ASSERT_EQ(host.answers.size(), 1u) << c.command;
    EXPECT_EQ(host.last().kind, Answer::Kind::error) << c.command << " " << c.path;
    EXPECT_EQ(host.last().text, c.error) << c.command << " " << c.path;
  }
  // Up to the limit a text is read.
  writeFileText(text, std::string(maxTextSize, ' '));
  // Exactly maxTextSize bytes are accepted, so with the refused file of one byte more both sides
  // of the limit are covered.
  FakeHost reader;
  reader.call("read_text", args({{"path", text}}));
  EXPECT_EQ(reader.last().kind, Answer::Kind::value);
  // A settings file that large reads as no settings at all.
  ASSERT_EQ(::mkdir(dir.file("org.brindlet.editor").c_str(), 0700), 0);
  ASSERT_TRUE(makeSparseFile(dir.file("org.brindlet.editor/settings.json"), off_t{1} << 40));
  FakeHost host;
  // read_settings finds its folder through this variable, so the fake environment points it at the
  // temporary folder.
  host.platform.env["XDG_CONFIG_HOME"] = dir.path();
  host.call("read_settings");
  EXPECT_EQ(host.last().kind, Answer::Kind::value);
  EXPECT_TRUE(host.last().value.isNull());
}

TEST(FileCommands, WriteTextAndWriteBytesWriteExactlyTheirBytes) {
  TempFolder dir;
  FakeHost host;
  host.call("write_bytes",
            args({{"path", dir.file("x.gp")}, {"contents", Json(Json::Array{80, 75, 3, 4, 0, 255})}}));
  EXPECT_TRUE(host.last().value.isNull()) << host.last().text;
  // The length is given because the literal holds a NUL, where a std::string made from it alone
  // would stop after four bytes.
  EXPECT_EQ(readFileText(dir.file("x.gp")), std::string("PK\x03\x04\x00\xff", 6));

  host.call("write_text", args({{"path", dir.file("x.gp")}, {"contents", "caf\xC3\xA9\n"}}));
  EXPECT_TRUE(host.last().value.isNull());
  EXPECT_EQ(readFileText(dir.file("x.gp")), "caf\xC3\xA9\n");

  host.call("write_text", args({{"path", dir.file("empty.txt")}, {"contents", ""}}));
  EXPECT_TRUE(host.last().value.isNull());
  struct stat st;
  // readFileText gives an empty string for a missing file as well, so stat is what proves the file
  // was made.
  ASSERT_EQ(::stat(dir.file("empty.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

TEST(FileCommands, WhateverWriteTextWritesReadTextReadsBack) {
  TempFolder dir;
  std::string path;
  // path becomes a JSON string with its quotes, ready to be joined into the argument text below.
  appendJsonString(path, dir.file("label.txt"));
  // The page's JSON.stringify sends a lone surrogate as its escape.
  const std::pair<const char*, const char*> cases[] = {
      {R"("\ud800")", "\xEF\xBF\xBD"},
      {R"("\udfffBass\ud83c\udfb8\ud83c")",
       "\xEF\xBF\xBD"
       "Bass\xF0\x9F\x8E\xB8\xEF\xBF\xBD"},
  };
  for (auto [contents, text] : cases) {
    FakeHost host;
    ASSERT_TRUE(
        host.callJson("write_text", std::string(R"({"path":)") + path + R"(,"contents":)" + contents + "}"));
    EXPECT_EQ(host.last().kind, Answer::Kind::value) << host.last().text;
    EXPECT_EQ(readFileText(dir.file("label.txt")), text);
    host.callJson("read_text", std::string(R"({"path":)") + path + "}");
    // Had the surrogate been written as it stands, read_text would refuse the file as invalid
    // UTF-8.
    EXPECT_EQ(host.last().kind, Answer::Kind::value) << host.last().text;
    EXPECT_EQ(host.last().value, Json(text)) << contents;
  }
}

TEST(FileCommands, WriteFailuresAnswerTheSystemsMessageAndCreateNothing) {
  TempFolder dir;
  struct Case {
    std::string path;
    std::string error;
  };
  // Missing parent folders are not made. Cut at its NUL, the last path would name a file "a" that
  // could be written, so the error shows that the whole path is checked.
  const Case cases[] = {
      {dir.file("no/such/folder.brindlet"), "No such file or directory (os error 2)"},
      {dir.path(), "Is a directory (os error 21)"},
      {dir.file("a") + std::string(1, '\0'), "the path contains a NUL character"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.call("write_text", args({{"path", c.path}, {"contents", "x"}}));
    EXPECT_EQ(host.last().kind, Answer::Kind::error) << c.path;
    EXPECT_EQ(host.last().text, c.error) << c.path;
  }
  FakeHost host;
  // 256 doesn't fit in a byte. The valid 1 before it must not reach the disk either, so the array
  // is checked before the file is made.
  host.call("write_bytes", args({{"path", dir.file("b.gp")}, {"contents", Json(Json::Array{1, 256})}}));
  EXPECT_EQ(host.last().kind, Answer::Kind::error);
  EXPECT_NE(::access(dir.file("b.gp").c_str(), F_OK), 0) << "an argument error writes nothing";
}

TEST(FileCommands, SaveResultsWritesTheTextAtTheVariablesPath) {
  TempFolder dir;
  FakeHost host;
  host.call("save_results", args({{"json", "{}"}}));
  EXPECT_EQ(host.last().text, "BRINDLET_RESULTS is not set");

  host.platform.env["BRINDLET_RESULTS"] = "\xff";
  host.call("save_results", args({{"json", "{}"}}));
  EXPECT_EQ(host.last().text, "BRINDLET_RESULTS is not set") << "not valid Unicode";

  host.platform.env["BRINDLET_RESULTS"] = dir.file("results.json");
  host.call("save_results", args({{"json", R"({"keys":"","entries":0})"}}));
  // On success the answer is the path written to, not null as for write_text.
  EXPECT_EQ(host.last().value, Json(dir.file("results.json")));
  EXPECT_EQ(readFileText(dir.file("results.json")), R"({"keys":"","entries":0})");

  host.platform.env["BRINDLET_RESULTS"] = dir.file("missing/results.json");
  host.call("save_results", args({{"json", "{}"}}));
  EXPECT_EQ(host.last().text, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace brindlet
