/*
 * Runs host commands by name against a FakeHost, which records what they ask of the platform, and
 * checks both the answers and those records. Commands that open a dialog answer later: a test
 * takes the recorded request and calls its done callback itself, in place of a user closing the
 * dialog. The other commands have answered by the time the call returns, so host.last() can be
 * read at once. What call returns tells only whether the name was known; a command that fails
 * still returns true and puts its error in the answer.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <stdexcept>

#include "fake_platform.h"

namespace brindlet {
namespace {

using testing::FakeHost;
using testing::parse;

// The names are compared as whole sets, so the order of the table is free, but a command added or
// removed must be changed here too, and in the second set as well if it opens a dialog.
TEST(HostCommands, TheTableHoldsTheEighteenNamesAndRecoveryFilesWithTheDialogsAsynchronous) {
  std::set<std::string_view> names, dialogs;
  for (const HostCommand& c : hostCommands()) {
    names.insert(c.name);
    if (c.run == CommandRun::dialog) dialogs.insert(c.name);
  }
  EXPECT_EQ(names, (std::set<std::string_view>{"quit", "pick_open", "pick_save", "read_text", "set_dirty",
                                               "set_title", "pick_audio", "read_bytes", "write_text",
                                               "print_page", "force_quit", "write_bytes", "save_results",
                                               "read_settings", "selftest_keys", "write_settings",
                                               "caps_lock_state", "confirm_discard", "recovery_files"}));
  EXPECT_EQ(dialogs, (std::set<std::string_view>{"pick_open", "pick_save", "pick_audio", "confirm_discard"}));
}

TEST(HostCommands, NamesMatchExactlyAndAnUnknownOneRunsNothing) {
  for (std::string_view name : {"Quit", "quit ", " quit", "quitx", "QUIT", "", "set_dirty\n"}) {
    FakeHost host;
    // The argument is a valid one for set_dirty, so if "set_dirty\n" were matched loosely the flag
    // would really be set and the check below would see it. The quit variants are caught by the
    // list of exits in the same way.
    EXPECT_FALSE(host.call(name, parse(R"({"dirty":true})"))) << name;
    EXPECT_TRUE(host.answers.empty());
    EXPECT_TRUE(host.platform.exits.empty());
    EXPECT_FALSE(host.dirty.get());
  }
  EXPECT_EQ(commandNotFound("Quit"), "command Quit not found");
  // The exact name does run, which shows that the refusals above come from the spelling alone.
  FakeHost host;
  EXPECT_TRUE(host.call("quit"));
  EXPECT_EQ(host.platform.exits, std::vector<int>{0});
}

// One bad call: the arguments as JSON text and the complete error expected, which is compared word
// for word.
struct ArgumentCase {
  const char* command;
  const char* args;
  const char* error;
};

TEST(HostCommands, ArgumentErrorsNameTheKeyAndTheCommandAndRunNoBody) {
  // Where several things are wrong, the first one read is reported: the write_text call lacks its
  // path and has a number for its contents, and only the path is named. For a byte array the error
  // shows the offending element, so [80,256] names 256 and not the array.
  const ArgumentCase cases[] = {
      {"set_dirty", "{}",
       "invalid argument `dirty` for command `set_dirty`: the required key `dirty` is missing"},
      {"set_dirty", R"({"dirty":"true"})",
       "invalid argument `dirty` for command `set_dirty`: expected a boolean, found a string "
       "\"true\""},
      {"set_dirty", R"({"dirty":1})",
       "invalid argument `dirty` for command `set_dirty`: expected a boolean, found the number 1"},
      {"read_text", R"({"path":7})",
       "invalid argument `path` for command `read_text`: expected a string, found the number 7"},
      {"write_text", R"({"contents":5})",
       "invalid argument `path` for command `write_text`: the required key `path` is missing"},
      {"write_bytes", R"({"path":"/nonexistent/x","contents":[80,256]})",
       "invalid argument `contents` for command `write_bytes`: expected a byte (an integer 0 to "
       "255), found the number 256"},
      {"write_bytes", R"({"path":"/nonexistent/x","contents":[-1]})",
       "invalid argument `contents` for command `write_bytes`: expected a byte (an integer 0 to "
       "255), found the number -1"},
      {"write_bytes", R"({"path":"/nonexistent/x","contents":[1.5]})",
       "invalid argument `contents` for command `write_bytes`: expected a byte (an integer 0 to "
       "255), found the number 1.5"},
      {"write_bytes", R"({"path":"/nonexistent/x","contents":"PK"})",
       "invalid argument `contents` for command `write_bytes`: expected an array of bytes, found "
       "a string \"PK\""},
      {"pick_save", R"({"suggested":"a.gp","extension":"gp"})",
       "invalid argument `kind` for command `pick_save`: the required key `kind` is missing"},
      {"confirm_discard", R"({"message":null})",
       "invalid argument `message` for command `confirm_discard`: expected a string, found null"},
      {"set_title", R"({"title":["x"]})",
       "invalid argument `title` for command `set_title`: expected a string, found an array"},
      {"save_results", R"({"json":{}})",
       "invalid argument `json` for command `save_results`: expected a string, found an object"},
      {"write_settings", R"({"json":false})",
       "invalid argument `json` for command `write_settings`: expected a string, found the "
       "boolean false"},
  };
  for (const ArgumentCase& c : cases) {
    FakeHost host;
    // These paths keep a body that went on past its bad argument away from the real user's results
    // and settings.
    host.platform.env["BRINDLET_RESULTS"] = "/nonexistent/results.json";
    host.platform.env["HOME"] = "/nonexistent";
    // The name is known, so the call counts as found; the bad argument shows only in the answer.
    ASSERT_TRUE(host.callJson(c.command, c.args)) << c.command;
    ASSERT_EQ(host.answers.size(), 1u) << c.command;
    EXPECT_EQ(host.last().kind, Answer::Kind::error) << c.command;
    EXPECT_EQ(host.last().text, c.error);
    // No trace may be left on the host: an argument error has to come before the first effect of a
    // command, whether that is a flag, a title or a dialog.
    EXPECT_FALSE(host.dirty.get());
    EXPECT_TRUE(host.platform.titles.empty());
    EXPECT_TRUE(host.platform.fileDialogs.empty());
    EXPECT_TRUE(host.platform.messageDialogs.empty());
  }
}

TEST(HostCommands, ExtraKeysAreIgnored) {
  FakeHost host;
  // "path" is a key that other commands read; here it must neither be used nor refused.
  ASSERT_TRUE(host.callJson("set_title", R"({"title":"T","path":"/x","more":[1,2]})"));
  EXPECT_EQ(host.last().kind, Answer::Kind::value);
  EXPECT_EQ(host.platform.titles, std::vector<std::string>{"T"});
}

TEST(HostCommands, SetDirtyStoresTheValueWhateverItWasBefore) {
  FakeHost host;
  // The rows run in order on one host, so each starts from the value the row before it left. That
  // gives true over false, true over true, false over true, and a bad argument over false.
  const std::pair<const char*, bool> steps[] = {
      {R"({"dirty":true})", true},
      {R"({"dirty":true})", true},
      {R"({"dirty":false})", false},
      {R"({"dirty":"false"})", false},
  };
  // Sets the flag through the command and clears it behind the command's back, so the first row
  // starts from false after an earlier call had stored true. A command that remembered its own
  // last value and skipped repeats would fail there.
  host.callJson("set_dirty", R"({"dirty":true})");
  host.dirty.set(false);
  for (auto [args, expected] : steps) {
    host.callJson("set_dirty", args);
    EXPECT_EQ(host.dirty.get(), expected) << args;
  }
  // The last row can't tell a flag left alone from one set to false, as it was false already.
  // Starting from true tells them apart.
  host.dirty.set(true);
  host.callJson("set_dirty", R"({"dirty":"false"})");
  EXPECT_TRUE(host.dirty.get()) << "an argument error leaves the flag as it was";
}

// Both commands run on the same host: the flag has to survive quit for force_quit to have
// something to clear.
TEST(HostCommands, QuitLeavesTheFlagAndForceQuitClearsItBothExitingWithZero) {
  FakeHost host;
  host.dirty.set(true);
  host.call("quit");
  EXPECT_TRUE(host.dirty.get());
  host.call("force_quit");
  EXPECT_FALSE(host.dirty.get());
  EXPECT_EQ(host.platform.exits, (std::vector<int>{0, 0}));
  // Requesting an exit doesn't replace the reply; each of the two calls is still answered with
  // null.
  for (const Answer& a : host.answers) EXPECT_TRUE(a.kind == Answer::Kind::value && a.value.isNull());
}

TEST(HostCommands, TitlesAreShownUnchanged) {
  FakeHost host;
  // An empty title, one outside ASCII and one with spaces at its ends would show up a default
  // text, a damaged encoding or trimming.
  for (const char* title : {"", "● Untitled — Brindlet", "  spaced  "}) {
    Json args = Json::object();
    args.set("title", title);
    host.call("set_title", args);
    EXPECT_EQ(host.platform.titles.back(), title);
  }
  // The platform's error text must reach the caller as it is, without anything put before it.
  host.platform.titleError = "the window is gone";
  host.callJson("set_title", R"({"title":"x"})");
  EXPECT_EQ(host.last().kind, Answer::Kind::error);
  EXPECT_EQ(host.last().text, "the window is gone");
}

TEST(HostCommands, CapsLockPrintAndSelftestKeysReadThePlatform) {
  FakeHost host;
  // The state is switched between two calls on the same host, so an answer kept from the first
  // call would fail the second.
  host.platform.capsLock = true;
  host.call("caps_lock_state");
  EXPECT_EQ(host.last().value, Json(true));
  host.platform.capsLock = false;
  host.call("caps_lock_state");
  EXPECT_EQ(host.last().value, Json(false));

  host.call("print_page");
  EXPECT_TRUE(host.last().value.isNull());
  host.platform.printError = "there is no page to print";
  host.call("print_page");
  EXPECT_EQ(host.last().text, "there is no page to print");
  // The count includes the print that failed, so that error came from the platform and not from a
  // check made before asking it.
  EXPECT_EQ(host.platform.printRequests, 2);

  host.call("selftest_keys");
  EXPECT_TRUE(host.last().value.isNull()) << "unset";
  // Set but empty is not the same as unset: it answers an empty text where the unset variable
  // answered null.
  host.platform.env["BRINDLET_SELFTEST"] = "";
  host.call("selftest_keys");
  EXPECT_EQ(host.last().value, Json(""));
  host.platform.env["BRINDLET_SELFTEST"] = "Shift+3 @wait:100";
  host.call("selftest_keys");
  EXPECT_EQ(host.last().value, Json("Shift+3 @wait:100"));
  // The bytes FF and FE occur nowhere in UTF-8, so this value can't be passed on as text.
  host.platform.env["BRINDLET_SELFTEST"] = "\xff\xfe";
  host.call("selftest_keys");
  EXPECT_TRUE(host.last().value.isNull()) << "not valid Unicode";
}

TEST(HostCommands, DialogsStayPendingWhileOtherCallsAreAnswered) {
  FakeHost host;
  // Both dialogs are left open on purpose. Nothing may be answered for them yet, and the two plain
  // calls that follow must not wait for them.
  host.callJson("confirm_discard", R"({"message":"\"Untitled\" has unsaved changes. Discard them?"})");
  host.callJson("pick_save", R"({"suggested":"Untitled.brindlet","kind":"Brindlet","extension":"brindlet"})");
  EXPECT_TRUE(host.answers.empty());

  host.callJson("set_title", R"({"title":"● Untitled — Brindlet"})");
  host.call("caps_lock_state");
  // The plain calls take places 0 and 1 in the answers, so the dialogs' answers are looked for at
  // 2 and 3.
  ASSERT_EQ(host.answers.size(), 2u);

  ASSERT_EQ(host.platform.messageDialogs.size(), 1u);
  const MessageDialogRequest& question = host.platform.messageDialogs[0].request;
  // The call gives only the message; the title and both labels come from the command.
  EXPECT_EQ(question.title, "Unsaved changes");
  EXPECT_EQ(question.message, "\"Untitled\" has unsaved changes. Discard them?");
  EXPECT_EQ(question.confirmLabel, "Discard");
  EXPECT_EQ(question.cancelLabel, "Cancel");

  ASSERT_EQ(host.platform.fileDialogs.size(), 1u);
  const FileDialogRequest& save = host.platform.fileDialogs[0].request;
  EXPECT_EQ(save.mode, FileDialogRequest::Mode::save);
  EXPECT_EQ(save.filterName, "Brindlet");
  // The one extension in the call becomes a list of one, without a dot, the form the open dialogs
  // use for their longer lists.
  EXPECT_EQ(save.extensions, std::vector<std::string>{"brindlet"});
  EXPECT_EQ(save.suggestedName, "Untitled.brindlet");
  EXPECT_EQ(save.title, "Save File");

  // Answers arrive in the order the dialogs close.
  host.platform.fileDialogs[0].done(std::string("/home/u/song.brindlet"));
  // The question was asked first but is closed last, so its false must be the fourth answer.
  // Answers given in the order of asking would fail the checks below.
  host.platform.messageDialogs[0].done(false);
  ASSERT_EQ(host.answers.size(), 4u);
  EXPECT_EQ(host.answers[2].value, Json("/home/u/song.brindlet"));
  EXPECT_EQ(host.answers[3].value, Json(false));
}

TEST(HostCommands, OpenDialogsCarryTheirOneFilterAndACancelAnswersNull) {
  struct Case {
    const char* command;
    const char* filter;
    std::vector<std::string> extensions;
  };
  // Neither call passes arguments, so the filter's name and its extensions are the command's own.
  const Case cases[] = {
      {"pick_open", "Brindlet", {"brindlet"}},
      {"pick_audio", "Audio", {"mp3", "m4a", "aac", "wav", "aif", "aiff", "flac", "caf", "mp4"}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.call(c.command);
    ASSERT_EQ(host.platform.fileDialogs.size(), 1u);
    const FileDialogRequest& r = host.platform.fileDialogs[0].request;
    EXPECT_EQ(r.mode, FileDialogRequest::Mode::open);
    EXPECT_EQ(r.filterName, c.filter);
    EXPECT_EQ(r.extensions, c.extensions);
    EXPECT_EQ(r.suggestedName, "");
    EXPECT_EQ(r.title, "Open File") << "the desktop's title, not the program's name";
    // An empty optional is how a dialog reports a cancel. It must reach the page as a null value,
    // not as an error.
    host.platform.fileDialogs[0].done(std::nullopt);
    ASSERT_EQ(host.answers.size(), 1u);
    EXPECT_TRUE(host.last().value.isNull());
  }
  // Covers the confirmed question; the test with the pending dialogs covers the refused one.
  FakeHost host;
  host.callJson("confirm_discard", R"({"message":"m"})");
  host.platform.messageDialogs[0].done(true);
  EXPECT_EQ(host.last().value, Json(true));
}

TEST(HostCommands, ASaveDialogIsTitledSaveForADocumentAndExportForAnythingElse) {
  struct Case {
    const char* args;
    const char* title;
  };
  // Kind and extension change together in these rows, so they fix the title for each pair but
  // don't show which of the two decides it.
  const Case cases[] = {
      {R"({"suggested":"riff.brindlet","kind":"Brindlet","extension":"brindlet"})", "Save File"},
      {R"({"suggested":"riff.gp","kind":"Guitar Pro","extension":"gp"})", "Export File"},
      {R"({"suggested":"riff.txt","kind":"Text","extension":"txt"})", "Export File"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.callJson("pick_save", c.args);
    ASSERT_EQ(host.platform.fileDialogs.size(), 1u) << c.args;
    EXPECT_EQ(host.platform.fileDialogs[0].request.title, c.title) << c.args;
  }
}

TEST(HostCommands, WhateverABodyThrowsIsItsCallsOneErrorAnswer) {
  struct Case {
    std::function<void()> fault;
    const char* error;
  };
  // Each row takes a different way out: running out of memory has a fixed text, another standard
  // exception passes on its what(), and a thrown int carries no text, so a general one stands in.
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "not enough memory"},
      {[] { throw std::runtime_error("the printer caught fire"); }, "the printer caught fire"},
      {[] { throw 42; }, "the command failed"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.platform.fault = c.fault;
    // Found and started counts as true even though the body threw; the exception must not pass
    // through the call.
    ASSERT_TRUE(host.call("print_page"));
    ASSERT_EQ(host.answers.size(), 1u) << c.error;
    EXPECT_EQ(host.last().kind, Answer::Kind::error);
    EXPECT_EQ(host.last().text, c.error);
  }
}

TEST(HostCommands, ACallIsAnsweredOnceEvenWhenItsDialogAnswersAfterAFailure) {
  FakeHost host;
  // The body fails, yet its dialog request has been recorded, so a done callback outlives a call
  // that already has its answer.
  host.platform.fault = [] { throw std::bad_alloc(); };
  host.call("pick_open");
  ASSERT_EQ(host.answers.size(), 1u);
  EXPECT_EQ(host.last().text, "not enough memory");
  // The late callback must be harmless to call and add nothing. at(0) throws if no request was
  // recorded, where [] would read past the end.
  host.platform.fileDialogs.at(0).done(std::string("/home/u/late.brindlet"));
  EXPECT_EQ(host.answers.size(), 1u) << "the dialog's later answer is dropped";
}

TEST(HostCommands, AnAnswerThatCannotBeSentBecomesItsError) {
  FakeHost host;
  std::vector<Answer> sent;
  // This reply refuses values and takes errors, so the first attempt to send the answer fails
  // after the command has done its work. dispatch_command must then use the same reply again for
  // the error, which means that a failed send may not count as the call's one answer.
  Reply reply = [&](Answer a) {
    if (a.kind == Answer::Kind::value) throw std::bad_alloc();
    sent.push_back(std::move(a));
  };
  ASSERT_TRUE(dispatch_command(host.ctx, "caps_lock_state", Json::object(), reply));
  // Only a send that went through is recorded, so the refused value doesn't count here.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, Answer::Kind::error);
  EXPECT_EQ(sent[0].text, "not enough memory");
}

}  // namespace
}  // namespace brindlet
