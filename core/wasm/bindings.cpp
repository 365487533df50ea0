// The page's view of the core. Functions take and answer JSON text (or plain
// numbers where a call must be cheap); a call that fails answers an empty text
// and leaves the reason in lastError. This is the only file that knows about
// Emscripten. Each area registers its functions in a block of its own.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "document/doc_json.h"
#include "document/file_format.h"
#include "document/layout.h"
#include "document/layout_json.h"
#include "document/model.h"
#include "document/rhythm.h"
#include "document/score_text.h"
#include "document/text_tab.h"
#include "document/view_model.h"
#include "document/view_model_json.h"
#include "editor/engine/engine.h"
#include "editor/engine/engine_json.h"
#include "editor/engine/user_settings.h"
#include "editor/keys/keymap_json.h"
#include "editor/palette/palette_json.h"
#include "editor/palette/palette_table.h"
#include "editor/transport/loop_math.h"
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
  for (const BeatRef& ref : body.beats) writeBeatRefJson(w, ref);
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

void writeSavedAudio(JsonWriter& w, const SavedAudio& a) {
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
    w.key("audio");
    writeSavedAudio(w, *parsed->audio);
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

template <class Write>
std::string compactJson(Write write) {
  std::string out;
  JsonWriter w(out, 0);
  write(w);
  return out;
}

std::string keymapJson() {
  return compactJson([](JsonWriter& w) { writeKeyMapJson(w, keymap); });
}

// Reads {platform, modifierOverrides?, doc?}; a failure leaves the reason in
// lastError.
bool readEngineOptions(const std::string& text, EditorOptions& out) {
  Json json;
  if (!readJson(text, "engine options", json)) return false;
  if (!json.isObject()) {
    lastErrorText = "engine options: not an object";
    return false;
  }
  if (const Json* platform = json.find("platform")) {
    const std::string name = platform->isString() ? platform->asString() : "";
    if (name != "mac" && name != "windows" && name != "linux") {
      lastErrorText = "engine options: platform is \"mac\", \"windows\" or \"linux\"";
      return false;
    }
    out.platform = name;
  }
  if (const Json* overrides = json.find("modifierOverrides"); overrides != nullptr && !overrides->isNull()) {
    out.modifierOverrides = readStringModifiersJson(*overrides);
  }
  if (const Json* doc = json.find("doc"); doc != nullptr && !doc->isNull()) {
    Expected<TabDocument> read = readDocumentJson(*doc);
    if (!read) {
      lastErrorText = "document: " + read.error();
      return false;
    }
    out.doc = std::move(*read);
  }
  return true;
}

// The settings file as the shell keeps it: the object read at start-up, as
// compact JSON text so that its members keep their order on the page too.
std::string readSettingsJson(const std::string& text) {
  return compactJson([&text](JsonWriter& w) { w.value(readUserSettings(text).object); });
}

// The well-formed string modifiers of the settings, or null without any.
std::string settingsOverridesJson(const std::string& settingsJson) {
  const std::optional<StringModifiers> overrides = settingsOverrides(readUserSettings(settingsJson));
  return compactJson([&overrides](JsonWriter& w) {
    if (overrides) {
      writeStringModifiersJson(w, *overrides);
    } else {
      w.null();
    }
  });
}

// The song position as the page's clock function answers it, called
// synchronously; without a function the position is always 0.
std::function<double()> clockFrom(emscripten::val clock) {
  if (clock.typeOf().as<std::string>() != "function") return {};
  return [clock]() { return clock().as<double>(); };
}

// The page's engine. Inputs that answer notices answer them as a JSON array.
class EngineBinding {
 public:
  EngineBinding(const std::string& optionsJson, emscripten::val clock)
      : engine_(makeOptions(optionsJson, std::move(clock), ok_)) {}

  // False when the options could not be read: lastError says why, and the
  // engine holds the defaults.
  bool ok() const { return ok_; }
  // For the engine's methods that other areas register as free functions.
  EditorEngine& engine() { return engine_; }

  std::string status() const {
    return compactJson([this](JsonWriter& w) { writeStatusJson(w, engine_.status()); });
  }
  std::string selection() const {
    return compactJson([this](JsonWriter& w) { writeSelectionJson(w, engine_.selection()); });
  }
  std::string takeEffects() {
    const std::vector<Effect> taken = engine_.takeEffects();
    return compactJson([&taken](JsonWriter& w) { writeEffectsJson(w, taken); });
  }
  bool load(const std::string& docJson) {
    TabDocument doc;
    if (!readDocument(docJson, doc)) return false;
    engine_.load(std::move(doc));
    return true;
  }
  void markSaved() { engine_.markSaved(); }
  std::string undo() {
    return notices(engine_.runInput([this] { engine_.undo(); }));
  }
  std::string redo() {
    return notices(engine_.runInput([this] { engine_.redo(); }));
  }

  // Key strokes cross as {code, shift?, ctrl?, alt?, meta?, capsLock?, repeat?}.
  bool claims(const std::string& strokeJson) const {
    KeyStroke stroke;
    return readStroke(strokeJson, stroke) && engine_.claims(stroke);
  }
  std::string key(const std::string& strokeJson) {
    KeyStroke stroke;
    if (!readStroke(strokeJson, stroke)) return {};
    return notices(engine_.key(stroke));
  }
  std::string syncCapsLock(bool on) { return notices(engine_.syncCapsLock(on)); }

  // The fields the shell reads, and the few it writes after a reconnect.
  std::string doc() const {
    return compactJson([this](JsonWriter& w) { writeDocumentJson(w, engine_.doc); });
  }
  int cursor() const { return engine_.cursor; }
  void setCursor(int cursor) { engine_.cursor = std::max(0, std::min(cursor, engine_.entryCount())); }
  bool upperOctave() const { return engine_.upperOctave; }
  bool dirty() const { return engine_.dirty; }
  void setDirty(bool dirty) { engine_.dirty = dirty; }
  std::string audio() const {
    return compactJson([this](JsonWriter& w) { writeAudioStateJson(w, engine_.audio); });
  }
  bool audioPlaying() const { return engine_.audioPlaying; }
  int duration() const { return engine_.duration; }
  bool setDuration(int value) {
    if (!isNoteValue(value)) {
      lastErrorText = "duration: " + std::to_string(value) + " is not a note value (1, 2, 4, 8, 16 or 32)";
      return false;
    }
    engine_.duration = value;
    return true;
  }
  bool metronome() const { return engine_.metronome; }
  void setMetronome(bool on) { engine_.metronome = on; }
  bool countIn() const { return engine_.countIn; }
  void setCountIn(bool on) { engine_.countIn = on; }
  bool triplet() const { return engine_.triplet; }
  // Triplet and tuplet modes exclude each other.
  void setTriplet(bool on) {
    engine_.triplet = on;
    if (on) engine_.tuplet.reset();
  }
  // 0 for none.
  int tuplet() const { return engine_.tuplet.value_or(0); }
  bool setTuplet(int size) {
    if (size == 0) {
      engine_.tuplet.reset();
      return true;
    }
    if (size < 5 || size > 7) {
      lastErrorText = "tuplet: " + std::to_string(size) + " is not 5, 6 or 7";
      return false;
    }
    engine_.tuplet = size;
    engine_.triplet = false;
    return true;
  }
  std::string modifierOverrides() const {
    return compactJson([this](JsonWriter& w) { writeStringModifiersJson(w, engine_.modifierOverrides); });
  }
  // The settings file's text for a saveSettings effect: the settings object
  // (as readSettings answered it) with the current overrides.
  std::string settingsText(const std::string& settingsJson) const {
    Json settings;
    if (!readJson(settingsJson, "settings", settings)) return {};
    if (!settings.isObject()) return failWith("settings: not an object");
    return writeUserSettings(UserSettings{std::move(settings)}, engine_.modifierOverrides);
  }

 private:
  static EditorOptions makeOptions(const std::string& optionsJson, emscripten::val clock, bool& ok) {
    EditorOptions options;
    ok = readEngineOptions(optionsJson, options);
    if (!ok) options = EditorOptions{};
    options.audioClock = clockFrom(std::move(clock));
    return options;
  }
  static bool readStroke(const std::string& text, KeyStroke& out) {
    Json json;
    if (!readJson(text, "key stroke", json)) return false;
    out = readKeyStrokeJson(json);
    return true;
  }
  static std::string notices(const std::vector<std::string>& list) {
    return compactJson([&list](JsonWriter& w) { writeNoticesJson(w, list); });
  }

  bool ok_ = false;
  EditorEngine engine_;
};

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

// The engine object's song methods. audioLoaded answers the notices as a JSON
// array; the song link is JSON text, empty for none.
std::string engineAudioLoaded(EngineBinding& binding, const std::string& path, double duration,
                              const std::string& savedJson) {
  if (!std::isfinite(duration) || duration <= 0) {
    return failWith("duration: a song's length is a number of seconds above 0");
  }
  std::optional<SavedAudio> saved;
  if (!readSavedAudio(savedJson, saved)) return {};
  const std::vector<std::string> notices = binding.engine().audioLoaded(path, duration, std::move(saved));
  return compactJson([&notices](JsonWriter& w) { writeNoticesJson(w, notices); });
}

void engineAudioEnded(EngineBinding& binding) { binding.engine().audioEnded(); }

// A palette command by id with its boxes as an object of texts ("" or null
// for none); answers the notices as a JSON array. Arguments that are no such
// object fail with the reason and run nothing.
std::string engineRunCommand(EngineBinding& binding, const std::string& id, const std::string& argsJson) {
  CommandArgs args;
  if (!argsJson.empty()) {
    Json json;
    if (!readJson(argsJson, "command arguments", json)) return {};
    Expected<CommandArgs> read = readCommandArgsJson(json);
    if (!read) return failWith(read.error());
    args = std::move(*read);
  }
  const std::vector<std::string> notices = binding.engine().runCommand(id, args);
  return compactJson([&notices](JsonWriter& w) { writeNoticesJson(w, notices); });
}

// The score view model of a refresh, built from the engine's own document so
// that the document never crosses the boundary.
std::string engineViewModel(EngineBinding& binding) {
  const ScoreViewModel model = buildViewModel(binding.engine().doc);
  return compactJson([&model](JsonWriter& w) { writeViewModelJson(w, model); });
}

// The same over document JSON, for the page's tests and exports.
std::string buildViewModelJson(const std::string& docJson) {
  TabDocument doc;
  if (!readDocument(docJson, doc)) return {};
  const ScoreViewModel model = buildViewModel(doc);
  return compactJson([&model](JsonWriter& w) { writeViewModelJson(w, model); });
}

// The song link, or null without a song.
std::string engineSavedAudio(EngineBinding& binding) {
  const std::optional<SavedAudio> saved = binding.engine().savedAudio();
  return compactJson([&saved](JsonWriter& w) { saved ? writeSavedAudio(w, *saved) : w.null(); });
}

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
EMSCRIPTEN_BINDINGS(brindlet_text_forms) {
  emscripten::function("writeAlphaTex", &brindlet::writeAlphaTexText);
  emscripten::function("texBody", &brindlet::texBodyJson);
  emscripten::function("serializeDocument", &brindlet::serializeDocumentText);
  emscripten::function("parseDocument", &brindlet::parseDocumentJson);
  emscripten::function("textTab", &brindlet::textTabText);
}

// Key map and editing engine
EMSCRIPTEN_BINDINGS(brindlet_editor) {
  using brindlet::EngineBinding;
  emscripten::function("keymap", &brindlet::keymapJson);
  emscripten::class_<EngineBinding>("EditorEngine")
      .constructor<std::string, emscripten::val>()
      .function("ok", &EngineBinding::ok)
      .function("status", &EngineBinding::status)
      .function("selection", &EngineBinding::selection)
      .function("takeEffects", &EngineBinding::takeEffects)
      .function("load", &EngineBinding::load)
      .function("markSaved", &EngineBinding::markSaved)
      .function("undo", &EngineBinding::undo)
      .function("redo", &EngineBinding::redo)
      .function("claims", &EngineBinding::claims)
      .function("key", &EngineBinding::key)
      .function("syncCapsLock", &EngineBinding::syncCapsLock)
      .function("doc", &EngineBinding::doc)
      .function("cursor", &EngineBinding::cursor)
      .function("setCursor", &EngineBinding::setCursor)
      .function("upperOctave", &EngineBinding::upperOctave)
      .function("dirty", &EngineBinding::dirty)
      .function("setDirty", &EngineBinding::setDirty)
      .function("audio", &EngineBinding::audio)
      .function("audioPlaying", &EngineBinding::audioPlaying)
      // Song transport
      .function("audioLoaded", &brindlet::engineAudioLoaded)
      .function("audioEnded", &brindlet::engineAudioEnded)
      .function("savedAudio", &brindlet::engineSavedAudio)
      // Palette commands and the view model of a refresh
      .function("runCommand", &brindlet::engineRunCommand)
      .function("viewModel", &brindlet::engineViewModel)
      .function("duration", &EngineBinding::duration)
      .function("setDuration", &EngineBinding::setDuration)
      .function("metronome", &EngineBinding::metronome)
      .function("setMetronome", &EngineBinding::setMetronome)
      .function("countIn", &EngineBinding::countIn)
      .function("setCountIn", &EngineBinding::setCountIn)
      .function("triplet", &EngineBinding::triplet)
      .function("setTriplet", &EngineBinding::setTriplet)
      .function("tuplet", &EngineBinding::tuplet)
      .function("setTuplet", &EngineBinding::setTuplet)
      .function("modifierOverrides", &EngineBinding::modifierOverrides)
      .function("settingsText", &EngineBinding::settingsText);
  emscripten::function("readSettings", &brindlet::readSettingsJson);
  emscripten::function("settingsOverrides", &brindlet::settingsOverridesJson);
}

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
  emscripten::function("buildViewModel", &brindlet::buildViewModelJson);
}
