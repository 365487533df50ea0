// Everything the host needs from the operating system and the web view, behind
// one interface: the GTK/WebKitGTK build implements it in gtk/, the tests with
// a fake. Command bodies and guards never call a toolkit directly.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlet {

// An open-file or save-file dialog. It has no owner window, so the main
// window stays usable while it is open.
struct FileDialogRequest {
  enum class Mode { open, save };
  Mode mode = Mode::open;
  // The one file-type filter: its name and its extensions (without the dot).
  std::string filterName;
  std::vector<std::string> extensions;
  // The proposed file name of a save dialog; empty for none.
  std::string suggestedName;
  // The dialog's title, as the desktop titles its own dialogs of the kind.
  std::string title;
};

// A question with a confirming and a cancelling button and a warning icon.
struct MessageDialogRequest {
  std::string title;
  std::string message;
  std::string confirmLabel;
  std::string cancelLabel;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Ends the event loop; the process then exits with `code`. Exits requested
  // with a code are never intercepted by the close guards.
  virtual void requestExit(int code) = 0;
  // Sets the calling window's title bar text; answers an error text when the
  // window can't take it.
  virtual std::optional<std::string> setTitle(const std::string& title) = 0;
  // Hands the page's own print function to the web view; answers at once,
  // before any print window closes, or with an error text.
  virtual std::optional<std::string> printPage() = 0;
  // The Caps Lock toggle state (not whether the key is held).
  virtual bool capsLockOn() = 0;
  // Sends a host event with a null payload to the page's listeners.
  virtual void emitEvent(std::string_view name) = 0;
  // The value of an environment variable, or nothing when it is unset.
  virtual std::optional<std::string> environment(const char* name) = 0;
  // The id of this run of the program (its process id), which names the
  // files it keeps for recovery and its temporary files.
  virtual int processId() = 0;
  // Whether the run with this id is still going: another process of this
  // program. A run that ended (it crashed, was killed, or the machine went
  // down) left its files for the next one.
  virtual bool processRunning(int id) = 0;

  // Shows a dialog and returns at once; `done` is called exactly once, later,
  // from the event loop, with the chosen path (nothing when cancelled).
  virtual void showFileDialog(FileDialogRequest request,
                              std::function<void(std::optional<std::string>)> done) = 0;
  // As above; `done` receives true only when the confirming button was chosen.
  virtual void showMessageDialog(MessageDialogRequest request, std::function<void(bool)> done) = 0;
};

}  // namespace brindlet
