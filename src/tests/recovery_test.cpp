// The data folder, the recovery copy each run keeps there, and the
// recovery_files command that readies it at the page's start.
#include "recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "fake_platform.h"

namespace brindlet {
namespace {

using testing::FakeHost;
using testing::FakePlatform;
using testing::namesIn;
using testing::readFileText;
using testing::TempFolder;
using testing::writeFileText;

// A file's modification time, set `seconds` after the epoch.
void touch(const std::string& path, long seconds) {
  // Access and modification time get the same value, so which copy is newest depends on the
  // numbers given and not on how fast the test wrote the files.
  struct utimbuf times {
    seconds, seconds
  };
  // A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

TEST(Recovery, TheDataFolderFollowsTheXdgRules) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  // A relative XDG_DATA_HOME counts as not set and HOME is used instead. The slash that ends
  // /data/ is not doubled. An empty folder in the table stands for the error.
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/data/"}, {"HOME", "/home/u"}}, "/data/org.brindlet.editor"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/share/org.brindlet.editor"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/org.brindlet.editor"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.env = c.env;
    Expected<std::string> folder = data_folder(platform);
    if (c.folder.empty()) {
      ASSERT_FALSE(folder);
      EXPECT_EQ(folder.error(), "no data folder: neither XDG_DATA_HOME nor HOME is set");
    } else {
      ASSERT_TRUE(folder) << folder.error();
      EXPECT_EQ(*folder, c.folder);
    }
  }
}

TEST(Recovery, ARunTakesOverTheNewestWorkThatAnEndedRunLeft) {
  TempFolder dir;
  const std::string data = dir.file("data");
  std::filesystem::create_directory(data);
  writeFileText(data + "/work-77.recovery", "older work");
  writeFileText(data + "/work-78.recovery", "newer work");
  writeFileText(data + "/work-79.recovery", "");
  writeFileText(data + "/work-88.recovery", "the work of a run that is going");
  writeFileText(data + "/notes.txt", "not ours");
  touch(data + "/work-77.recovery", 1000);
  touch(data + "/work-78.recovery", 2000);
  // By time this copy is the newest, but its run is still going, so the choice must fall on
  // work-78.
  touch(data + "/work-88.recovery", 3000);
  const WriteRun run{4242, [](int id) { return id == 88; }, data};

  Expected<RecoveryStart> start = startRecovery(run);
  ASSERT_TRUE(start) << start.error();
  EXPECT_EQ(start->copy, data + "/work-4242.recovery");
  EXPECT_EQ(readFileText(start->copy), "newer work");
  // work-78 is gone because its text moved into the run's own copy, and the empty work-79 is
  // cleared away. work-77 holds work that was not taken over, so it stays.
  EXPECT_EQ(namesIn(data), (std::vector<std::string>{"notes.txt", "work-4242.recovery", "work-77.recovery",
                                                     "work-88.recovery"}));

  // Asked again (the page was loaded again), the run keeps its own copy and
  // takes over nothing more.
  writeFileText(start->copy, "");
  // The copy was emptied just before, so a second takeover would show: it would hold the older
  // work of run 77.
  start = startRecovery(run);
  ASSERT_TRUE(start);
  EXPECT_EQ(readFileText(start->copy), "");
  EXPECT_TRUE(std::filesystem::exists(data + "/work-77.recovery"));
}

TEST(Recovery, ARunWithNothingToTakeOverMakesAnEmptyCopyOfItsOwnInANewDataFolder) {
  TempFolder dir;
  // Two levels deep, so the parent folder has to be made as well.
  const std::string data = dir.file("share/org.brindlet.editor");
  const WriteRun run{4242, [](int) { return false; }, data};
  Expected<RecoveryStart> start = startRecovery(run);
  ASSERT_TRUE(start) << start.error();
  EXPECT_EQ(readFileText(start->copy), "");
  struct stat st;
  ASSERT_EQ(::stat(start->copy.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "only the user reads the work";
  // An ended run's copy that appears later is not taken over by this run.
  writeFileText(data + "/work-77.recovery", "later");
  // The run's own copy exists by now, even though it is empty, and that alone rules out a
  // takeover.
  start = startRecovery(run);
  EXPECT_EQ(readFileText(start->copy), "");
}

TEST(Recovery, TheCommandAnswersTheCopyAndTheCutOffSaves) {
  TempFolder dir;
  FakeHost host;
  host.platform.env["XDG_DATA_HOME"] = dir.file("data");
  const std::string data = dir.file("data/org.brindlet.editor");
  writeFileText(dir.file("riff.brindlet"), "old contents");
  // Run 77 leaves its record in the folder that the host works out from XDG_DATA_HOME, so the
  // command comes upon it as the save of an ended run.
  ASSERT_EQ(
      keepAside(WriteRun{77, nullptr, data}, dir.file("riff.brindlet"), "old contents", "new contents!"),
      std::nullopt);
  // These are 12 of the 13 new bytes: without the last one the save does not count as whole, and
  // the old contents come back.
  writeFileText(dir.file("riff.brindlet"), "new contents");

  ASSERT_TRUE(host.call("recovery_files"));
  ASSERT_EQ(host.last().kind, Answer::Kind::value) << host.last().text;
  // Both sides go through writeJson, so spacing in the expected text does not matter. kept is null
  // because the old contents went back into the file itself and needed no file of their own.
  EXPECT_EQ(writeJson(host.last().value, 0),
            writeJson(testing::parse(R"({"copy":")" + data + R"(/work-4242.recovery","saves":[{"path":")" +
                                     dir.file("riff.brindlet") + R"(","restored":true,"kept":null}]})"),
                      0));
  EXPECT_EQ(readFileText(dir.file("riff.brindlet")), "old contents");

  FakeHost homeless;
  ASSERT_TRUE(homeless.call("recovery_files"));
  EXPECT_EQ(homeless.last().kind, Answer::Kind::error);
  EXPECT_EQ(homeless.last().text, "no data folder: neither XDG_DATA_HOME nor HOME is set");
}

TEST(Recovery, TheCopyGoesWhenTheRunEndsWithNothingUnsaved) {
  TempFolder dir;
  FakePlatform platform;
  platform.env["XDG_DATA_HOME"] = dir.path();
  Expected<RecoveryStart> start = startRecovery(writeRunOf(platform));
  ASSERT_TRUE(start);
  // Only the platform is passed, so the removal has to arrive at the same folder and run number as
  // writeRunOf did above.
  removeRecoveryCopy(platform);
  EXPECT_FALSE(std::filesystem::exists(start->copy));
}

}  // namespace
}  // namespace brindlet
