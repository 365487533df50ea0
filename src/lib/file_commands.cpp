// read_text, write_text, write_bytes, read_bytes and save_results.
#include "command_bodies.h"
#include "file_io.h"
#include "host_args.h"
#include "utf8.h"

namespace brindlet {
namespace {

void answerWrite(const std::string& path, std::string_view bytes, Reply& reply) {
  if (auto error = writeWholeFile(path, bytes))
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

void cmdWriteText(HostContext&, const Json& json, Reply& reply) {
  HostArgs args("write_text", json);
  Expected<std::string> path = args.text("path");
  if (!path) return reply(Answer::error(path.error()));
  Expected<std::string> contents = args.text("contents");
  if (!contents) return reply(Answer::error(contents.error()));
  // A lone surrogate written as it came would make a file that read_text
  // refuses; it is written as U+FFFD, as the page's TextEncoder writes it.
  answerWrite(*path, toWellFormedUtf8(*contents), reply);
}

void cmdWriteBytes(HostContext&, const Json& json, Reply& reply) {
  HostArgs args("write_bytes", json);
  Expected<std::string> path = args.text("path");
  if (!path) return reply(Answer::error(path.error()));
  Expected<std::string> contents = args.bytes("contents");
  if (!contents) return reply(Answer::error(contents.error()));
  answerWrite(*path, *contents, reply);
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
  if (auto error = writeWholeFile(*path, toWellFormedUtf8(*text))) return reply(Answer::error(*error));
  reply(Answer::of(*path));
}

}  // namespace brindlet
