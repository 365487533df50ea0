#include "save_aside.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "json/json.h"

namespace brindlet {
namespace {

constexpr std::string_view recordPrefix = "save-";
constexpr std::string_view recordEnding = ".json";
constexpr std::string_view copyEnding = ".old";

std::string asidePath(const std::string& folder, int id, std::string_view ending) {
  return folder + "/" + std::string(recordPrefix) + std::to_string(id) + std::string(ending);
}

// The run id of a record's or a copy's file name, or nothing for any other name.
std::optional<int> asideIdOf(std::string_view name, std::string_view ending) {
  if (!name.starts_with(recordPrefix) || !name.ends_with(ending)) return std::nullopt;
  return runIdOf(name.substr(recordPrefix.size(), name.size() - recordPrefix.size() - ending.size()));
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A run's files aside are written as any file in the data folder is, and
// never in place themselves.
WriteRun plainWrites(const WriteRun& run) { return WriteRun{run.id, run.running, ""}; }

struct Record {
  std::string path;
  double size = -1;
  double oldSize = -1;
  std::string hash;
};

std::optional<Record> readRecord(const std::string& file) {
  Expected<std::string> text = readWholeFile(file);
  Json json;
  if (!text || !parseJson(*text, json) || !json.isObject()) return std::nullopt;
  const Json* path = json.find("path");
  const Json* size = json.find("size");
  const Json* oldSize = json.find("oldSize");
  const Json* hash = json.find("hash");
  if (!path || !path->isString() || !size || !size->isNumber() || !oldSize || !oldSize->isNumber() || !hash ||
      !hash->isString())
    return std::nullopt;
  return Record{path->asString(), size->asNumber(), oldSize->asNumber(), hash->asString()};
}

// "riff.brindlet" gives "riff (before a cut-off save).brindlet", numbered
// when that name is taken.
std::string keptName(const std::string& folder, const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::size_t dot = base.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = base.size();
  const std::string stem = base.substr(0, dot), ending = base.substr(dot);
  for (int n = 1;; ++n) {
    std::string name = folder + "/" + stem + " (before a cut-off save" +
                       (n > 1 ? " " + std::to_string(n) : "") + ")" + ending;
    if (!exists(name)) return name;
  }
}

// Keeps the copy of a save that can't be undone in a file of its own.
std::string keepCopy(const std::string& folder, const std::string& copy, const std::string& target) {
  std::string kept = keptName(folder, target);
  return ::rename(copy.c_str(), kept.c_str()) == 0 ? kept : std::string();
}

// Nothing when the write was done after all, and only its record was left.
std::optional<CutOffSave> finish(const WriteRun& run, const Record& record, const std::string& copy) {
  CutOffSave save{record.path, false, ""};
  Expected<std::string> now = readWholeFile(record.path);
  if (now && static_cast<double>(now->size()) == record.size && contentHash(*now) == record.hash) {
    ::unlink(copy.c_str());
    return std::nullopt;
  }
  Expected<std::string> old = readWholeFile(copy);
  if (!old || static_cast<double>(old->size()) != record.oldSize) return save;
  // A cut-off write leaves the old length (its room could not be reserved),
  // the longer of the two (the write was under way) or the new one (it was
  // cut to length, but not all of it was on disk); any other length means
  // the file was changed since, and is not written over.
  const double length = now ? static_cast<double>(now->size()) : -1;
  const bool cutOff =
      length == record.oldSize || length == record.size || length == std::max(record.size, record.oldSize);
  if (cutOff && !writeOver(record.path, *old)) {
    save.restored = true;
    ::unlink(copy.c_str());
  } else {
    save.kept = keepCopy(run.asideFolder, copy, record.path);
  }
  return save;
}

bool ended(const WriteRun& run, int id) { return id != run.id && !(run.running && run.running(id)); }

}  // namespace

std::string contentHash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = digits[hash & 15];
  return out;
}

std::optional<std::string> keepAside(const WriteRun& run, const std::string& target, std::string_view old,
                                     std::string_view bytes) {
  const std::string prefix = "the old file could not be copied aside first: ";
  if (auto error = createFolders(run.asideFolder)) return prefix + *error;
  const std::string record = asidePath(run.asideFolder, run.id, recordEnding);
  const std::string copy = asidePath(run.asideFolder, run.id, copyEnding);
  // The copy of a save whose write could not be undone is all that is left
  // of that file's old contents.
  if (exists(record)) return std::string("an earlier save that was cut off has not been undone yet");
  if (auto error = writeWholeFile(copy, old, plainWrites(run))) return prefix + *error;
  Json json = Json::object();
  json.set("path", target);
  json.set("size", bytes.size());
  json.set("oldSize", old.size());
  json.set("hash", contentHash(bytes));
  if (auto error = writeWholeFile(record, writeJson(json, 2), plainWrites(run))) {
    ::unlink(copy.c_str());
    return prefix + *error;
  }
  return std::nullopt;
}

void dropAside(const WriteRun& run) {
  ::unlink(asidePath(run.asideFolder, run.id, recordEnding).c_str());
  ::unlink(asidePath(run.asideFolder, run.id, copyEnding).c_str());
}

std::vector<CutOffSave> finishCutOffSaves(const WriteRun& run) {
  std::vector<CutOffSave> saves;
  if (run.asideFolder.empty()) return saves;
  std::vector<std::string> names = folderEntries(run.asideFolder);
  for (const std::string& name : names) {
    std::optional<int> id = asideIdOf(name, recordEnding);
    if (!id || !ended(run, *id)) continue;
    const std::string record = run.asideFolder + "/" + name;
    const std::string copy = asidePath(run.asideFolder, *id, copyEnding);
    if (std::optional<Record> read = readRecord(record)) {
      if (std::optional<CutOffSave> save = finish(run, *read, copy)) saves.push_back(std::move(*save));
    } else if (exists(copy)) {
      saves.push_back(CutOffSave{"", false, keepCopy(run.asideFolder, copy, "file")});
    }
    ::unlink(record.c_str());
  }
  for (const std::string& name : folderEntries(run.asideFolder)) {
    std::optional<int> id = asideIdOf(name, copyEnding);
    if (id && ended(run, *id) && !exists(asidePath(run.asideFolder, *id, recordEnding)))
      ::unlink((run.asideFolder + "/" + name).c_str());
  }
  return saves;
}

}  // namespace brindlet
