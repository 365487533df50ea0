#include "editor/palette/palette_json.h"

namespace brindlet {

void writePaletteCommandJson(JsonWriter& w, const PaletteCommand& row) {
  w.beginObject();
  w.key("id");
  w.value(row.id);
  w.key("title");
  w.value(row.title);
  if (row.keywords) {
    w.key("keywords");
    w.value(*row.keywords);
  }
  if (!row.args.empty()) {
    w.key("args");
    w.beginArray();
    for (const PaletteArg& arg : row.args) {
      w.beginObject();
      w.key("name");
      w.value(arg.name);
      w.key("label");
      w.value(arg.label);
      w.key("placeholder");
      w.value(arg.placeholder);
      if (arg.optional) {
        w.key("optional");
        w.value(true);
      }
      w.endObject();
    }
    w.endArray();
  }
  if (row.action) {
    w.key("action");
    w.value(*row.action);
  }
  w.endObject();
}

void writePaletteCommandsJson(JsonWriter& w, std::span<const PaletteCommand> rows) {
  w.beginArray();
  for (const PaletteCommand& row : rows) writePaletteCommandJson(w, row);
  w.endArray();
}

void writeCommandIdsJson(JsonWriter& w, const std::vector<const PaletteCommand*>& rows) {
  w.beginArray();
  for (const PaletteCommand* row : rows) w.value(row->id);
  w.endArray();
}

Expected<CommandArgs> readCommandArgsJson(const Json& args) {
  CommandArgs out;
  if (args.isNull()) return out;
  if (!args.isObject()) return Failure{"command arguments must be an object of texts"};
  for (const Json::Member& member : args.asObject()) {
    if (!member.second.isString()) return Failure{"command argument \"" + member.first + "\" must be text"};
    out.set(member.first, member.second.asString());
  }
  return out;
}

}  // namespace brindlet
