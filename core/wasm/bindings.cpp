// The page's view of the core. Functions take and answer JSON text (or plain
// numbers where a call must be cheap); a call that fails answers an empty text
// and leaves the reason in lastError. This is the only file that knows about
// Emscripten. Each area registers its functions in a block of its own.
#include <emscripten/bind.h>

#include <string>

#include "document/doc_json.h"
#include "document/layout.h"
#include "document/layout_json.h"
#include "document/model.h"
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
}

// Key map and editing engine
EMSCRIPTEN_BINDINGS(brindlet_editor) {
}

// Palette commands, settings and song transport
EMSCRIPTEN_BINDINGS(brindlet_palette) {
}
