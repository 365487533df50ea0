/*
 * Writes palette rows and search results through a JsonWriter and reads command arguments from
 * parsed JSON. The list writer hands each row to the single-row writer, so a row has the same
 * shape alone or in a list. The id writer follows its pointers without a null test, so callers
 * must pass real rows.
 */
#include "editor/palette/palette_json.h"

#include "json/json_members.h"

namespace brindlet {

void writePaletteCommandJson(JsonWriter& w, const PaletteCommand& row) {
  w.beginObject();
  writeMember(w, "id", row.id);
  writeMember(w, "title", row.title);
  writeOptional(w, "keywords", row.keywords);
  if (!row.args.empty()) {
    w.key("args");
    writeArray(w, row.args, [](JsonWriter& w, const PaletteArg& arg) {
      w.beginObject();
      writeMember(w, "name", arg.name);
      writeMember(w, "label", arg.label);
      writeMember(w, "placeholder", arg.placeholder);
      writeFlag(w, "optional", arg.optional);
      w.endObject();
    });
  }
  writeOptional(w, "action", row.action);
  w.endObject();
}

void writePaletteCommandsJson(JsonWriter& w, std::span<const PaletteCommand> rows) {
  writeArray(w, rows, writePaletteCommandJson);
}

void writeCommandIdsJson(JsonWriter& w, const std::vector<const PaletteCommand*>& rows) {
  writeArray(w, rows, [](JsonWriter& w, const PaletteCommand* row) { w.value(row->id); });
}

Expected<CommandArgs> readCommandArgsJson(const Json& args) {
  CommandArgs out;
  if (args.isNull()) return out;
  if (!args.isObject()) return Failure{"command arguments must be an object of texts"};
  for (const Json::Member& member : args.asObject()) {
    // The first member that isn't text ends the read and `out` is dropped with it, so the caller
    // gets either the full set of arguments or a failure.
    if (!member.second.isString()) return Failure{"command argument \"" + member.first + "\" must be text"};
    out.set(member.first, member.second.asString());
  }
  return out;
}

}  // namespace brindlet
