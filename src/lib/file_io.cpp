#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <random>

#include "app_config.h"
#include "os_error.h"
#include "save_aside.h"

namespace brindlet {
namespace {

constexpr const char* nulInPath = "the path contains a NUL character";
constexpr const char* notRegular = "not a regular file";
constexpr const char* shortWrite = "failed to write whole buffer";

// Closes a descriptor once, remembering whether the close itself failed.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Answers the errno of a failed close, or 0.
  int close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

std::optional<std::string> writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return osErrorText(errno);
    }
    if (n == 0) return std::string(shortWrite);
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// Flushes and closes; a failure of either is the write's failure.
std::optional<std::string> finish(Fd& fd) {
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
    int e = errno;
    fd.close();
    return osErrorText(e);
  }
  if (int e = fd.close()) return osErrorText(e);
  return std::nullopt;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the path that is finally written; the
// last target need not exist yet.
Expected<std::string> followLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return Failure{osErrorText(errno)};
    target.resize(static_cast<std::size_t>(n));
    if (!target.empty() && target[0] != '/') target = folderOf(path) + "/" + target;
    path = std::move(target);
  }
  return Failure{osErrorText(ELOOP)};
}

// A device or FIFO takes the bytes as they come; there is nothing to keep.
std::optional<std::string> writeToDevice(const std::string& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return osErrorText(errno);
  if (auto error = writeAll(fd.get(), bytes)) return error;
  return finish(fd);
}

// A file written in place whose old contents can't be copied aside first
// would be lost to a crash in the middle of the write.
constexpr const char* noAside =
    "the folder takes no new file, and there is no data folder to copy the old file to first";

// Overwrites an existing regular file where it lies, for a folder that takes
// no new file. The old contents go aside first, with a record of the write,
// so that the next run can bring them back should this one end in the middle
// of it. A write that fails puts the old contents back at once.
std::optional<std::string> overwriteInPlace(const std::string& path, std::string_view bytes,
                                            const WriteRun& run) {
  if (run.asideFolder.empty()) return std::string(noAside);
  Expected<std::string> old = readWholeFile(path);
  if (!old) return old.error();
  if (auto error = keepAside(run, path, *old, bytes)) return error;
  std::optional<std::string> error = writeOver(path, bytes);
  // A failure left the old contents whole (no room), or cut them (a write
  // error): either way they are written back, and once they are, the copy
  // aside has served.
  if (!error || !writeOver(path, *old)) dropAside(run);
  return error;
}

// Temporary files are named ".<target>.<run id>-<random>" with this ending,
// so that the next save to their folder knows those of a run that ended.
std::string temporaryEnding() { return "." + std::string(config::packageName) + "-tmp"; }

// Removes the temporary files that runs which are no longer going left in a
// folder: saves cut off by a crash. This run writes one file at a time, so
// one of its own id is a leftover too (of an ended run with the same id).
void removeEndedTemporaries(const std::string& folder, const WriteRun& run) {
  const std::string ending = temporaryEnding();
  for (const std::string& name : folderEntries(folder)) {
    if (name.size() <= ending.size() + 1 || name[0] != '.' || !name.ends_with(ending)) continue;
    std::string_view stem(name.data(), name.size() - ending.size());
    std::size_t dot = stem.rfind('.');
    std::size_t dash = stem.rfind('-');
    if (dot == std::string_view::npos || dash == std::string_view::npos || dash < dot) continue;
    std::optional<int> id = runIdOf(stem.substr(dot + 1, dash - dot - 1));
    if (!id || !runIdOf(stem.substr(dash + 1))) continue;
    if (*id == run.id || !run.running || !run.running(*id)) ::unlink((folder + "/" + name).c_str());
  }
}

// Creates a new, unused temporary file beside the target. Mode 0666 lets the
// umask decide, as for any new file.
int createTemporary(const std::string& folder, const std::string& base, int runId, std::string& name) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/." + base + "." + std::to_string(runId) + "-" + std::to_string(random() % 1000000000) +
           temporaryEnding();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::optional<std::string> checkPath(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::string(nulInPath);
  if (path.empty()) return osErrorText(ENOENT);
  return std::nullopt;
}

Expected<std::string> readWholeFile(const std::string& path, const ReadLimit& limit) {
  if (auto error = checkPath(path)) return Failure{*error};
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return Failure{osErrorText(errno)};
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return Failure{osErrorText(errno)};
  if (S_ISDIR(st.st_mode)) return Failure{osErrorText(EISDIR)};
  if (!S_ISREG(st.st_mode)) return Failure{notRegular};
  // Refused before anything is allocated: a file of this size (or a sparse
  // one claiming terabytes) would exhaust memory and end the program.
  if (static_cast<std::uint64_t>(st.st_size) > limit.bytes) return Failure{limit.refusal};
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure{osErrorText(errno)};
    }
    if (n == 0) break;
    // A file that grows while it is read, or one whose size the system does
    // not know in advance, meets the same limit.
    if (bytes.size() + static_cast<std::size_t>(n) > limit.bytes) return Failure{limit.refusal};
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::optional<std::string> writeOver(const std::string& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return osErrorText(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return osErrorText(errno);
  if (!S_ISREG(st.st_mode)) return std::string(notRegular);
  if (!bytes.empty()) {
    // Where the file system can't reserve, the C library writes the missing
    // blocks itself, leaving bytes that hold data as they are; what such a
    // failed reservation added past the old end is cut off again.
    if (int e = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(bytes.size()))) {
      if (::ftruncate(fd.get(), st.st_size) != 0) {
        // The old contents are whole either way.
      }
      return osErrorText(e);
    }
  }
  if (auto error = writeAll(fd.get(), bytes)) return error;
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return osErrorText(errno);
  return finish(fd);
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::optional<int> runIdOf(std::string_view digits) {
  int id = 0;
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::from_chars(digits.data(), digits.data() + digits.size(), id);
  return id;
}

std::optional<std::string> writeWholeFile(const std::string& path, std::string_view bytes,
                                          const WriteRun& run) {
  if (auto error = checkPath(path)) return error;
  Expected<std::string> target = followLinks(path);
  if (!target) return target.error();

  struct stat st;
  bool exists = ::stat(target->c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return osErrorText(EISDIR);
  // A device or FIFO can't be replaced by a rename; it is written as it is.
  if (exists && !S_ISREG(st.st_mode)) return writeToDevice(*target, bytes);
  // A file the user may not write stays as it is, though a rename could replace it.
  if (exists && ::access(target->c_str(), W_OK) != 0) return osErrorText(errno);

  std::string folder = folderOf(*target);
  std::string temporary;
  Fd fd(createTemporary(folder, baseOf(*target), run.id, temporary));
  if (!fd.valid()) {
    int e = errno;
    // A folder that takes no new file may still hold a writable file.
    if (exists && (e == EACCES || e == EPERM || e == EROFS)) return overwriteInPlace(*target, bytes, run);
    return osErrorText(e);
  }
  auto fail = [&](std::string error) {
    ::unlink(temporary.c_str());
    return std::optional<std::string>(std::move(error));
  };
  if (exists && ::fchmod(fd.get(), st.st_mode & 07777) != 0) {
    int e = errno;
    fd.close();
    return fail(osErrorText(e));
  }
  if (auto error = writeAll(fd.get(), bytes)) {
    fd.close();
    return fail(*error);
  }
  if (auto error = finish(fd)) return fail(*error);
  if (::rename(temporary.c_str(), target->c_str()) != 0) return fail(osErrorText(errno));
  // Makes the rename itself durable; the new contents are already safe.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  removeEndedTemporaries(folder, run);
  return std::nullopt;
}

std::optional<std::string> createFolders(const std::string& path) {
  if (auto error = checkPath(path)) return error;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    std::string part = path.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return osErrorText(errno);
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return osErrorText(errno);
  if (!S_ISDIR(st.st_mode)) return osErrorText(ENOTDIR);
  return std::nullopt;
}

}  // namespace brindlet
