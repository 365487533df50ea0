// The page's view of the core. Functions take and answer JSON text (or plain
// numbers where a call must be cheap); a call that fails answers an empty text
// and leaves the reason in lastError. This is the only file that knows about
// Emscripten. Each area registers its functions in a block of its own.
#include <emscripten/bind.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "document/doc_json.h"
#include "document/layout.h"
#include "document/layout_json.h"
#include "document/model.h"
#include "editor/loop_math.h"
#include "editor/palette_json.h"
#include "editor/palette_table.h"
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

std::string paletteCommandsJson() {
  std::string out;
  JsonWriter w(out, 0);
  writePaletteCommandsJson(w, paletteCommands);
  return out;
}

// The ids of the matching rows, in table order.
std::string searchCommandsJson(const std::string& query) {
  std::string out;
  JsonWriter w(out, 0);
  writeCommandIdsJson(w, searchCommands(query));
  return out;
}

// The loop arithmetic runs on the song player's 10 ms watch, so it crosses as
// plain numbers: NaN stands for a loop end that is not set, and loopWrap
// answers NaN for "no wrap".
std::optional<double> loopEndOf(double seconds) {
  if (std::isnan(seconds)) return std::nullopt;
  return seconds;
}

bool hasLoopNumbers(double loopStart, double loopEnd) {
  return hasLoop(loopEndOf(loopStart), loopEndOf(loopEnd));
}

double playStartNumbers(double t, double duration, double loopStart, double loopEnd) {
  return playStart(t, duration, loopEndOf(loopStart), loopEndOf(loopEnd));
}

double loopWrapNumbers(double previous, double current, double loopStart, double loopEnd) {
  return loopWrap(previous, current, loopEndOf(loopStart), loopEndOf(loopEnd))
      .value_or(std::numeric_limits<double>::quiet_NaN());
}

double loopEndSlackSeconds() { return loopEndSlack; }

}  // namespace
}  // namespace brindlet

EMSCRIPTEN_BINDINGS(brindlet_document) {
  emscripten::function("lastError", &brindlet::lastError);
  emscripten::function("newDocument", &brindlet::newDocumentJson);
  emscripten::function("layoutBars", &brindlet::layoutBarsJson);
}

// Tunings and structure edits
EMSCRIPTEN_BINDINGS(brindlet_structure) {}

// Text forms
EMSCRIPTEN_BINDINGS(brindlet_text_forms) {}

// Key map and editing engine
EMSCRIPTEN_BINDINGS(brindlet_editor) {}

// Palette commands, settings and song transport
EMSCRIPTEN_BINDINGS(brindlet_palette) {
  emscripten::function("paletteCommands", &brindlet::paletteCommandsJson);
  emscripten::function("searchCommands", &brindlet::searchCommandsJson);
  emscripten::function("hasLoop", &brindlet::hasLoopNumbers);
  emscripten::function("playStart", &brindlet::playStartNumbers);
  emscripten::function("loopWrap", &brindlet::loopWrapNumbers);
  emscripten::function("clampTime", &brindlet::clampTime);
  emscripten::function("formatTime", &brindlet::formatTime);
  emscripten::function("loopEndSlack", &brindlet::loopEndSlackSeconds);
}
