// The palette's command runner: one table from command id to its handler and
// one dispatcher. Rows of the palette table that name a key action run that
// action; every other row has a handler here. The longer routines (bar
// changes, the pickup, sections, plucking patterns, bends, string modifiers)
// live in files of their own.
#include "editor/palette/command_runner.h"

#include <array>
#include <limits>

#include "document/rhythm.h"
#include "document/tunings.h"
#include "editor/engine/engine.h"
#include "editor/palette/command_parsers.h"
#include "editor/palette/modifier_commands.h"
#include "editor/palette/note_commands.h"
#include "json/ecma.h"
#include "util/ascii.h"

namespace brindlet {

using CommandHandler = void (*)(EditorEngine&, const CommandArgs&);
namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

void timeSignatureCommand(EditorEngine& e, const CommandArgs& args) {
  const std::string_view text = args.text("time");
  const std::optional<TimeSignature> ts = parseTimeSignature(text);
  if (!ts) {
    e.refuse(quoted(trimEcma(text)) + " isn't a time signature like 3/4");
    return;
  }
  BarChange change;
  change.timeSignature = *ts;
  e.barChange(change, "Time signature " + std::to_string(ts->beats) + "/" + std::to_string(ts->value));
}

void keySignatureCommand(EditorEngine& e, const CommandArgs& args) {
  const std::string_view text = args.text("keySig");
  const std::optional<int> key = parseKeySignature(text);
  if (!key) {
    e.refuse(quoted(trimEcma(text)) + " isn't a key like G, Bb or F#");
    return;
  }
  BarChange change;
  change.keySignature = *key;
  // Announced by its own name, so "bb" reads "Key of Bb".
  e.barChange(change, std::string("Key of ") + keyNames[static_cast<std::size_t>(*key + 7)]);
}

void tempoCommand(EditorEngine& e, const CommandArgs& args) {
  const std::optional<int> bpm = parseTempo(args.text("bpm"));
  if (!bpm) {
    e.refuse("Tempo must be a whole number from 20 to 400");
    return;
  }
  BarChange change;
  change.tempo = *bpm;
  e.barChange(change, "Tempo " + std::to_string(*bpm));
}

void tupletCommand(EditorEngine& e, const CommandArgs& args) {
  const std::optional<double> size = readNumberArgument(args.text("size"), Sign::none);
  for (const int s : tupletSizes) {
    if (size && *size == s) {
      e.startTuplet(s);
      return;
    }
  }
  e.refuse("A tuplet has 3, 5, 6 or 7 notes");
}

void tuningCommand(EditorEngine& e, const CommandArgs& args) {
  Expected<TuningRecord> tuning = readTuningText(args.text("tuning"), e.track().tuning);
  if (!tuning) {
    e.refuse(tuning.error());
    return;
  }
  e.docChange([&tuning](TabDocument& doc) { return setTuning(doc, *tuning); });
}

void tuneStringCommand(EditorEngine& e, const CommandArgs& args) {
  const std::string_view string = args.text("string");
  const std::string_view pitch = args.text("pitch");
  e.docChange([string, pitch](TabDocument& doc) { return retuneString(doc, string, pitch); });
}

void capoCommand(EditorEngine& e, const CommandArgs& args) {
  const std::string text = lowerAscii(trimEcma(args.text("fret")));
  // Unlike the other number boxes an empty capo box is no number: 0 is a
  // capo setting ("none"), so an empty box must not remove the capo.
  double fret = std::numeric_limits<double>::quiet_NaN();
  if (text == "none" || text == "off") {
    fret = 0;
  } else if (const std::optional<double> read = readDecimal(text, Sign::none)) {
    fret = *read;
  }
  e.docChange([fret](TabDocument& doc) { return setCapo(doc, fret); });
}

void transposeCommand(EditorEngine& e, const CommandArgs& args) {
  std::string_view text = trimEcma(args.text("semitones"));
  if (text.starts_with('+')) text.remove_prefix(1);
  const double semitones =
      readNumberArgument(text, Sign::allowed).value_or(std::numeric_limits<double>::quiet_NaN());
  const EntryRange range = e.selection().value_or(EntryRange{0, e.entries().size()});
  e.docChange([range, semitones](TabDocument& doc) { return transposeRange(doc, range, semitones); });
}

void toggleMetronome(EditorEngine& e, const CommandArgs&) {
  // Read when the tab is played; no document change.
  e.metronome = !e.metronome;
  e.notice(std::string("Metronome ") + EditorEngine::onOff(e.metronome));
}

void toggleCountIn(EditorEngine& e, const CommandArgs&) {
  e.countIn = !e.countIn;
  e.notice(std::string("Count-in ") + EditorEngine::onOff(e.countIn));
}

// A command whose whole work is the shell's: it queues the effect and says
// nothing, since the shell reports the outcome.
template <EffectType type>
void queue(EditorEngine& e, const CommandArgs&) {
  e.effect(Effect::of(type));
}

struct CommandRow {
  std::string_view id;
  CommandHandler run;
};

// Every row of the palette table without a key action, in table order.
const std::array<CommandRow, 26> kCommands = {{
    {"section", [](EditorEngine& e, const CommandArgs& a) { e.addSection(a); }},
    {"removeSection", [](EditorEngine& e, const CommandArgs&) { e.removeSection(); }},
    {"timeSignature", timeSignatureCommand},
    {"keySignature", keySignatureCommand},
    {"tempo", tempoCommand},
    {"pickup", [](EditorEngine& e, const CommandArgs& a) { e.setPickup(a.text("beats")); }},
    {"tuplet", tupletCommand},
    {"bendAmount", bendAmountCommand},
    {"tuning", tuningCommand},
    {"tuneString", tuneStringCommand},
    {"capo", capoCommand},
    {"transpose", transposeCommand},
    {"stringModifier", stringModifierCommand},
    {"showStringModifiers", [](EditorEngine& e, const CommandArgs&) { e.showStringModifiers(); }},
    {"resetStringModifiers", [](EditorEngine& e, const CommandArgs&) { e.resetStringModifiers(); }},
    {"pluckPattern", [](EditorEngine& e, const CommandArgs& a) { e.applyPluckPattern(a.text("pattern")); }},
    {"metronome", toggleMetronome},
    {"countIn", toggleCountIn},
    {"exportPdf", queue<EffectType::print>},
    {"exportGp", queue<EffectType::exportGp>},
    {"exportText", queue<EffectType::exportText>},
    {"loadAudio", queue<EffectType::loadAudio>},
    {"clearLoop", [](EditorEngine& e, const CommandArgs&) { e.clearLoop(); }},
    {"closeAudio", [](EditorEngine& e, const CommandArgs&) { e.closeAudio(); }},
    {"reconnectAudio", queue<EffectType::reconnectAudio>},
    {"help", queue<EffectType::help>},
}};

CommandHandler handlerOf(std::string_view id) {
  for (const CommandRow& row : kCommands) {
    if (row.id == id) return row.run;
  }
  return nullptr;
}

}  // namespace

bool hasCommandHandler(std::string_view id) { return handlerOf(id) != nullptr; }

std::vector<std::string> EditorEngine::runCommand(std::string_view id, const CommandArgs& args) {
  return runInput([this, id, &args] {
    const PaletteCommand* row = findCommand(id);
    if (row == nullptr) {
      refuse("Unknown command " + quoted(id));
      return;
    }
    if (row->action) {
      action(*row->action);
      return;
    }
    if (const CommandHandler run = handlerOf(id)) run(*this, args);
  });
}

}  // namespace brindlet
