// A platform without a window: records what the host asked of it and lets a
// test answer the dialogs whenever it likes.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "answer.h"
#include "dirty.h"
#include "host_context.h"
#include "platform.h"

namespace brindlet::testing {

class FakePlatform : public Platform {
 public:
  void requestExit(int code) override { exits.push_back(code); }
  std::optional<std::string> setTitle(const std::string& title) override {
    if (titleError) return titleError;
    titles.push_back(title);
    return std::nullopt;
  }
  std::optional<std::string> printPage() override {
    ++printRequests;
    if (fault) fault();
    return printError;
  }
  bool capsLockOn() override { return capsLock; }
  void emitEvent(std::string_view name) override { events.emplace_back(name); }
  std::optional<std::string> environment(const char* name) override {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  int processId() override { return pid; }
  bool processRunning(int id) override { return id == pid || running.contains(id); }
  void showFileDialog(FileDialogRequest request,
                      std::function<void(std::optional<std::string>)> done) override {
    fileDialogs.push_back({std::move(request), std::move(done)});
    if (fault) fault();
  }
  void showMessageDialog(MessageDialogRequest request, std::function<void(bool)> done) override {
    messageDialogs.push_back({std::move(request), std::move(done)});
  }

  std::vector<int> exits;
  std::vector<std::string> titles;
  std::optional<std::string> titleError;
  int printRequests = 0;
  std::optional<std::string> printError;
  // Runs inside printPage, and inside showFileDialog once the dialog is
  // recorded; a test makes it throw.
  std::function<void()> fault;
  bool capsLock = false;
  std::vector<std::string> events;
  std::map<std::string, std::string> env;
  int pid = 4242;
  // The other runs of the program that are still going.
  std::set<int> running;

  struct FileDialog {
    FileDialogRequest request;
    std::function<void(std::optional<std::string>)> done;
  };
  struct MessageDialog {
    MessageDialogRequest request;
    std::function<void(bool)> done;
  };
  std::vector<FileDialog> fileDialogs;
  std::vector<MessageDialog> messageDialogs;
};

// A host with a fake platform, and the answers its calls got.
struct FakeHost {
  FakePlatform platform;
  Dirty dirty;
  HostContext ctx{platform, dirty};
  std::vector<Answer> answers;

  // Dispatches one call; answers false for an unknown name.
  bool call(std::string_view name, const Json& args = Json::object());
  // Dispatches a call given as JSON text for its arguments.
  bool callJson(std::string_view name, std::string_view argsJson);
  const Answer& last() const { return answers.back(); }
};

Json parse(std::string_view text);

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The names of the entries of a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder);
std::string readFileText(const std::string& path);
void writeFileText(const std::string& path, std::string_view text);

}  // namespace brindlet::testing
