// settings_path, read_settings and write_settings.
#include "command_bodies.h"
#include "file_io.h"
#include "host_args.h"
#include "recovery.h"
#include "settings_path.h"
#include "utf8.h"
#include "xdg_folder.h"

namespace brindlet {

// The error of xdgFolder already says which variables were no help, so the text put before it only
// adds what the folder was wanted for.
Expected<std::string> settings_path(Platform& platform) {
  Expected<std::string> folder = xdgFolder(platform, "XDG_CONFIG_HOME", ".config");
  if (!folder) return Failure{"no configuration folder: " + folder.error()};
  return *folder + "/settings.json";
}

// A missing folder, a file that can't be read and bytes that are not valid UTF-8 all answer null,
// so the page gets the whole text or nothing, never an error.
void cmdReadSettings(HostContext& ctx, const Json&, Reply& reply) {
  Expected<std::string> path = settings_path(ctx.platform);
  if (!path) return reply(Answer::of(nullptr));
  Expected<std::string> text = readWholeFile(*path);
  if (!text || !isValidUtf8(*text)) return reply(Answer::of(nullptr));
  reply(Answer::of(std::move(*text)));
}

// The argument is read before the path is worked out and before the disk is touched, so a bad call
// changes nothing. The text is stored without being parsed as JSON.
void cmdWriteSettings(HostContext& ctx, const Json& json, Reply& reply) {
  HostArgs args("write_settings", json);
  Expected<std::string> text = args.text("json");
  if (!text) return reply(Answer::error(text.error()));
  Expected<std::string> path = settings_path(ctx.platform);
  if (!path) return reply(Answer::error(path.error()));
  // The path ends in "/settings.json", so the last slash is there to be found and cutting at it
  // leaves the folder.
  std::string folder = path->substr(0, path->rfind('/'));
  if (auto error = createFolders(folder)) return reply(Answer::error(*error));
  // Without the repair, a lone surrogate in the text would make the file fail the UTF-8 check in
  // cmdReadSettings, and the settings would read back as null.
  if (auto error = writeWholeFile(*path, toWellFormedUtf8(*text), writeRunOf(ctx.platform)))
    return reply(Answer::error(*error));
  reply(Answer::of(nullptr));
}

}  // namespace brindlet
