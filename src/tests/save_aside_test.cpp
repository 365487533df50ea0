// A save written in place that a crash cut off at any byte: the next run
// finds the record the save left in the data folder and brings the old
// contents back, or leaves a file that holds all the save wrote as it is.
#include "save_aside.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "fake_platform.h"

namespace brindlet {
namespace {

using testing::namesIn;
using testing::readFileText;
using testing::TempFolder;
using testing::writeFileText;

// 334 bytes long, between the 35 and the 934 bytes of the two new texts below, so a save is tried
// that shrinks the file and one that grows it.
const std::string oldText = "{\"format\": \"brindlet\", \"doc\": \"" + std::string(300, 'o') + "\"}\n";

// What a cut-off write in place left in the file, given the old and the new
// contents. A file that holds all the new contents stays as it is; any
// other gets the old ones back.
struct CutCase {
  const char* what;
  // Gives the bytes found in the file after the cut. A plain function pointer is enough because
  // the lambdas in the table capture nothing.
  std::string (*left)(const std::string& old, const std::string& bytes);
};

// The cases follow the steps of a write in place: reserve room up to the longer of the two
// lengths, write the new bytes from the start, then cut the file to the new length.
const CutCase cutCases[] = {
    {"cut before its first byte", [](const std::string& old, const std::string&) { return old; }},
    {"cut once the room was reserved",
     [](const std::string& old, const std::string& bytes) {
       // From 334 to 934 bytes this adds 600 NULs; for the shorter text it adds none and the old
       // contents are unchanged.
       return old + std::string(std::max(old.size(), bytes.size()) - old.size(), '\0');
     }},
    {"cut in the middle",
     [](const std::string& old, const std::string& bytes) {
       std::string left = old + std::string(std::max(old.size(), bytes.size()) - old.size(), '\0');
       // For the shorter text 35 / 2 gives 17 bytes, which both texts share, so the file still
       // equals the old one. For the longer text 467 new bytes stand before the reserved NULs.
       return left.replace(0, bytes.size() / 2, bytes.substr(0, bytes.size() / 2));
     }},
    {"cut one byte before its end",
     [](const std::string& old, const std::string& bytes) {
       std::string left = old + std::string(std::max(old.size(), bytes.size()) - old.size(), '\0');
       return left.replace(0, bytes.size() - 1, bytes.substr(0, bytes.size() - 1));
     }},
    {"written whole, not yet cut to length",
     [](const std::string& old, const std::string& bytes) {
       std::string left = old + std::string(std::max(old.size(), bytes.size()) - old.size(), '\0');
       // With the shorter text 299 old bytes still follow the 35 new ones, so the save is undone.
       // With the longer text nothing is left to cut off, and the file already equals the new
       // contents.
       return left.replace(0, bytes.size(), bytes);
     }},
    {"cut to length, its last block lost",
     [](const std::string&, const std::string& bytes) {
       // The length is right and only the last byte is wrong, so comparing lengths cannot tell
       // this from a finished save.
       return bytes.substr(0, bytes.size() - 1) + std::string(1, '\0');
     }},
    {"done, only the record left", [](const std::string&, const std::string& bytes) { return bytes; }},
};

TEST(SaveAside, ASaveCutOffAtAnyByteGetsItsOldContentsBack) {
  const std::string shorter = "{\"format\": \"brindlet\", \"doc\": \"n\"}\n";
  const std::string longer = "{\"format\": \"brindlet\", \"doc\": \"" + std::string(900, 'n') + "\"}\n";
  for (const std::string& bytes : {shorter, longer}) {
    for (const CutCase& c : cutCases) {
      SCOPED_TRACE(std::string(c.what) + (bytes.size() < oldText.size() ? ", shorter" : ", longer"));
      TempFolder dir;
      const std::string target = dir.file("riff.brindlet");
      const std::string aside = dir.file("data");
      writeFileText(target, oldText);
      const WriteRun ended{77, [](int) { return false; }, aside};
      ASSERT_EQ(keepAside(ended, target, oldText, bytes), std::nullopt);
      // The record and the copy of the old contents are both named after the run that saves.
      EXPECT_EQ(namesIn(aside), (std::vector<std::string>{"save-77.json", "save-77.old"}));
      const std::string left = c.left(oldText, bytes);
      writeFileText(target, left);

      const WriteRun next{4242, [](int) { return false; }, aside};
      std::vector<CutOffSave> saves = finishCutOffSaves(next);
      // Worked out from the bytes and not listed per case, since one cut can be a finished save
      // for the longer text and an unfinished one for the shorter.
      const bool done = left == bytes;
      EXPECT_EQ(readFileText(target), done ? bytes : oldText);
      // A finished save is not reported. One cut off before its first byte is, as restored,
      // although its file never changed.
      ASSERT_EQ(saves.size(), done ? 0u : 1u);
      if (!done) {
        EXPECT_EQ(saves[0].path, target);
        EXPECT_TRUE(saves[0].restored);
        EXPECT_EQ(saves[0].kept, "");
      }
      EXPECT_EQ(namesIn(aside), std::vector<std::string>{}) << "nothing is left aside";
    }
  }
}

TEST(SaveAside, AFileChangedSinceKeepsItsOldContentsInAFileOfTheirOwn) {
  TempFolder dir;
  const std::string aside = dir.file("data");
  const WriteRun ended{77, [](int) { return false; }, aside};
  writeFileText(dir.file("riff.brindlet"), oldText);
  writeFileText(dir.file("gone.brindlet"), oldText);
  ASSERT_EQ(keepAside(ended, dir.file("riff.brindlet"), oldText, "new"), std::nullopt);
  // Something else of another length is there now: it is not written over.
  writeFileText(dir.file("riff.brindlet"), "written by hand later");
  const WriteRun next{4242, [](int) { return false; }, aside};
  std::vector<CutOffSave> saves = finishCutOffSaves(next);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_FALSE(saves[0].restored);
  // The old contents go into the data folder, not beside the target, with the note put before the
  // extension.
  EXPECT_EQ(saves[0].kept, aside + "/riff (before a cut-off save).brindlet");
  EXPECT_EQ(readFileText(saves[0].kept), oldText);
  EXPECT_EQ(readFileText(dir.file("riff.brindlet")), "written by hand later");

  // A second one of the same name is numbered; a file that is gone keeps its
  // old contents too.
  const WriteRun again{78, [](int) { return false; }, aside};
  writeFileText(dir.file("riff.brindlet"), oldText);
  ASSERT_EQ(keepAside(again, dir.file("riff.brindlet"), oldText, "new"), std::nullopt);
  // One byte is neither the old length of 334 nor the new length of 3, so this too is taken for a
  // later change.
  writeFileText(dir.file("riff.brindlet"), "x");
  std::filesystem::remove(dir.file("gone.brindlet"));
  const WriteRun lost{79, [](int) { return false; }, aside};
  // The target is already gone here: keepAside works from the old contents it is handed.
  ASSERT_EQ(keepAside(lost, dir.file("gone.brindlet"), oldText, "new"), std::nullopt);
  saves = finishCutOffSaves(next);
  ASSERT_EQ(saves.size(), 2u);
  // Sorted by path so that the checks below do not depend on the order in which the records are
  // found.
  std::sort(saves.begin(), saves.end(), [](auto& a, auto& b) { return a.path < b.path; });
  EXPECT_EQ(saves[0].kept, aside + "/gone (before a cut-off save).brindlet");
  EXPECT_EQ(saves[1].kept, aside + "/riff (before a cut-off save 2).brindlet");
  EXPECT_EQ(namesIn(aside), (std::vector<std::string>{"gone (before a cut-off save).brindlet",
                                                      "riff (before a cut-off save 2).brindlet",
                                                      "riff (before a cut-off save).brindlet"}));
}

TEST(SaveAside, TheSavesOfRunsThatAreGoingAreLeftAlone) {
  TempFolder dir;
  const std::string aside = dir.file("data");
  writeFileText(dir.file("a.brindlet"), oldText);
  const WriteRun going{88, [](int) { return false; }, aside};
  ASSERT_EQ(keepAside(going, dir.file("a.brindlet"), oldText, "new"), std::nullopt);
  // This looks just like a cut-off save, 3 new bytes over the old text at its old length, so only
  // the check that run 88 is going keeps it from being undone.
  writeFileText(dir.file("a.brindlet"), "new" + oldText.substr(3));
  // A copy without a record: the save had not begun, or was done.
  writeFileText(aside + "/save-90.old", "orphan");
  writeFileText(aside + "/save-91.old", "orphan of a run that is going");
  // Runs 88 and 91 count as going and 90 as ended, so of the two copies without a record only
  // save-90.old is removed, and it is not reported as a save.
  const WriteRun next{4242, [](int id) { return id == 88 || id == 91; }, aside};
  EXPECT_TRUE(finishCutOffSaves(next).empty());
  EXPECT_EQ(namesIn(aside), (std::vector<std::string>{"save-88.json", "save-88.old", "save-91.old"}));
  EXPECT_EQ(readFileText(dir.file("a.brindlet")), "new" + oldText.substr(3));
}

TEST(SaveAside, ASaveThatCouldNotBeUndoneBlocksTheNextWriteInPlaceOfItsRun) {
  TempFolder dir;
  const std::string aside = dir.file("data");
  const WriteRun run{77, [](int) { return false; }, aside};
  ASSERT_EQ(keepAside(run, dir.file("a.brindlet"), "old a", "new a"), std::nullopt);
  // One run has one pair of names for its record and copy, so a second save would overwrite the
  // only old contents of a.brindlet. It is refused until dropAside clears the pair.
  EXPECT_EQ(keepAside(run, dir.file("b.brindlet"), "old b", "new b"),
            "an earlier save that was cut off has not been undone yet");
  EXPECT_EQ(readFileText(aside + "/save-77.old"), "old a");
  dropAside(run);
  EXPECT_EQ(namesIn(aside), std::vector<std::string>{});
}

TEST(SaveAside, AWriteInPlaceWithNowhereToCopyTheOldFileIsRefused) {
  TempFolder dir;
  writeFileText(dir.file("blocked"), "a file where the data folder should be");
  // The parent of this folder is a regular file, so the folder cannot be made and the system
  // answers ENOTDIR, which is 20 on Linux.
  const WriteRun run{77, [](int) { return false; }, dir.file("blocked/data")};
  EXPECT_EQ(keepAside(run, dir.file("a.brindlet"), "old", "new"),
            "the old file could not be copied aside first: Not a directory (os error 20)");
}

TEST(SaveAside, TheHashIsFnv1a) {
  // With no input the 64-bit hash is its starting value, written as 16 hex digits.
  EXPECT_EQ(contentHash(""), "cbf29ce484222325");
  EXPECT_EQ(contentHash("a"), "af63dc4c8601ec8c");
  // Each byte is mixed in before the next multiplication, so the order of the bytes counts.
  EXPECT_NE(contentHash("ab"), contentHash("ba"));
}

}  // namespace
}  // namespace brindlet
