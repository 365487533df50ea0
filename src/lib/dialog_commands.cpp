// pick_open, pick_save, pick_audio and confirm_discard: each shows its native
// dialog and answers from the dialog's response, so the UI thread keeps
// serving other calls while the user decides.
#include <memory>
#include <string_view>

#include "command_bodies.h"
#include "host_args.h"

namespace brindlet {
namespace {

// The titles the desktop gives its own file dialogs; without one the toolkit
// shows the program's name. Saving anything but a document is an export.
constexpr const char* openTitle = "Open File";
constexpr const char* saveTitle = "Save File";
constexpr const char* exportTitle = "Export File";
constexpr std::string_view documentExtension = "brindlet";

void answerPath(HostContext& ctx, FileDialogRequest request, Reply& reply) {
  ctx.platform.showFileDialog(std::move(request),
                              [reply = std::move(reply)](std::optional<std::string> path) {
                                reply(path ? Answer::of(std::move(*path)) : Answer::of(nullptr));
                              });
}

}  // namespace

void cmdPickOpen(HostContext& ctx, const Json&, Reply& reply) {
  answerPath(ctx, {FileDialogRequest::Mode::open, "Brindlet", {"brindlet"}, "", openTitle}, reply);
}

void cmdPickSave(HostContext& ctx, const Json& json, Reply& reply) {
  HostArgs args("pick_save", json);
  Expected<std::string> suggested = args.text("suggested");
  if (!suggested) return reply(Answer::error(suggested.error()));
  Expected<std::string> kind = args.text("kind");
  if (!kind) return reply(Answer::error(kind.error()));
  Expected<std::string> extension = args.text("extension");
  if (!extension) return reply(Answer::error(extension.error()));
  const char* title = *extension == documentExtension ? saveTitle : exportTitle;
  answerPath(ctx, {FileDialogRequest::Mode::save, *kind, {*extension}, *suggested, title}, reply);
}

void cmdPickAudio(HostContext& ctx, const Json&, Reply& reply) {
  answerPath(ctx,
             {FileDialogRequest::Mode::open,
              "Audio",
              {"mp3", "m4a", "aac", "wav", "aif", "aiff", "flac", "caf", "mp4"},
              "",
              openTitle},
             reply);
}

void cmdConfirmDiscard(HostContext& ctx, const Json& json, Reply& reply) {
  HostArgs args("confirm_discard", json);
  Expected<std::string> message = args.text("message");
  if (!message) return reply(Answer::error(message.error()));
  ctx.platform.showMessageDialog({"Unsaved changes", *message, "Discard", "Cancel"},
                                 [reply = std::move(reply)](bool discard) { reply(Answer::of(discard)); });
}

}  // namespace brindlet
