// The page's view of the core: every function takes and answers JSON text.
// A call that fails answers an empty text and leaves the reason in lastError.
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

bool readDocument(const std::string& text, TabDocument& out) {
  Json json;
  std::string error;
  if (!parseJson(text, json, &error)) {
    lastErrorText = "document JSON: " + error;
    return false;
  }
  Expected<TabDocument> doc = readDocumentJson(json);
  if (!doc) {
    lastErrorText = "document: " + doc.error();
    return false;
  }
  out = std::move(*doc);
  return true;
}

std::string lastError() { return lastErrorText; }

std::string newDocumentJson(const std::string& tuningJson) {
  if (tuningJson.empty()) return documentJsonText(newDocument());
  Json json;
  std::string error;
  if (!parseJson(tuningJson, json, &error)) return failWith("tuning JSON: " + error);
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

}  // namespace
}  // namespace brindlet

EMSCRIPTEN_BINDINGS(brindlet_core) {
  emscripten::function("lastError", &brindlet::lastError);
  emscripten::function("newDocument", &brindlet::newDocumentJson);
  emscripten::function("layoutBars", &brindlet::layoutBarsJson);
}
