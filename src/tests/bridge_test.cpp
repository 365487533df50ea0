/*
 * Sends call texts through handleBridgeCall to a fake host and compares the encoded answers
 * character by character, so a change of wording or key order fails here. The later tests encode
 * ready-made answers instead, to show where the two encoders part: encodeBridgeReply sends a text
 * raw after "=", while encodeBridgeAnswer puts it in JSON.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include <new>

#include "commands.h"
#include "fake_platform.h"

namespace brindlet {
namespace {

// Collecting the answers in a vector makes a call answered twice, or not at all, fail like a wrong
// answer. It is read as soon as the call returns, so it suits only commands that answer at once.
std::vector<std::string> run(testing::FakeHost& host, std::string_view call) {
  std::vector<std::string> out;
  handleBridgeCall(host.ctx, call, [&](Answer a) { out.push_back(encodeBridgeAnswer(a)); });
  return out;
}

TEST(Bridge, CallsAreAnsweredOnceAsOkOrError) {
  struct Case {
    const char* call;
    const char* answer;
  };
  // Missing and null args are both accepted by a command that needs none, and a JSON array gets
  // the same error as text that is no JSON.
  const Case cases[] = {
      {R"({"name":"set_title","args":{"title":"A \"q\""}})", R"({"ok":null})"},
      {R"({"name":"caps_lock_state"})", R"({"ok":false})"},
      {R"({"name":"caps_lock_state","args":null})", R"({"ok":false})"},
      {R"({"name":"nope","args":{}})", R"({"error":"command nope not found"})"},
      {R"({"name":"set_dirty","args":{}})",
       R"({"error":"invalid argument `dirty` for command `set_dirty`: the required key `dirty` is missing"})"},
      {R"(["set_title"])", R"({"error":"malformed host call: not a JSON object"})"},
      {R"(not json)", R"({"error":"malformed host call: not a JSON object"})"},
      {R"({"args":{}})", R"({"error":"malformed host call: no command name"})"},
  };
  for (const Case& c : cases) {
    // A new host for each case keeps a title or flag from reaching the next.
    testing::FakeHost host;
    EXPECT_EQ(run(host, c.call), std::vector<std::string>{c.answer}) << c.call;
  }
}

TEST(Bridge, AFailingCommandIsAnsweredWithItsErrorAndTheProgramGoesOn) {
  testing::FakeHost host;
  // The exception must become the call's answer instead of leaving handleBridgeCall; the second
  // call then shows that the same host still works.
  host.platform.fault = [] { throw std::bad_alloc(); };
  EXPECT_EQ(run(host, R"({"name":"print_page","args":{}})"),
            std::vector<std::string>{R"({"error":"not enough memory"})"});
  host.platform.fault = nullptr;
  EXPECT_EQ(run(host, R"({"name":"print_page","args":{}})"), std::vector<std::string>{R"({"ok":null})"});
}

TEST(Bridge, ATextAnswerIsRepliedAsItIsAndEveryOtherAsJson) {
  // Built by count, since a string made from a literal would end at its first NUL.
  const std::string nuls(5, '\0');
  EXPECT_EQ(encodeBridgeReply(Answer::of(nuls)), "=" + nuls) << "a file of NUL bytes crosses unescaped";
  EXPECT_EQ(encodeBridgeReply(Answer::of("caf\xC3\xA9 \"q\"\n")), "=caf\xC3\xA9 \"q\"\n");
  // The sign in front keeps an empty text apart from null.
  EXPECT_EQ(encodeBridgeReply(Answer::of("")), "=");
  EXPECT_EQ(encodeBridgeReply(Answer::of(nullptr)), R"({"ok":null})");
  EXPECT_EQ(encodeBridgeReply(Answer::of(true)), R"({"ok":true})");
  EXPECT_EQ(encodeBridgeReply(Answer::error("refused")), R"({"error":"refused"})");
  EXPECT_EQ(encodeBridgeReply(Answer::bytes("abc")),
            R"({"error":"this command answers bytes; call it through the byte channel"})");
}

TEST(Bridge, BytesAreNotSqueezedThroughTheJsonReply) {
  EXPECT_EQ(encodeBridgeAnswer(Answer::bytes("abc")),
            R"({"error":"this command answers bytes; call it through the byte channel"})");
  // In the raw string the \n is a backslash and a letter: the line break is escaped here.
  EXPECT_EQ(encodeBridgeAnswer(Answer::of("line\nnext")), R"({"ok":"line\nnext"})");
}

}  // namespace
}  // namespace brindlet
