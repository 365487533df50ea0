// settings_path, read_settings and write_settings.
#include "app_config.h"
#include "command_bodies.h"
#include "file_io.h"
#include "host_args.h"
#include "settings_path.h"
#include "utf8.h"

namespace brindlet {

Expected<std::string> settings_path(Platform& platform) {
  std::string base;
  std::optional<std::string> xdg = platform.environment("XDG_CONFIG_HOME");
  if (xdg && !xdg->empty() && (*xdg)[0] == '/') {
    base = *xdg;
  } else {
    std::optional<std::string> home = platform.environment("HOME");
    if (!home || home->empty() || (*home)[0] != '/')
      return Failure{"no configuration folder: neither XDG_CONFIG_HOME nor HOME is set"};
    base = *home + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + std::string(config::appIdentifier) + "/settings.json";
}

void cmdReadSettings(HostContext& ctx, const Json&, Reply& reply) {
  Expected<std::string> path = settings_path(ctx.platform);
  if (!path) return reply(Answer::of(nullptr));
  Expected<std::string> text = readWholeFile(*path);
  if (!text || !isValidUtf8(*text)) return reply(Answer::of(nullptr));
  reply(Answer::of(std::move(*text)));
}

void cmdWriteSettings(HostContext& ctx, const Json& json, Reply& reply) {
  HostArgs args("write_settings", json);
  Expected<std::string> text = args.text("json");
  if (!text) return reply(Answer::error(text.error()));
  Expected<std::string> path = settings_path(ctx.platform);
  if (!path) return reply(Answer::error(path.error()));
  std::string folder = path->substr(0, path->rfind('/'));
  if (auto error = createFolders(folder)) return reply(Answer::error(*error));
  if (auto error = writeWholeFile(*path, toWellFormedUtf8(*text))) return reply(Answer::error(*error));
  reply(Answer::of(nullptr));
}

}  // namespace brindlet
