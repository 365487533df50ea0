// The one editing engine: the document being edited and everything about the
// editing around it (cursor, selection, note length, modes, the open input
// field, clipboard, pending marks, string-modifier overrides, the song's
// transport record, undo history, notices and the effect queue).
//
// It is headless: every input is one synchronous call that runs to completion,
// answers notice texts and leaves requests for the outside world as effects.
// Its handlers live in files of their own per concern (key dispatch and entry,
// editing actions, input fields, palette commands, song transport); this file
// and engine.cpp hold the state and the recording edits they share.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/edit_result.h"
#include "document/model.h"
#include "document/saved_audio.h"
#include "editor/engine/effect.h"
#include "editor/fields/input_field.h"
#include "editor/keys/keymap.h"
#include "editor/palette/palette_table.h"
#include "editor/transport/audio_state.h"
#include "util/expected.h"

namespace brindlet {

struct EditorOptions {
  KeyMap keymap = ::brindlet::keymap;
  // "mac", "windows" or "linux": decides the command modifier.
  std::string platform = "linux";
  // The song's playback position in seconds; without one the position is 0.
  std::function<double()> audioClock;
  std::optional<StringModifiers> modifierOverrides;
  // The document to start with; it must have at least one track.
  std::optional<TabDocument> doc;
};

// One step of the undo or redo history. The document copy shares its
// entries with the documents before and after it, so a step holds only what
// its edit changed.
struct UndoStep {
  TabDocument doc;
  int cursor = 0;
};

struct FieldStatus {
  std::string kind;
  std::string text;
  friend bool operator==(const FieldStatus&, const FieldStatus&) = default;
};

// What the status strip draws, members in the order it reads them.
struct StatusRecord {
  int duration = 4;
  bool upperOctave = false;
  bool triplet = false;
  std::optional<int> tuplet;
  bool palmMute = false;
  bool letRing = false;
  bool insertMode = false;
  bool stackPending = false;
  std::optional<FieldStatus> field;
  std::optional<EntryRange> selection;
  bool metronome = false;
  bool countIn = false;
  std::optional<std::string> pendingSection;  // the pending section's label
  bool dirty = false;
  friend bool operator==(const StatusRecord&, const StatusRecord&) = default;
};

// The editing state the shell writes back after a reconnect, when the page
// was reloaded and the document loaded again; a member left empty is not
// written.
struct EditingState {
  std::optional<int> cursor = {};    // held within 0 and the entry count
  std::optional<int> duration = {};  // a note value: 1, 2, 4, 8, 16 or 32
  std::optional<bool> metronome = {};
  std::optional<bool> countIn = {};
  std::optional<bool> triplet = {};  // on ends a tuplet mode
  // 5, 6 or 7, or no tuplet mode (an empty inner value); a tuplet mode ends
  // triplet mode.
  std::optional<std::optional<int>> tuplet = {};
  std::optional<bool> dirty = {};
};

class EditorEngine {
 public:
  explicit EditorEngine(EditorOptions options = {});

  // --- State (the shell reads these; after a reconnect it writes cursor,
  // duration, metronome, countIn, triplet, tuplet and dirty).
  TabDocument doc;
  int cursor = 0;             // between entries: entry i lies between i and i + 1
  std::optional<int> anchor;  // the fixed end of the selection
  int duration = 4;           // note value of new entries: 1, 2, 4, 8, 16 or 32
  bool upperOctave = false;   // Caps Lock: fret keys give frets 13 to 24
  bool triplet = false;       // triplet mode
  std::optional<int> tuplet;  // 5, 6 or 7; never set while triplet is on
  bool palmMute = false;
  bool letRing = false;
  bool insertMode = false;    // off is overwrite mode
  bool stackPending = false;  // the next fret key adds to the entry before the cursor
  bool metronome = false;
  bool countIn = false;
  bool dirty = false;  // unsaved changes
  std::optional<InputField> field;
  std::optional<std::vector<TabEntry>> clipboard;  // copied entries, without bar marks
  std::optional<SectionMark> pendingSection;       // waits for the next entry placed at the end
  std::optional<BarChange> pendingChange;          // likewise
  StringModifiers modifierOverrides;
  std::optional<AudioState> audio;
  bool audioPlaying = false;  // the song is meant to be playing
  KeyMap keymap;
  std::string platform;
  std::vector<UndoStep> undoStack;   // oldest first
  std::vector<UndoStep> redoStack;   // most recently undone last
  std::vector<std::string> notices;  // of the current input
  std::vector<Effect> effects;
  std::function<double()> clock;

  // The edited track (the document's first) and its entries, read afresh so
  // they follow the document through load, undo and redo.
  TabTrack& track() { return doc.tracks[0]; }
  const TabTrack& track() const { return doc.tracks[0]; }
  EntryList& entries() { return track().entries; }
  const EntryList& entries() const { return track().entries; }
  int entryCount() const { return static_cast<int>(entries().size()); }

  // --- Reading
  StatusRecord status() const;
  std::optional<EntryRange> selection() const;
  std::vector<Effect> takeEffects();
  // The string-modifier map of the current tuning's family.
  const ModifierMap& modifiers() const;

  // Changes with every change of the document (a recorded step, undo, redo,
  // load), so that an unchanged revision means an unchanged document and a
  // refresh can keep what it built from it.
  unsigned revision() const { return revision_; }
  // Changes every time something marks the document unsaved (a recorded
  // step, undo, redo, a change of the song, its loop or its speed), also
  // when it was unsaved already. A save that finds it unchanged after its
  // write knows the file holds everything.
  unsigned changes() const { return changes_; }

  // --- Inputs handled here
  void load(TabDocument newDoc);
  void markSaved();
  // Sets the unsaved flag for a change that a save must not hide.
  void markChanged();
  // Writes back the editing state of a reconnect. A bad value is refused with
  // its text and nothing is written; the triplet and tuplet modes exclude
  // each other, so giving both on is refused too.
  std::optional<std::string> restoreEditing(const EditingState& state);

  // --- The document file texts of the engine's document
  // Reads a document file text and loads its document as `load` does;
  // answers the file's song link. A refused text (with the reader's own
  // words) changes nothing.
  Expected<std::optional<SavedAudio>> openFile(std::string_view text);
  // The document file text of the document with the song link.
  std::string fileText() const;
  // The same without white space, which openFile reads too: the work as the
  // page keeps it in its window storage, where room is scarce.
  std::string keptText() const;
  // The plain-text tab of the document.
  std::string textTab() const;

  // --- Operations the handlers share
  void effect(Effect e);
  void notice(std::string text);
  // A refusal: one notice, after which the handler changes nothing.
  void refuse(std::string text);
  static const char* onOff(bool value) { return value ? "on" : "off"; }

  // Runs an input that answers notices (a key stroke, a Caps Lock resync, a
  // song loaded, a palette command): a new list, then the body; answers the
  // list. An answered list is a copy, so later inputs never change it.
  template <class Body>
  std::vector<std::string> runInput(Body&& body) {
    notices = {};
    std::forward<Body>(body)();
    return notices;
  }

  // Runs an edit of the document as one undoable step. The step is recorded
  // even when the edit changes nothing, so handlers refuse before this.
  template <class Edit>
  void commit(Edit&& edit) {
    TabDocument before = doc;
    const int cursorBefore = cursor;
    std::forward<Edit>(edit)();
    pushUndo(std::move(before), cursorBefore);
  }

  // Runs a document operation that may refuse (it answers a result with
  // `ok` and `notice`): one undoable step, or, on a refusal, no trace at all
  // (the document is put back even if the operation changed part of it).
  template <class Operation>
  void docChange(Operation&& operation) {
    TabDocument before = doc;
    const auto result = std::forward<Operation>(operation)(doc);
    if (!result.ok) {
      doc = std::move(before);
      if (const std::string* text = noticeText(result.notice)) refuse(*text);
      return;
    }
    pushUndo(std::move(before));
    if (const std::string* text = noticeText(result.notice)) notice(*text);
  }

  // Records a step whose copy the caller took: clears redo, sets dirty.
  void pushUndo(TabDocument before);
  void pushUndo(TabDocument before, int cursorBefore);
  void undo();
  void redo();

  // Runs one key-map action by id; an id without a handler does nothing.
  void action(std::string_view id);

  // --- Key dispatch and note entry
  // True when the editor takes the key (the shell then keeps it from the page).
  bool claims(const KeyStroke& stroke) const;
  // One key-down; answers its notices.
  std::vector<std::string> key(const KeyStroke& stroke);
  // The Caps Lock state the host reports on window focus; answers its notices.
  std::vector<std::string> syncCapsLock(bool on);
  // Takes the Caps Lock state, announcing a change.
  void applyCaps(bool on);
  // Enters the note of one fret key on the string the combination chooses.
  void fretKey(std::string_view code, const ModifierCombination& combination);
  // A new note with the palm-mute and let-ring modes applied.
  TabNote newNote(int string, int fret, std::vector<std::string> tech = {}) const;
  // A new entry at the current note length and tuplet mode.
  TabEntry newEntry(std::vector<TabNote> notes) const;
  // Puts the entry at the cursor (overwriting, or inserting in insert mode or
  // at the end) and moves the cursor past it. Runs inside commit.
  void place(TabEntry entry);
  // Takes entries [start, start + count) out and carries their bar marks on to
  // the entry after them (or before them at the end). Runs inside commit; the
  // caller sets the cursor.
  void remove(std::size_t start, std::size_t count);
  // The entry before the cursor, or null at position 0.
  const TabEntry* last() const;
  // Adds a technique to every note of the last entry, or removes it from every
  // note when all of them have it.
  void toggleTechnique(std::string_view technique);
  // Flips the respelling of the last entry's black-key notes.
  void flipSpelling();
  // Turns triplet mode on, or ends any tuplet mode.
  void toggleTriplet();
  // Starts a tuplet mode of 3, 5, 6 or 7, ending another one first.
  void startTuplet(int size);
  // Ends the tuplet mode, completing the open group with rests.
  void endTuplet();
  // Plays the tab from the cursor (from the last bar at the end).
  void playFromCursor();

  // --- Editing actions
  // Moves the cursor one entry (delta -1 or +1), refusing past either end.
  // The selection is left as it is.
  void moveCursor(int delta);
  // Moves the single note before the cursor to the next higher (+1) or
  // lower (-1) string at the same pitch.
  void moveString(int delta);
  // Deletes the selection, else the entry before the cursor.
  void backspace();
  // Opens the repeat-count field on the repeat at the target bars, or on a
  // new repeat there.
  void openRepeat();

  // --- Input fields
  // The keys of an open field: every stroke goes here while one is open.
  void fieldKey(const KeyStroke& stroke);
  // Close the open field of that kind and apply it.
  void commitChord();
  void commitFingering();
  void commitCount();

  // --- Song transport
  // Marks the song as not playing and asks the shell to pause it.
  void pauseAudio();
  // A song the song player has loaded (an input that answers notices): with
  // the document's saved state its speed and a loop that still fits are
  // taken over and the unsaved state is left alone; without, the speed of
  // the song before carries over and the unsaved state is set.
  std::vector<std::string> audioLoaded(std::string path, double duration,
                                       std::optional<SavedAudio> saved = std::nullopt);
  // The song player reached the end of the song. Adds no notice.
  void audioEnded();
  // The song that was asked to play has begun to move (an input that
  // answers notices): "Audio playing", with the speed below 100 %; nothing
  // when it is no longer meant to play.
  std::vector<std::string> audioStarted();
  // What a saved document keeps of the song; none without one.
  std::optional<SavedAudio> savedAudio() const;
  // The song keys: every id beginning "audio." (an unknown one does nothing).
  void audioAction(std::string_view id);
  // The palette's song commands; they add their notices to the list of the
  // input that runs them.
  void clearLoop();
  void closeAudio();

  // --- Palette commands
  // Runs the palette command with that id (an input that answers notices); a
  // missing argument reads as an empty text.
  std::vector<std::string> runCommand(std::string_view id, const CommandArgs& args = {});
  // A time, key or tempo change of the cursor's bar (one member of `change`
  // set), announced with `label`; after a full last bar it waits for the
  // next note.
  void barChange(const BarChange& change, const std::string& label);
  // The pickup bar from a number of beats as typed ("none" removes it).
  void setPickup(std::string_view beats);
  // A section marker on the cursor's bar from the section command's boxes.
  void addSection(const CommandArgs& args);
  void removeSection();
  // Plucking fingers from a pattern such as "pima" on the selected single notes.
  void applyPluckPattern(std::string_view pattern);
  void showStringModifiers();
  void resetStringModifiers();

 private:
  static const std::string* noticeText(const std::string& text) { return &text; }
  static const std::string* noticeText(const std::optional<std::string>& text) {
    return text ? &*text : nullptr;
  }
  void restore(std::vector<UndoStep>& from, std::vector<UndoStep>& to, const char* emptyText);

  unsigned revision_ = 0;
  unsigned changes_ = 0;
};

}  // namespace brindlet
