// A save never destroys the previous file: the bytes go to a temporary file
// that replaces the target only once it is complete and on disk.
#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "fake_platform.h"
#include "save_aside.h"

namespace brindlet {
namespace {

using testing::namesIn;
using testing::readFileText;
using testing::TempFolder;
using testing::writeFileText;

// The writes of a run with no other run going; a write in place copies the
// old contents to `aside`, or is refused without it.
WriteRun runOf(std::string aside = "") {
  return WriteRun{::getpid(), [](int) { return false; }, std::move(aside)};
}

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(WriteWholeFile, AFailedWriteKeepsThePreviousFileAndLeavesNoTemporary) {
  TempFolder dir;
  writeFileText(dir.file("song.brindlet"), "previous contents");
  // A file-size limit makes the write fail part-way, as a full disk would.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::optional<std::string> error =
      writeWholeFile(dir.file("song.brindlet"), std::string(5000, 'x'), runOf());
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "File too large (os error 27)");
  EXPECT_EQ(readFileText(dir.file("song.brindlet")), "previous contents");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"song.brindlet"});
}

TEST(WriteWholeFile, ReplacesTheFileKeepingItsPermissions) {
  TempFolder dir;
  writeFileText(dir.file("a.txt"), "old");
  ASSERT_EQ(::chmod(dir.file("a.txt").c_str(), 0640), 0);
  EXPECT_EQ(writeWholeFile(dir.file("a.txt"), "new", runOf()), std::nullopt);
  EXPECT_EQ(readFileText(dir.file("a.txt")), "new");
  EXPECT_EQ(modeOf(dir.file("a.txt")), 0640u);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(WriteWholeFile, ANewFileGetsTheUsualPermissions) {
  TempFolder dir;
  mode_t mask = ::umask(022);
  EXPECT_EQ(writeWholeFile(dir.file("new.txt"), "x", runOf()), std::nullopt);
  ::umask(mask);
  EXPECT_EQ(modeOf(dir.file("new.txt")), 0644u);
}

TEST(WriteWholeFile, FollowsASymbolicLinkToItsTarget) {
  TempFolder dir;
  std::filesystem::create_directory(dir.file("real"));
  writeFileText(dir.file("real/doc.brindlet"), "old");
  ASSERT_EQ(::symlink("real/doc.brindlet", dir.file("link.brindlet").c_str()), 0);
  ASSERT_EQ(::symlink("link.brindlet", dir.file("link2.brindlet").c_str()), 0);
  EXPECT_EQ(writeWholeFile(dir.file("link2.brindlet"), "new", runOf()), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.brindlet")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link2.brindlet")));
  EXPECT_EQ(readFileText(dir.file("real/doc.brindlet")), "new");

  // A link whose target does not exist yet creates that target.
  ASSERT_EQ(::symlink("real/later.txt", dir.file("dangling").c_str()), 0);
  EXPECT_EQ(writeWholeFile(dir.file("dangling"), "made", runOf()), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling")));
  EXPECT_EQ(readFileText(dir.file("real/later.txt")), "made");
}

// Permissions do not bind the superuser, so as root the checks run in a child
// process that has given its privileges up.
int permissionChecks(const TempFolder& dir) {
  const WriteRun run = runOf(dir.file("aside"));
  if (::chmod(dir.file("ro").c_str(), 0555) != 0) return 10;
  // Without a data folder to copy the old contents to, no write in place.
  if (writeWholeFile(dir.file("ro/a.txt"), "new", runOf()) !=
      "the folder takes no new file, and there is no data folder to copy the old file to first")
    return 17;
  if (readFileText(dir.file("ro/a.txt")) != "old") return 18;
  if (writeWholeFile(dir.file("ro/a.txt"), "new", run) != std::nullopt) return 11;
  if (readFileText(dir.file("ro/a.txt")) != "new") return 12;
  // The copy aside and its record go once the write is done.
  if (!std::filesystem::is_empty(dir.file("aside"))) return 19;
  // A new file can't be made there at all.
  if (writeWholeFile(dir.file("ro/b.txt"), "x", run) != "Permission denied (os error 13)") return 13;
  // A read-only file in a writable folder is refused, not replaced.
  if (::chmod(dir.file("rw/locked.txt").c_str(), 0444) != 0) return 14;
  if (writeWholeFile(dir.file("rw/locked.txt"), "x", run) != "Permission denied (os error 13)") return 15;
  if (readFileText(dir.file("rw/locked.txt")) != "kept") return 16;
  return 0;
}

TEST(WriteWholeFile, PermissionsDecideAsForAWriteInPlace) {
  TempFolder dir;
  std::filesystem::create_directory(dir.file("ro"));
  std::filesystem::create_directory(dir.file("rw"));
  std::filesystem::create_directory(dir.file("aside"));
  writeFileText(dir.file("ro/a.txt"), "old");
  writeFileText(dir.file("rw/locked.txt"), "kept");
  if (::geteuid() != 0) {
    EXPECT_EQ(permissionChecks(dir), 0);
    return;
  }
  const uid_t nobody = 65534;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const char* name : {"ro", "ro/a.txt", "rw", "rw/locked.txt", "aside"})
    ASSERT_EQ(::chown(dir.file(name).c_str(), nobody, nobody), 0) << name;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(20);
    ::_exit(permissionChecks(dir));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
  EXPECT_EQ(readFileText(dir.file("ro/a.txt")), "new");
}

// Fills the file system that holds `folder` until it has no block left.
bool fillUp(const std::string& folder) {
  int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // A last partial block may still fit.
  while (::write(fd, "f", 1) > 0) {
  }
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

// In a child of its own, with a small tmpfs mounted where only it sees it: a
// folder that takes no new file for a user who may write the file in it. The
// save then has to write the file in place, and the disk is full.
int fullDiskChecks(const std::string& mountPoint, const std::string& aside) {
  const WriteRun run = runOf(aside);
  if (::unshare(CLONE_NEWNS) != 0) return 90;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 90;
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=128k,mode=0755") != 0) return 90;
  const std::string folder = mountPoint + "/locked";
  const std::string file = folder + "/song.brindlet";
  const std::string old =
      "{\n  \"format\": \"brindlet\",\n  \"doc\": \"" + std::string(20000, 'o') + "\"\n}\n";
  const uid_t nobody = 65534;
  if (::mkdir(folder.c_str(), 0755) != 0) return 10;
  writeFileText(file, old);
  if (::chown(file.c_str(), nobody, nobody) != 0 || ::chmod(folder.c_str(), 0555) != 0) return 11;
  if (!fillUp(mountPoint)) return 12;
  if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) return 13;

  // Larger than the old file: refused before the old contents are touched.
  if (writeWholeFile(file, std::string(40000, 'n'), run) != "No space left on device (os error 28)")
    return 20;
  if (readFileText(file) != old) return 21;
  if (!std::filesystem::is_empty(aside)) return 22;
  // Shorter: it fits in the old file's room and replaces it exactly.
  if (writeWholeFile(file, "short", run) != std::nullopt) return 30;
  if (readFileText(file) != "short") return 31;
  // As long again as before: the room the shorter file gave back is free,
  // so the old length fits once more.
  if (writeWholeFile(file, old, run) != std::nullopt) return 40;
  if (readFileText(file) != old) return 41;
  if (!std::filesystem::is_empty(aside)) return 42;
  return 0;
}

TEST(WriteWholeFile, AFullDiskNeverCutsAFileWrittenInPlace) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "mounting a small full tmpfs needs root; the full-disk case is not run";
  TempFolder dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  std::filesystem::create_directory(dir.file("disk"));
  // The data folder is on another disk, which has room.
  std::filesystem::create_directory(dir.file("aside"));
  ASSERT_EQ(::chown(dir.file("aside").c_str(), 65534, 65534), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(fullDiskChecks(dir.file("disk"), dir.file("aside")));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 90)
    GTEST_SKIP() << "no tmpfs could be mounted here; the full-disk case is not run";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
}

// A save written in place, killed as soon as its first new byte is in the
// file: the next run's look at the data folder leaves either the old file or
// the new one, whole.
TEST(WriteWholeFile, AKillInTheMiddleOfAWriteInPlaceLeavesTheOldFileOrTheNew) {
  TempFolder dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir.file("ro"), file = dir.file("ro/big.brindlet"), aside = dir.file("aside");
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(aside);
  const std::string old(32 << 20, 'o'), bytes(48 << 20, 'n');
  writeFileText(file, old);
  const bool root = ::geteuid() == 0;
  const uid_t nobody = 65534;
  if (root) {
    for (const std::string& path : {folder, file, aside}) ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(20);
    ::_exit(writeWholeFile(file, bytes, runOf(aside)) ? 21 : 0);
  }
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int status = 0;
  bool ended = false;
  for (;;) {
    char first = 0;
    if (::pread(fd, &first, 1, 0) == 1 && first == 'n') break;
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
  }
  ::close(fd);
  if (!ended) {
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  if (ended) {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  }

  finishCutOffSaves(WriteRun{::getpid(), [](int) { return false; }, aside});
  const std::string now = readFileText(file);
  EXPECT_TRUE(now == old || now == bytes) << "a file of " << now.size() << " bytes, neither old nor new";
  EXPECT_TRUE(std::filesystem::is_empty(aside));
}

TEST(WriteWholeFile, TemporariesThatEndedRunsLeftGoWithTheNextSaveToTheirFolder) {
  TempFolder dir;
  const std::vector<std::string> left = {
      ".riff.brindlet.77-123456.brindlet-tmp",  // an ended run's
      ".other.txt.78-9.brindlet-tmp",           // another file's, of an ended run
  };
  const std::vector<std::string> kept = {
      ".riff.brindlet.88-5.brindlet-tmp",  // a run that is going
      ".riff.brindlet.77-x.brindlet-tmp",  // not a name of ours
      ".notes.77-1.tmp",
      "riff.77-1.brindlet-tmp",
      "riff.brindlet",
  };
  for (const std::string& name : left) writeFileText(dir.file(name), "cut off");
  for (const std::string& name : kept) writeFileText(dir.file(name), "kept");
  WriteRun run{4242, [](int id) { return id == 88; }, ""};
  EXPECT_EQ(writeWholeFile(dir.file("riff.brindlet"), "saved", run), std::nullopt);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir.path()), expected);
  EXPECT_EQ(readFileText(dir.file("riff.brindlet")), "saved");
}

TEST(WriteWholeFile, ADeviceIsWrittenInPlace) {
  EXPECT_EQ(writeWholeFile("/dev/null", "discarded", runOf()), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(CreateFolders, MakesEveryMissingFolderAndReportsAFileInTheWay) {
  TempFolder dir;
  EXPECT_EQ(createFolders(dir.file("a/b/c")), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b/c")));
  EXPECT_EQ(createFolders(dir.file("a/b/c")), std::nullopt) << "already there";
  writeFileText(dir.file("file"), "");
  EXPECT_EQ(createFolders(dir.file("file/sub")), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace brindlet
