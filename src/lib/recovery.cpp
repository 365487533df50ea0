/*
 * Gives each run of the program its own recovery copy, named after its process id, and lets a new
 * run take over the newest copy left by a run that has ended. startRecovery creates the folder,
 * settles cut-off saves, then keeps, adopts or creates the copy; removeRecoveryCopy deletes it
 * again.
 */
#include "recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "os_error.h"
#include "xdg_folder.h"

namespace brindlet {
namespace {

constexpr std::string_view copyPrefix = "work-";
constexpr std::string_view copyEnding = ".recovery";

std::optional<int> copyIdOf(std::string_view name) {
  if (!name.starts_with(copyPrefix) || !name.ends_with(copyEnding)) return std::nullopt;
  // The prefix and the ending can't overlap, so the length never goes below zero;
  // "work-412.recovery" passes on "412".
  return runIdOf(name.substr(copyPrefix.size(), name.size() - copyPrefix.size() - copyEnding.size()));
}

bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

Expected<std::string> data_folder(Platform& platform) {
  Expected<std::string> folder = xdgFolder(platform, "XDG_DATA_HOME", ".local/share");
  if (!folder) return Failure{"no data folder: " + folder.error()};
  return folder;
}

std::string recoveryCopyPath(const std::string& folder, int run) {
  return folder + "/" + std::string(copyPrefix) + std::to_string(run) + std::string(copyEnding);
}

Expected<RecoveryStart> startRecovery(const WriteRun& run) {
  const std::string& folder = run.asideFolder;
  if (auto error = createFolders(folder)) return Failure{*error};
  RecoveryStart start{recoveryCopyPath(folder, run.id), finishCutOffSaves(run)};
  struct stat st;
  // A copy already under this run's id is kept, so a repeated call adopts nothing more.
  if (::stat(start.copy.c_str(), &st) == 0) return start;

  std::optional<std::string> newest;
  timespec newestAt{};
  for (const std::string& name : folderEntries(folder)) {
    std::optional<int> id = copyIdOf(name);
    // Without a running callback, every other run counts as ended.
    if (!id || *id == run.id || (run.running && run.running(*id))) continue;
    const std::string path = folder + "/" + name;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // An empty copy holds no work, so it is removed rather than adopted.
    if (st.st_size == 0) {
      ::unlink(path.c_str());
    } else if (!newest || later(st.st_mtim, newestAt)) {
      newest = path;
      newestAt = st.st_mtim;
    }
  }
  // Renaming claims the copy under this run's id. If that fails, for instance because another
  // start took it first, an empty copy is made instead.
  if (newest && ::rename(newest->c_str(), start.copy.c_str()) == 0) return start;
  // An empty copy of its own keeps a later start of this run's page (after
  // its process ended) from taking over another run's work.
  int fd = ::open(start.copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // EEXIST means that a copy of this name is already there, which serves as well.
  if (fd < 0 && errno != EEXIST) return Failure{osErrorText(errno)};
  if (fd >= 0) ::close(fd);
  return start;
}

WriteRun writeRunOf(Platform& platform) {
  Expected<std::string> folder = data_folder(platform);
  // The callback holds a reference to the platform, which must outlive the WriteRun.
  return WriteRun{platform.processId(), [&platform](int id) { return platform.processRunning(id); },
                  folder ? *folder : std::string()};
}

void removeRecoveryCopy(Platform& platform) {
  // The result of unlink is ignored, so a copy that doesn't exist is no error.
  if (Expected<std::string> folder = data_folder(platform))
    ::unlink(recoveryCopyPath(*folder, platform.processId()).c_str());
}

}  // namespace brindlet
