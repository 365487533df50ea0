// The page's view of the core, and the only file that knows about Emscripten.
// It converts and does nothing else: every rule lives in the core.
//
// Small records cross as JSON text with their records' member names. A call
// that can fail answers the record {"ok": value} or {"error": "the reason"},
// as the host bridge does; calls that cannot fail answer their JSON directly.
// Bulk data crosses in bulk form: the score text and the file texts as one
// string decoded straight from the module's memory, beat references and
// finger marks as flat integer arrays. Each area registers its functions in a
// block of its own.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/doc_json.h"
#include "document/file_format.h"
#include "document/layout.h"
#include "document/layout_json.h"
#include "document/model.h"
#include "document/saved_audio.h"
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
#include "json/json_reader.h"

namespace brindlet {
namespace {

using emscripten::val;

template <class Write>
std::string compactJson(Write write) {
  std::string out;
  JsonWriter w(out, 0);
  write(w);
  return out;
}

// {"ok": what `write` writes}.
template <class Write>
std::string okAnswer(Write write) {
  return compactJson([&write](JsonWriter& w) {
    w.beginObject();
    w.key("ok");
    write(w);
    w.endObject();
  });
}

std::string okAnswer() {
  return okAnswer([](JsonWriter& w) { w.value(true); });
}

std::string errorAnswer(std::string_view reason) {
  return compactJson([reason](JsonWriter& w) {
    w.beginObject();
    w.key("error");
    w.value(reason);
    w.endObject();
  });
}

// The answer of a call whose value `write` writes, or of its failure.
template <class T, class Write>
std::string answerOf(const Expected<T>& result, Write write) {
  if (!result) return errorAnswer(result.error());
  return okAnswer([&](JsonWriter& w) { write(w, *result); });
}

Expected<Json> jsonOf(const std::string& text, const char* what) {
  Json json;
  std::string error;
  if (!parseJson(text, json, &error)) return Failure{std::string(what) + " JSON: " + error};
  return json;
}

Expected<TabDocument> documentOf(const std::string& text) {
  Expected<Json> json = jsonOf(text, "document");
  if (!json) return Failure{json.error()};
  Expected<TabDocument> doc = readDocumentJson(*json);
  if (!doc) return Failure{"document: " + doc.error()};
  return doc;
}

// The song link as the page hands it back, by the document file's own rules;
// an empty text is none.
Expected<std::optional<SavedAudio>> savedAudioOf(const std::string& text) {
  if (text.empty()) return std::optional<SavedAudio>();
  JsonReader r(text);
  std::optional<SavedAudio> audio = readSavedAudioJson(r);
  if (!r.finish() || !audio) {
    return Failure{
        "song link: needs a path that is not empty, a loopStart and a loopEnd that are each null or "
        "0 or more, and a speed"};
  }
  return audio;
}

void writeOptionalSavedAudio(JsonWriter& w, const std::optional<SavedAudio>& audio) {
  if (audio) {
    writeSavedAudioJson(w, *audio);
  } else {
    w.null();
  }
}

// A JavaScript string as UTF-8, encoded straight into the module's memory.
std::string utf8Of(const val& text) {
  static const val encoder = val::global("TextEncoder").new_();
  const auto units = text["length"].as<std::size_t>();
  std::string out;
  // One byte per UTF-16 code unit holds any ASCII text; three hold every text.
  for (const std::size_t room : {units, units * 3}) {
    out.resize(room);
    const val done = encoder.call<val>(
        "encodeInto", text,
        val(emscripten::typed_memory_view(room, reinterpret_cast<unsigned char*>(out.data()))));
    if (done["read"].as<std::size_t>() == units) {
      out.resize(done["written"].as<std::size_t>());
      break;
    }
  }
  return out;
}

// A UTF-8 text of the core as a JavaScript string, in one decoding.
val stringOf(std::string_view text) {
  static const val decoder = val::global("TextDecoder").new_();
  return decoder.call<val>("decode", val(emscripten::typed_memory_view(
                                         text.size(), reinterpret_cast<const unsigned char*>(text.data()))));
}

// The numbers as an Int32Array over the module's memory, without a copy: it
// reads right only until the next call into the module.
val int32ViewOf(const std::vector<std::int32_t>& numbers) {
  return val(emscripten::typed_memory_view(numbers.size(), numbers.data()));
}

// ---------------------------------------------------------------------------
// Document model and layout

std::string newDocumentAnswer(const std::string& tuningJson) {
  const auto writeDoc = [](JsonWriter& w, const TabDocument& doc) { writeDocumentJson(w, doc); };
  if (tuningJson.empty()) return answerOf(Expected<TabDocument>(newDocument()), writeDoc);
  Expected<Json> json = jsonOf(tuningJson, "tuning");
  if (!json) return errorAnswer(json.error());
  Expected<TuningRecord> tuning = readTuningJson(*json);
  if (!tuning) return errorAnswer("tuning: " + tuning.error());
  return answerOf(Expected<TabDocument>(newDocument(std::move(*tuning))), writeDoc);
}

std::string layoutBarsAnswer(const std::string& docJson) {
  return answerOf(documentOf(docJson),
                  [](JsonWriter& w, const TabDocument& doc) { writeLayoutJson(w, layoutBars(doc)); });
}

// ---------------------------------------------------------------------------
// Tunings and structure edits

// ---------------------------------------------------------------------------
// Text forms: score text, document file, text tab

std::string writeAlphaTexAnswer(const std::string& docJson) {
  return answerOf(documentOf(docJson),
                  [](JsonWriter& w, const TabDocument& doc) { w.value(writeAlphaTex(doc)); });
}

// {"bars": the bars line, "beats": [{"bar", "beat" (null for a bar-repeat sign)}]}
std::string texBodyAnswer(const std::string& docJson) {
  return answerOf(documentOf(docJson), [](JsonWriter& w, const TabDocument& doc) {
    const TexBody body = texBody(doc);
    w.beginObject();
    w.key("bars");
    w.value(body.bars);
    w.key("beats");
    w.beginArray();
    for (const BeatRef& ref : body.beats) writeBeatRefJson(w, ref);
    w.endArray();
    w.endObject();
  });
}

std::string serializeDocumentAnswer(const std::string& docJson, const std::string& audioJson) {
  Expected<TabDocument> doc = documentOf(docJson);
  if (!doc) return errorAnswer(doc.error());
  Expected<std::optional<SavedAudio>> audio = savedAudioOf(audioJson);
  if (!audio) return errorAnswer(audio.error());
  return okAnswer([&](JsonWriter& w) { w.value(serializeDocument(*doc, *audio)); });
}

// {"doc", "audio" when kept}; a refusal answers its text as the user sees it.
std::string parseDocumentAnswer(const std::string& text) {
  return answerOf(parseDocument(text), [](JsonWriter& w, const ParsedDocument& parsed) {
    w.beginObject();
    w.key("doc");
    writeDocumentJson(w, parsed.doc);
    if (parsed.audio) {
      w.key("audio");
      writeSavedAudioJson(w, *parsed.audio);
    }
    w.endObject();
  });
}

std::string textTabAnswer(const std::string& docJson) {
  return answerOf(documentOf(docJson), [](JsonWriter& w, const TabDocument& doc) { w.value(textTab(doc)); });
}

// The score view model as JSON over document JSON: the reference form, for
// the page's tests and exports.
std::string buildViewModelAnswer(const std::string& docJson) {
  return answerOf(documentOf(docJson),
                  [](JsonWriter& w, const TabDocument& doc) { writeViewModelJson(w, buildViewModel(doc)); });
}

// ---------------------------------------------------------------------------
// Key map and editing engine

std::string keymapJson() {
  return compactJson([](JsonWriter& w) { writeKeyMapJson(w, keymap); });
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
std::function<double()> clockFrom(val clock) {
  if (clock.typeOf().as<std::string>() != "function") return {};
  return [clock]() { return clock().as<double>(); };
}

std::string noticesJson(const std::vector<std::string>& notices) {
  return compactJson([&notices](JsonWriter& w) { writeNoticesJson(w, notices); });
}

std::string noticesAnswer(const std::vector<std::string>& notices) {
  return okAnswer([&notices](JsonWriter& w) { writeNoticesJson(w, notices); });
}

// The page's engine. It starts with the defaults and the page's clock; the
// options follow with `configure`, so that options the core cannot read are
// answered like every other failure.
class EngineBinding {
 public:
  explicit EngineBinding(val clock) : clock_(clockFrom(std::move(clock))), engine_(withClock({})) {}

  std::string configure(const std::string& optionsJson) {
    Expected<Json> json = jsonOf(optionsJson, "engine options");
    if (!json) return errorAnswer(json.error());
    Expected<EditorOptions> options = readEditorOptionsJson(*json);
    if (!options) return errorAnswer(options.error());
    engine_ = EditorEngine(withClock(std::move(*options)));
    return okAnswer();
  }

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
  unsigned revision() const { return engine_.revision(); }
  unsigned changes() const { return engine_.changes(); }
  std::string load(const std::string& docJson) {
    Expected<TabDocument> doc = documentOf(docJson);
    if (!doc) return errorAnswer(doc.error());
    engine_.load(std::move(*doc));
    return okAnswer();
  }
  void markSaved() { engine_.markSaved(); }
  std::string undo() {
    return noticesJson(engine_.runInput([this] { engine_.undo(); }));
  }
  std::string redo() {
    return noticesJson(engine_.runInput([this] { engine_.redo(); }));
  }

  // Key strokes cross as {code, shift?, ctrl?, alt?, meta?, capsLock?, repeat?}.
  std::string claims(const std::string& strokeJson) const {
    Expected<Json> stroke = jsonOf(strokeJson, "key stroke");
    if (!stroke) return errorAnswer(stroke.error());
    const bool claimed = engine_.claims(readKeyStrokeJson(*stroke));
    return okAnswer([claimed](JsonWriter& w) { w.value(claimed); });
  }
  std::string key(const std::string& strokeJson) {
    Expected<Json> stroke = jsonOf(strokeJson, "key stroke");
    if (!stroke) return errorAnswer(stroke.error());
    return noticesAnswer(engine_.key(readKeyStrokeJson(*stroke)));
  }
  std::string syncCapsLock(bool on) { return noticesJson(engine_.syncCapsLock(on)); }

  // The fields the shell reads, and the editing state it writes back after a
  // reconnect.
  std::string doc() const {
    return compactJson([this](JsonWriter& w) { writeDocumentJson(w, engine_.doc); });
  }
  // What the shell needs of the document without the whole of it.
  std::string tuning() const {
    return compactJson([this](JsonWriter& w) { writeTuningJson(w, engine_.track().tuning); });
  }
  int entryCount() const { return engine_.entryCount(); }
  int cursor() const { return engine_.cursor; }
  bool upperOctave() const { return engine_.upperOctave; }
  bool dirty() const { return engine_.dirty; }
  std::string audio() const {
    return compactJson([this](JsonWriter& w) { writeAudioStateJson(w, engine_.audio); });
  }
  bool audioPlaying() const { return engine_.audioPlaying; }
  int duration() const { return engine_.duration; }
  bool metronome() const { return engine_.metronome; }
  bool countIn() const { return engine_.countIn; }
  bool triplet() const { return engine_.triplet; }
  // 0 for none.
  int tuplet() const { return engine_.tuplet.value_or(0); }
  std::string restoreEditing(const std::string& stateJson) {
    Expected<Json> json = jsonOf(stateJson, "editing state");
    if (!json) return errorAnswer(json.error());
    Expected<EditingState> state = readEditingStateJson(*json);
    if (!state) return errorAnswer(state.error());
    if (const std::optional<std::string> refusal = engine_.restoreEditing(*state))
      return errorAnswer(*refusal);
    return okAnswer();
  }
  std::string modifierOverrides() const {
    return compactJson([this](JsonWriter& w) { writeStringModifiersJson(w, engine_.modifierOverrides); });
  }
  // The settings file's text for a saveSettings effect: the settings object
  // (as readSettings answered it) with the current overrides.
  std::string settingsText(const std::string& settingsJson) const {
    Expected<Json> settings = jsonOf(settingsJson, "settings");
    if (!settings) return errorAnswer(settings.error());
    if (!settings->isObject()) return errorAnswer("settings: not an object");
    const std::string text = writeUserSettings(UserSettings{std::move(*settings)}, engine_.modifierOverrides);
    return okAnswer([&text](JsonWriter& w) { w.value(text); });
  }

  // Song transport. The song link is JSON text, empty for none.
  std::string audioLoaded(const std::string& path, double duration, const std::string& savedJson) {
    if (!std::isfinite(duration) || duration <= 0) {
      return errorAnswer("duration: a song's length is a number of seconds above 0");
    }
    Expected<std::optional<SavedAudio>> saved = savedAudioOf(savedJson);
    if (!saved) return errorAnswer(saved.error());
    return noticesAnswer(engine_.audioLoaded(path, duration, std::move(*saved)));
  }
  void audioEnded() { engine_.audioEnded(); }
  std::string audioStarted() { return noticesAnswer(engine_.audioStarted()); }
  // The song link, or null without a song.
  std::string savedAudio() const {
    return compactJson([this](JsonWriter& w) { writeOptionalSavedAudio(w, engine_.savedAudio()); });
  }

  // A palette command by id with its boxes as an object of texts ("" or null
  // for none). Arguments that are no such object fail and run nothing.
  std::string runCommand(const std::string& id, const std::string& argsJson) {
    CommandArgs args;
    if (!argsJson.empty()) {
      Expected<Json> json = jsonOf(argsJson, "command arguments");
      if (!json) return errorAnswer(json.error());
      Expected<CommandArgs> read = readCommandArgsJson(*json);
      if (!read) return errorAnswer(read.error());
      args = std::move(*read);
    }
    return noticesAnswer(engine_.runCommand(id, args));
  }

  // The score view model of the engine's document in bulk form: {tex,
  // lineBreaks, beats (bar and beat per entry, beat -1 for a bar-repeat
  // sign), fingers (bar, beat, string, lf or 0, rf's character code or 0 per
  // mark), above, below, beatsKept, fingersKept}. The arrays are views of
  // this engine's buffers, read by the page before its next call into the
  // module; beatsKept and fingersKept count the leading beats and marks that
  // equal those of the previous call's, which the page then keeps as they were.
  val viewModel() {
    ScoreViewModel model = buildViewModel(engine_.doc);
    std::swap(beats_, previousBeats_);
    beats_.clear();
    beats_.reserve(model.beats.size() * 2);
    for (const BeatRef& ref : model.beats) {
      beats_.push_back(ref.bar);
      beats_.push_back(ref.beat.value_or(-1));
    }
    std::swap(fingers_, previousFingers_);
    fingers_.clear();
    fingers_.reserve(model.fingers.size() * 5);
    for (const FingerMark& f : model.fingers) {
      fingers_.push_back(f.ref.bar);
      fingers_.push_back(f.ref.beat.value_or(-1));
      fingers_.push_back(f.string);
      fingers_.push_back(f.lf.value_or(0));
      // A plucking finger is one letter.
      fingers_.push_back(f.rf && !f.rf->empty() ? static_cast<unsigned char>((*f.rf)[0]) : 0);
    }
    lineBreaks_.assign(model.lineBreaks.begin(), model.lineBreaks.end());
    val out = val::object();
    out.set("beatsKept", keptCount(previousBeats_, beats_, 2));
    out.set("fingersKept", keptCount(previousFingers_, fingers_, 5));
    out.set("tex", stringOf(model.tex));
    out.set("lineBreaks", int32ViewOf(lineBreaks_));
    out.set("beats", int32ViewOf(beats_));
    out.set("fingers", int32ViewOf(fingers_));
    out.set("above", model.fingerStack.above);
    out.set("below", model.fingerStack.below);
    return out;
  }

  // The document file texts of the engine's document. A text that can't be
  // a document is refused from its first characters, before all of it is
  // copied into the module's memory (which never shrinks again): a large
  // file of NUL bytes costs a copy of its start.
  std::string openFile(const val& text) {
    constexpr std::size_t head = 4096;
    if (text["length"].as<std::size_t>() > head &&
        !mayBeginDocument(utf8Of(text.call<val>("slice", 0, head))))
      return errorAnswer(notABrindletFile);
    return answerOf(engine_.openFile(utf8Of(text)), writeOptionalSavedAudio);
  }
  val fileText() const { return stringOf(engine_.fileText()); }
  val keptText() const { return stringOf(engine_.keptText()); }
  val textTab() const { return stringOf(engine_.textTab()); }

 private:
  EditorOptions withClock(EditorOptions options) const {
    options.audioClock = clock_;
    return options;
  }

  // The number of leading records of `width` numbers that equal.
  static int keptCount(const std::vector<std::int32_t>& before, const std::vector<std::int32_t>& now,
                       std::size_t width) {
    const auto at = std::mismatch(before.begin(), before.end(), now.begin(), now.end()).first;
    return static_cast<int>(static_cast<std::size_t>(at - before.begin()) / width);
  }

  std::function<double()> clock_;
  EditorEngine engine_;
  // The view model's arrays, kept between calls so that the page reads them
  // in place.
  std::vector<std::int32_t> lineBreaks_;
  std::vector<std::int32_t> beats_;
  std::vector<std::int32_t> fingers_;
  std::vector<std::int32_t> previousBeats_;
  std::vector<std::int32_t> previousFingers_;
};

// ---------------------------------------------------------------------------
// Palette commands, settings and song transport

std::string paletteCommandsJson() {
  return compactJson([](JsonWriter& w) { writePaletteCommandsJson(w, paletteCommands); });
}

// The ids of the matching rows, in table order.
std::string searchCommandsJson(const std::string& query) {
  return compactJson([&query](JsonWriter& w) { writeCommandIdsJson(w, searchCommands(query)); });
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
  emscripten::function("newDocument", &brindlet::newDocumentAnswer);
  emscripten::function("layoutBars", &brindlet::layoutBarsAnswer);
}

// Tunings and structure edits
EMSCRIPTEN_BINDINGS(brindlet_structure) {}

// Text forms
EMSCRIPTEN_BINDINGS(brindlet_text_forms) {
  emscripten::function("writeAlphaTex", &brindlet::writeAlphaTexAnswer);
  emscripten::function("texBody", &brindlet::texBodyAnswer);
  emscripten::function("serializeDocument", &brindlet::serializeDocumentAnswer);
  emscripten::function("parseDocument", &brindlet::parseDocumentAnswer);
  emscripten::function("textTab", &brindlet::textTabAnswer);
}

// Key map and editing engine
EMSCRIPTEN_BINDINGS(brindlet_editor) {
  using brindlet::EngineBinding;
  emscripten::function("keymap", &brindlet::keymapJson);
  emscripten::class_<EngineBinding>("EditorEngine")
      .constructor<emscripten::val>()
      .function("configure", &EngineBinding::configure)
      .function("status", &EngineBinding::status)
      .function("selection", &EngineBinding::selection)
      .function("takeEffects", &EngineBinding::takeEffects)
      .function("revision", &EngineBinding::revision)
      .function("changes", &EngineBinding::changes)
      .function("load", &EngineBinding::load)
      .function("markSaved", &EngineBinding::markSaved)
      .function("undo", &EngineBinding::undo)
      .function("redo", &EngineBinding::redo)
      .function("claims", &EngineBinding::claims)
      .function("key", &EngineBinding::key)
      .function("syncCapsLock", &EngineBinding::syncCapsLock)
      .function("doc", &EngineBinding::doc)
      .function("tuning", &EngineBinding::tuning)
      .function("entryCount", &EngineBinding::entryCount)
      .function("cursor", &EngineBinding::cursor)
      .function("upperOctave", &EngineBinding::upperOctave)
      .function("dirty", &EngineBinding::dirty)
      .function("audio", &EngineBinding::audio)
      .function("audioPlaying", &EngineBinding::audioPlaying)
      .function("duration", &EngineBinding::duration)
      .function("metronome", &EngineBinding::metronome)
      .function("countIn", &EngineBinding::countIn)
      .function("triplet", &EngineBinding::triplet)
      .function("tuplet", &EngineBinding::tuplet)
      .function("restoreEditing", &EngineBinding::restoreEditing)
      .function("modifierOverrides", &EngineBinding::modifierOverrides)
      .function("settingsText", &EngineBinding::settingsText)
      // Song transport
      .function("audioLoaded", &EngineBinding::audioLoaded)
      .function("audioEnded", &EngineBinding::audioEnded)
      .function("audioStarted", &EngineBinding::audioStarted)
      .function("savedAudio", &EngineBinding::savedAudio)
      // Palette commands, the view model of a refresh and the file texts
      .function("runCommand", &EngineBinding::runCommand)
      .function("viewModel", &EngineBinding::viewModel)
      .function("openFile", &EngineBinding::openFile)
      .function("fileText", &EngineBinding::fileText)
      .function("keptText", &EngineBinding::keptText)
      .function("textTab", &EngineBinding::textTab);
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
  emscripten::function("buildViewModel", &brindlet::buildViewModelAnswer);
}
