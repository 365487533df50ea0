/*
 * Checks where the settings file is looked for and how the read_settings and write_settings
 * commands answer. The path cases call settings_path directly on a fake platform's environment
 * map. The command cases go through a FakeHost, whose last() gives the answer to the latest call,
 * and work on real files in a TempFolder that the fake environment points to.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_platform.h"
#include "settings_path.h"

namespace brindlet {
namespace {

using testing::FakeHost;
using testing::readFileText;
using testing::TempFolder;
using testing::writeFileText;

TEST(SettingsPath, FollowsTheXdgRules) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  // A trailing slash in XDG_CONFIG_HOME is not doubled, and a relative value is ignored in favour
  // of .config under HOME.
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/org.brindlet.editor/settings.json"},
      {"/x/conf/", "/home/u", "/x/conf/org.brindlet.editor/settings.json"},
      {std::nullopt, "/home/u", "/home/u/.config/org.brindlet.editor/settings.json"},
      {"", "/home/u", "/home/u/.config/org.brindlet.editor/settings.json"},
      {"relative/conf", "/home/u", "/home/u/.config/org.brindlet.editor/settings.json"},
  };
  for (const Case& c : cases) {
    // A new platform for each case, so a variable that a case leaves unset can't linger from the
    // one before.
    testing::FakePlatform platform;
    if (c.xdg) platform.env["XDG_CONFIG_HOME"] = *c.xdg;
    if (c.home) platform.env["HOME"] = *c.home;
    Expected<std::string> path = settings_path(platform);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, c.expected);
  }
  testing::FakePlatform none;
  EXPECT_FALSE(settings_path(none));
}

TEST(SettingsCommands, ReadAnswersTheTextOrNullForEveryFailure) {
  TempFolder dir;
  FakeHost host;
  host.platform.env["XDG_CONFIG_HOME"] = dir.path();
  host.call("read_settings");
  EXPECT_TRUE(host.last().value.isNull()) << "no file";

  std::string folder = dir.file("org.brindlet.editor");
  std::filesystem::create_directories(folder);
  writeFileText(folder + "/settings.json", "{\n  \"stringModifiers\": {}\n}");
  host.call("read_settings");
  EXPECT_EQ(host.last().value, Json("{\n  \"stringModifiers\": {}\n}"));

  // The byte 0xFF occurs nowhere in UTF-8, so here the file exists but its content is refused.
  writeFileText(folder + "/settings.json", "\xff not text");
  host.call("read_settings");
  EXPECT_TRUE(host.last().value.isNull()) << "not UTF-8";

  FakeHost homeless;
  homeless.call("read_settings");
  // The kind is checked too, because the null has to arrive as an ordinary value and not as an
  // error answer.
  EXPECT_EQ(homeless.last().kind, Answer::Kind::value);
  EXPECT_TRUE(homeless.last().value.isNull()) << "no folder at all";
}

TEST(SettingsCommands, WriteCreatesTheFoldersAndWritesTheTextUnchanged) {
  TempFolder dir;
  FakeHost host;
  // The temporary folder has no .config yet, so the write has to create two levels of folders.
  host.platform.env["HOME"] = dir.path();
  Json args = Json::object();
  args.set("json", "{\n  \"x\": 1,\n  \"stringModifiers\": {}\n}");
  host.call("write_settings", args);
  EXPECT_TRUE(host.last().value.isNull()) << host.last().text;
  EXPECT_EQ(readFileText(dir.file(".config/org.brindlet.editor/settings.json")),
            "{\n  \"x\": 1,\n  \"stringModifiers\": {}\n}");

  // A file where the folder should be: the system's message.
  FakeHost blocked;
  writeFileText(dir.file("conf"), "");
  blocked.platform.env["XDG_CONFIG_HOME"] = dir.file("conf");
  blocked.call("write_settings", args);
  // 20 is ENOTDIR on Linux, which the system reports when a path leads through a regular file,
  // here conf.
  EXPECT_EQ(blocked.last().text, "Not a directory (os error 20)");

  FakeHost homeless;
  homeless.call("write_settings", args);
  EXPECT_EQ(homeless.last().kind, Answer::Kind::error);
}

}  // namespace
}  // namespace brindlet
