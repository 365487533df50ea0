// read_text, write_text, write_bytes, read_bytes, save_results and recovery_files.
#include "command_bodies.h"
#include "file_io.h"
#include "host_args.h"
#include "recovery.h"
#include "utf8.h"

namespace brindlet {
namespace {

void answerWrite(HostContext& ctx, const std::string& path, std::string_view bytes, Reply& reply) {
  if (auto error = writeWholeFile(path, bytes, writeRunOf(ctx.platform)))
    reply(Answer::error(*error));
  else
    reply(Answer::of(nullptr));
}

}  // namespace

void cmdReadText(HostContext&, const Json& json, Reply& reply) {
  HostArgs args("read_text", json);
  Expected<std::string> path = args.text("path");
  if (!path) return reply(Answer::error(path.error()));
  Expected<std::string> bytes = readWholeFile(*path, textFileLimit);
  if (!bytes) return reply(Answer::error(bytes.error()));
  if (!isValidUtf8(*bytes)) return reply(Answer::error("stream did not contain valid UTF-8"));
  reply(Answer::of(std::move(*bytes)));
}

void cmdWriteText(HostContext& ctx, const Json& json, Reply& reply) {
  HostArgs args("write_text", json);
  Expected<std::string> path = args.text("path");
  if (!path) return reply(Answer::error(path.error()));
  Expected<std::string> contents = args.text("contents");
  if (!contents) return reply(Answer::error(contents.error()));
  // A lone surrogate written as it came would make a file that read_text
  // refuses; it is written as U+FFFD, as the page's TextEncoder writes it.
  answerWrite(ctx, *path, toWellFormedUtf8(*contents), reply);
}

void cmdWriteBytes(HostContext& ctx, const Json& json, Reply& reply) {
  HostArgs args("write_bytes", json);
  Expected<std::string> path = args.text("path");
  if (!path) return reply(Answer::error(path.error()));
  Expected<std::string> contents = args.bytes("contents");
  if (!contents) return reply(Answer::error(contents.error()));
  answerWrite(ctx, *path, *contents, reply);
}

void cmdReadBytes(HostContext&, const Json& json, Reply& reply) {
  HostArgs args("read_bytes", json);
  Expected<std::string> path = args.text("path");
  if (!path) return reply(Answer::error(path.error()));
  Expected<std::string> bytes = readWholeFile(*path);
  if (!bytes) return reply(Answer::error(bytes.error()));
  reply(Answer::bytes(std::move(*bytes)));
}

void cmdSaveResults(HostContext& ctx, const Json& json, Reply& reply) {
  HostArgs args("save_results", json);
  Expected<std::string> text = args.text("json");
  if (!text) return reply(Answer::error(text.error()));
  std::optional<std::string> path = ctx.platform.environment("BRINDLET_RESULTS");
  if (!path || !isValidUtf8(*path)) return reply(Answer::error("BRINDLET_RESULTS is not set"));
  if (auto error = writeWholeFile(*path, toWellFormedUtf8(*text), writeRunOf(ctx.platform)))
    return reply(Answer::error(*error));
  reply(Answer::of(*path));
}

// Where the page keeps its recovery copy, once the saves that ended runs
// left cut off are finished: {"copy": path, "saves": [{"path", "restored",
// "kept"}]}, "kept" being null unless the old contents are in a file of
// their own.
void cmdRecoveryFiles(HostContext& ctx, const Json&, Reply& reply) {
  Expected<std::string> folder = data_folder(ctx.platform);
  if (!folder) return reply(Answer::error(folder.error()));
  Expected<RecoveryStart> start = startRecovery(writeRunOf(ctx.platform));
  if (!start) return reply(Answer::error(start.error()));
  Json saves = Json::array();
  for (const CutOffSave& save : start->saves) {
    Json entry = Json::object();
    entry.set("path", save.path);
    entry.set("restored", save.restored);
    entry.set("kept", save.kept.empty() ? Json(nullptr) : Json(save.kept));
    saves.push(std::move(entry));
  }
  Json answer = Json::object();
  answer.set("copy", start->copy);
  answer.set("saves", std::move(saves));
  reply(Answer::of(std::move(answer)));
}

}  // namespace brindlet
