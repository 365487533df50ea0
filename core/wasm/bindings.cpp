// The page's view of the core. Functions take and answer JSON text (or plain
// numbers where a call must be cheap); a call that fails answers an empty text
// and leaves the reason in lastError. This is the only file that knows about
// Emscripten. Each area registers its functions in a block of its own.
#include <emscripten/bind.h>

#include <string>

#include "document/doc_json.h"
#include "document/file_format.h"
#include "document/layout.h"
#include "document/layout_json.h"
#include "document/model.h"
#include "document/score_text.h"
#include "document/text_tab.h"
#include "json/json.h"

namespace brindlet {
namespace {

std::string lastErrorText;

std::string failWith(std::string text) {
  lastErrorText = std::move(text);
  return {};
}

std::string lastError() { return lastErrorText; }

bool readJson(const std::string& text, const char* what, Json& out) {
  std::string error;
  if (parseJson(text, out, &error)) return true;
  lastErrorText = std::string(what) + " JSON: " + error;
  return false;
}

bool readDocument(const std::string& text, TabDocument& out) {
  Json json;
  if (!readJson(text, "document", json)) return false;
  Expected<TabDocument> doc = readDocumentJson(json);
  if (!doc) {
    lastErrorText = "document: " + doc.error();
    return false;
  }
  out = std::move(*doc);
  return true;
}

// ---------------------------------------------------------------------------
// Document model and layout

std::string newDocumentJson(const std::string& tuningJson) {
  if (tuningJson.empty()) return documentJsonText(newDocument());
  Json json;
  if (!readJson(tuningJson, "tuning", json)) return {};
  Expected<TuningRecord> tuning = readTuningJson(json);
  if (!tuning) return failWith("tuning: " + tuning.error());
  return documentJsonText(newDocument(std::move(*tuning)));
}

std::string layoutBarsJson(const std::string& docJson) {
  TabDocument doc;
  if (!readDocument(docJson, doc)) return {};
  std::string out;
  JsonWriter w(out, 0);
  writeLayoutJson(w, layoutBars(doc));
  return out;
}

// ---------------------------------------------------------------------------
// Tunings and structure edits

// ---------------------------------------------------------------------------
// Text forms: score text, document file, text tab

std::string writeAlphaTexText(const std::string& docJson) {
  TabDocument doc;
  if (!readDocument(docJson, doc)) return {};
  return writeAlphaTex(doc);
}

// {"bars": the bars line, "beats": [{"bar", "beat" (null for a bar-repeat sign)}]}
std::string texBodyJson(const std::string& docJson) {
  TabDocument doc;
  if (!readDocument(docJson, doc)) return {};
  const TexBody body = texBody(doc);
  std::string out;
  out.reserve(body.bars.size() + body.beats.size() * 20 + 32);
  JsonWriter w(out, 0);
  w.beginObject();
  w.key("bars");
  w.value(body.bars);
  w.key("beats");
  w.beginArray();
  for (const BeatRef& ref : body.beats) {
    w.beginObject();
    w.key("bar");
    w.value(ref.bar);
    w.key("beat");
    if (ref.beat) {
      w.value(*ref.beat);
    } else {
      w.null();
    }
    w.endObject();
  }
  w.endArray();
  w.endObject();
  return out;
}

bool readSeconds(const Json* v, std::optional<double>& out) {
  if (v == nullptr || !(v->isNull() || v->isNumber())) return false;
  if (v->isNumber()) out = v->asNumber();
  return true;
}

// The song link as the engine hands it over; an empty text is none.
bool readSavedAudio(const std::string& text, std::optional<SavedAudio>& out) {
  if (text.empty()) return true;
  Json json;
  if (!readJson(text, "song link", json)) return false;
  const Json* path = json.find("path");
  const Json* speed = json.find("speed");
  SavedAudio audio;
  if (path == nullptr || !path->isString() || !readSeconds(json.find("loopStart"), audio.loopStart) ||
      !readSeconds(json.find("loopEnd"), audio.loopEnd) || speed == nullptr || !speed->isNumber()) {
    lastErrorText = "song link: needs path, loopStart, loopEnd and speed";
    return false;
  }
  audio.path = path->asString();
  audio.speed = speed->asNumber();
  out = std::move(audio);
  return true;
}

std::string serializeDocumentText(const std::string& docJson, const std::string& audioJson) {
  TabDocument doc;
  std::optional<SavedAudio> audio;
  if (!readDocument(docJson, doc) || !readSavedAudio(audioJson, audio)) return {};
  return serializeDocument(doc, audio);
}

// {"doc", "audio" when kept}; a refusal leaves its text, as the user sees it,
// in lastError.
std::string parseDocumentJson(const std::string& text) {
  Expected<ParsedDocument> parsed = parseDocument(text);
  if (!parsed) return failWith(parsed.error());
  std::string out;
  JsonWriter w(out, 0);
  w.beginObject();
  w.key("doc");
  writeDocumentJson(w, parsed->doc);
  if (parsed->audio) {
    const SavedAudio& a = *parsed->audio;
    w.key("audio");
    w.beginObject();
    w.key("path");
    w.value(a.path);
    w.key("loopStart");
    a.loopStart ? w.value(*a.loopStart) : w.null();
    w.key("loopEnd");
    a.loopEnd ? w.value(*a.loopEnd) : w.null();
    w.key("speed");
    w.value(a.speed);
    w.endObject();
  }
  w.endObject();
  return out;
}

std::string textTabText(const std::string& docJson) {
  TabDocument doc;
  if (!readDocument(docJson, doc)) return {};
  return textTab(doc);
}

// ---------------------------------------------------------------------------
// Key map and editing engine

// ---------------------------------------------------------------------------
// Palette commands, settings and song transport

}  // namespace
}  // namespace brindlet

EMSCRIPTEN_BINDINGS(brindlet_document) {
  emscripten::function("lastError", &brindlet::lastError);
  emscripten::function("newDocument", &brindlet::newDocumentJson);
  emscripten::function("layoutBars", &brindlet::layoutBarsJson);
}

// Tunings and structure edits
EMSCRIPTEN_BINDINGS(brindlet_structure) {
}

// Text forms
EMSCRIPTEN_BINDINGS(brindlet_text_forms) {
  emscripten::function("writeAlphaTex", &brindlet::writeAlphaTexText);
  emscripten::function("texBody", &brindlet::texBodyJson);
  emscripten::function("serializeDocument", &brindlet::serializeDocumentText);
  emscripten::function("parseDocument", &brindlet::parseDocumentJson);
  emscripten::function("textTab", &brindlet::textTabText);
}

// Key map and editing engine
EMSCRIPTEN_BINDINGS(brindlet_editor) {
}

// Palette commands, settings and song transport
EMSCRIPTEN_BINDINGS(brindlet_palette) {
}
