// The typed face of the WebAssembly core. Every call is synchronous. Small
// records cross as JSON text; a call that can fail answers {"ok": value} or
// {"error": reason}, and the wrapper throws an Error with the core's reason.
// The score view model crosses in bulk form (the score text as one string,
// beat references and finger marks as flat integer arrays) and is built again
// only when the engine's document revision changed.
import type {
  AudioState,
  BeatRef,
  CommandArgs,
  EditingState,
  EditorOptions,
  Effect,
  EntryRange,
  FingerMark,
  KeyMap,
  KeyStroke,
  LoopTimes,
  PaletteCommand,
  ParsedDocument,
  SavedAudio,
  ScoreViewModel,
  SongTimes,
  StatusRecord,
  StringModifiers,
  TabDocument,
  TabEntry,
  TabTrack,
  TexBody,
  TrackLayout,
  TuningRecord,
  UserSettings,
} from './types.ts';

// The score view model as the engine object hands it over: `beats` holds
// bar and beat per entry (beat -1 for a bar-repeat sign), `fingers` bar,
// beat, string, fretting finger (0 for none) and the plucking finger's
// character code (0 for none) per mark. The arrays are views of the core's
// memory: read them before the next call into the module. `beatsKept` and
// `fingersKept` count the leading beats and marks equal to those of the
// engine's previous view model.
export interface ViewModelParts {
  tex: string;
  lineBreaks: Int32Array;
  beats: Int32Array;
  fingers: Int32Array;
  above: number;
  below: number;
  beatsKept: number;
  fingersKept: number;
}

// The engine object the module exports. Members named in the comments answer
// JSON text of an ok/error record; the others answer plain JSON or values.
export interface EditorEngineModule {
  // Record of true.
  configure(optionsJson: string): string;
  status(): string;
  selection(): string;
  takeEffects(): string;
  revision(): number;
  changes(): number;
  // Record of true.
  load(docJson: string): string;
  markSaved(): void;
  undo(): string;
  redo(): string;
  // Record of a boolean.
  claims(strokeJson: string): string;
  // Record of the notices.
  key(strokeJson: string): string;
  syncCapsLock(on: boolean): string;
  doc(): string;
  tuning(): string;
  entryCount(): number;
  cursor(): number;
  upperOctave(): boolean;
  dirty(): boolean;
  audio(): string;
  audioPlaying(): boolean;
  duration(): number;
  metronome(): boolean;
  countIn(): boolean;
  triplet(): boolean;
  // 0 for none.
  tuplet(): number;
  // Record of true.
  restoreEditing(stateJson: string): string;
  modifierOverrides(): string;
  // Record of the text.
  settingsText(settingsJson: string): string;
  // Song transport: the song link crosses as JSON text, '' for none. Record
  // of the notices.
  audioLoaded(path: string, duration: number, savedJson: string): string;
  audioEnded(): void;
  // Record of the notices.
  audioStarted(): string;
  savedAudio(): string;
  // Palette commands: the arguments cross as JSON text, '' for none. Record
  // of the notices.
  runCommand(id: string, argsJson: string): string;
  viewModel(): ViewModelParts;
  // Record of the song link or null.
  openFile(text: string): string;
  fileText(): string;
  keptText(): string;
  textTab(): string;
  delete(): void;
}

// The editing engine as the shell uses it. The document stays in the core;
// reading `doc`, `track` or `entries` answers a fresh copy.
export interface EditorEngine {
  status(): StatusRecord;
  selection(): EntryRange | null;
  takeEffects(): Effect[];
  load(doc: TabDocument): void;
  markSaved(): void;
  // Inputs that answer their notices.
  undo(): string[];
  redo(): string[];
  // True when the editor takes the key; the shell then keeps it (and its
  // key-up) from the page and, for a key-down, calls `key`.
  claims(stroke: KeyStroke): boolean;
  // One claimed key-down.
  key(stroke: KeyStroke): string[];
  // The Caps Lock state the host reports when the window gains focus.
  syncCapsLock(on: boolean): string[];
  readonly doc: TabDocument;
  readonly track: TabTrack;
  readonly entries: TabEntry[];
  // The first track's tuning and entry count, without reading the document.
  readonly tuning: TuningRecord;
  readonly entryCount: number;
  // Changes with every change of the document; an unchanged revision means
  // an unchanged document.
  readonly revision: number;
  // Changes every time something marks the document unsaved (an edit, undo,
  // redo, the song, its loop or speed), also when it was unsaved already.
  readonly changes: number;
  // Written after a reconnect: the cursor is clamped to the entry count.
  cursor: number;
  readonly upperOctave: boolean;
  dirty: boolean;
  readonly audio: AudioState | null;
  readonly audioPlaying: boolean;
  // Song transport. The song player has loaded a song of `duration` seconds
  // (finite, above 0); with the document's saved song link its loop and
  // speed are taken over. Answers the notices.
  audioLoaded(path: string, duration: number, saved?: SavedAudio | null): string[];
  // The song player reached the end of the song; answers nothing.
  audioEnded(): void;
  // The song asked to play has begun to move; answers the notices ("Audio
  // playing", or none when it is no longer meant to play).
  audioStarted(): string[];
  // What a saved document keeps of the song, or null without one.
  savedAudio(): SavedAudio | null;
  // A palette command by id with the texts of its boxes (a missing one reads
  // as empty); answers the notices. An unknown id is refused with a notice.
  runCommand(id: string, args?: CommandArgs): string[];
  // The score view model of the current document, built in the core; the
  // same object again while the document is unchanged.
  viewModel(): ScoreViewModel;
  // Reads a document file text and loads its document as `load` does;
  // answers the file's song link. Throws an Error whose message is the
  // reader's refusal ("This Brindlet file is damaged", …), changing nothing.
  openFile(text: string): SavedAudio | null;
  // The document file text of the document with its song link.
  fileText(): string;
  // The same without white space (a quarter of the length), which openFile
  // reads too: the work as the page keeps it in its window storage.
  keptText(): string;
  // The plain-text tab of the document.
  textTab(): string;
  // The note length, switches and modes; each written as `restoreEditing` writes it.
  duration: number;
  metronome: boolean;
  countIn: boolean;
  triplet: boolean;
  tuplet: 5 | 6 | 7 | null;
  // Writes back what a reconnect keeps of the editing state (the members
  // given): the cursor is clamped to the entry count, triplet mode ends a
  // tuplet mode and a tuplet mode ends triplet mode. Throws an Error with the
  // reason for a bad value, writing nothing.
  restoreEditing(state: EditingState): void;
  readonly modifierOverrides: StringModifiers;
  // The settings file's text for a `saveSettings` effect: the settings with
  // `stringModifiers` set to the current overrides, two-space JSON without a
  // final newline.
  settingsText(settings: UserSettings): string;
  // Frees the core's engine; the object is unusable afterwards.
  dispose(): void;
}

// What the Emscripten module exports (see core/wasm/bindings.cpp).
// Every member that takes JSON text answers the JSON text of an ok/error
// record, except readSettings and settingsOverrides, which cannot fail.
export interface CoreModule {
  // Document model and layout
  newDocument(tuningJson: string): string;
  layoutBars(docJson: string): string;

  // Tunings and structure edits

  // Text forms
  writeAlphaTex(docJson: string): string;
  texBody(docJson: string): string;
  serializeDocument(docJson: string, audioJson: string): string;
  parseDocument(text: string): string;
  textTab(docJson: string): string;

  // Key map and editing engine
  keymap(): string;
  EditorEngine: new (clock: (() => number) | undefined) => EditorEngineModule;
  readSettings(text: string): string;
  settingsOverrides(settingsJson: string): string;

  // Palette commands, settings and song transport
  paletteCommands(): string;
  searchCommands(query: string): string;
  // The loop arithmetic takes and answers plain numbers so that the song
  // player's 10 ms watch pays no JSON: NaN stands for a loop end that is not
  // set, and loopWrap answers NaN when there is nothing to wrap to.
  hasLoop(loopStart: number, loopEnd: number): boolean;
  playStart(t: number, duration: number, loopStart: number, loopEnd: number): number;
  loopWrap(previous: number, current: number, loopStart: number, loopEnd: number): number;
  clampTime(t: number, duration: number): number;
  formatTime(seconds: number): string;
  loopEndSlack(): number;
  buildViewModel(docJson: string): string;
}

export type CoreModuleFactory = (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<CoreModule>;

export interface Core {
  // Document model and layout
  newDocument(tuning?: TuningRecord): TabDocument;
  layoutBars(doc: TabDocument): TrackLayout;

  // Tunings and structure edits

  // Text forms
  // The whole score text of track 0, every line ending in a line feed.
  writeAlphaTex(doc: TabDocument): string;
  // The bars line with one beat reference per entry.
  texBody(doc: TabDocument): TexBody;
  // The document file's text.
  serializeDocument(doc: TabDocument, audio?: SavedAudio): string;
  // Throws an Error whose message is the refusal to show ("This isn't a Brindlet file", …).
  parseDocument(text: string): ParsedDocument;
  textTab(doc: TabDocument): string;

  // Key map and editing engine
  keymap(): KeyMap;
  createEngine(options: EditorOptions): EditorEngine;
  // The settings file's text as `read_settings` answered it (null when there
  // is none); anything but a JSON object gives empty settings.
  readSettings(text: string | null): UserSettings;

  // Palette commands, settings and song transport
  // The thirty commands in table order (the same objects on every call).
  paletteCommands(): readonly PaletteCommand[];
  // The rows matching a query, in table order; an empty query gives all.
  searchCommands(query: string): PaletteCommand[];
  // Loop arithmetic over an AudioState (or any record with its members); a
  // time that is not a finite number counts as 0.
  hasLoop(audio: LoopTimes): boolean;
  playStart(audio: SongTimes, t: number): number;
  loopWrap(audio: LoopTimes, previous: number, current: number): number | null;
  clampTime(audio: Pick<SongTimes, 'duration'>, t: number): number;
  formatTime(seconds: number): string;
  readonly loopEndSlack: number;
  // The score view model of a document: score text, line-break bars, one
  // beat reference per entry and the finger marks with their row counts.
  buildViewModel(doc: TabDocument): ScoreViewModel;
}

// The value of an ok/error record; a failure becomes an Error with the
// core's reason.
function answer<T>(text: string): T {
  const record = JSON.parse(text) as { ok: T } | { error: string };
  if ('error' in record) throw new Error(record.error);
  return record.ok;
}

const json = <T>(text: string): T => JSON.parse(text) as T;

export function wrapCore(module: CoreModule): Core {
  // The table is fixed: read it once, then map search answers (ids) onto it.
  let commands: { rows: PaletteCommand[]; byId: Map<string, PaletteCommand> } | undefined;
  const palette = () => {
    if (!commands) {
      const rows = json<PaletteCommand[]>(module.paletteCommands());
      commands = { rows, byId: new Map(rows.map((row) => [row.id, row])) };
    }
    return commands;
  };
  const unset = (seconds: number | null): number => seconds ?? NaN;
  return {
    // Document model and layout
    newDocument: (tuning) => answer<TabDocument>(module.newDocument(tuning ? JSON.stringify(tuning) : '')),
    layoutBars: (doc) => answer<TrackLayout>(module.layoutBars(JSON.stringify(doc))),

    // Tunings and structure edits

    // Text forms
    writeAlphaTex: (doc) => answer<string>(module.writeAlphaTex(JSON.stringify(doc))),
    texBody: (doc) => answer<TexBody>(module.texBody(JSON.stringify(doc))),
    serializeDocument: (doc, audio) =>
      answer<string>(module.serializeDocument(JSON.stringify(doc), audio ? JSON.stringify(audio) : '')),
    parseDocument: (fileText) => answer<ParsedDocument>(module.parseDocument(fileText)),
    textTab: (doc) => answer<string>(module.textTab(JSON.stringify(doc))),

    // Key map and editing engine
    keymap: () => json<KeyMap>(module.keymap()),
    createEngine: (options) => wrapEngine(module, options),
    readSettings: (fileText) => {
      const settings = module.readSettings(fileText ?? '');
      const stringModifiers = json<StringModifiers | null>(module.settingsOverrides(settings));
      return stringModifiers ? { json: settings, stringModifiers } : { json: settings };
    },

    // Palette commands, settings and song transport
    paletteCommands: () => palette().rows,
    searchCommands: (query) => {
      const { byId } = palette();
      return json<string[]>(module.searchCommands(query)).flatMap((id) => byId.get(id) ?? []);
    },
    hasLoop: (audio) => module.hasLoop(unset(audio.loopStart), unset(audio.loopEnd)),
    playStart: (audio, t) => module.playStart(t, audio.duration, unset(audio.loopStart), unset(audio.loopEnd)),
    loopWrap: (audio, previous, current) => {
      const to = module.loopWrap(previous, current, unset(audio.loopStart), unset(audio.loopEnd));
      return Number.isNaN(to) ? null : to;
    },
    clampTime: (audio, t) => module.clampTime(t, audio.duration),
    formatTime: (seconds) => module.formatTime(seconds),
    loopEndSlack: module.loopEndSlack(),
    buildViewModel: (doc) => answer<ScoreViewModel>(module.buildViewModel(JSON.stringify(doc))),
  };
}

// The view model's objects from its bulk form, members in the order the
// core's JSON form writes them. Beat references and finger marks equal to
// those of the previous model (the engine's previous one, whose leading
// records the parts count as kept) are taken over from it, so that a key
// that changes one bar makes few new objects.
export function viewModelOf(parts: ViewModelParts, previous?: ScoreViewModel): ScoreViewModel {
  const b = parts.beats;
  const oldBeats = previous?.beats ?? [];
  const beatsKept = Math.min(previous ? parts.beatsKept : 0, oldBeats.length, b.length / 2);
  const beats: BeatRef[] = oldBeats.slice(0, beatsKept);
  for (let i = beatsKept; i < b.length / 2; i++) {
    const bar = b[2 * i];
    const beat = b[2 * i + 1] < 0 ? null : b[2 * i + 1];
    const old = oldBeats[i];
    beats.push(old !== undefined && old.bar === bar && old.beat === beat ? old : { bar, beat });
  }
  const f = parts.fingers;
  const oldFingers = previous?.fingers ?? [];
  const fingersKept = Math.min(previous ? parts.fingersKept : 0, oldFingers.length, f.length / 5);
  const fingers: FingerMark[] = oldFingers.slice(0, fingersKept);
  for (let i = fingersKept, k = 5 * fingersKept; k < f.length; i++, k += 5) {
    const bar = f[k];
    const beat = f[k + 1] < 0 ? null : f[k + 1];
    const lf = f[k + 3] === 0 ? undefined : f[k + 3];
    const rf = f[k + 4] === 0 ? undefined : (String.fromCharCode(f[k + 4]) as FingerMark['rf']);
    const old = oldFingers[i];
    if (
      old !== undefined &&
      old.ref.bar === bar &&
      old.ref.beat === beat &&
      old.string === f[k + 2] &&
      old.lf === lf &&
      old.rf === rf
    ) {
      fingers.push(old);
      continue;
    }
    const mark: FingerMark = { ref: { bar, beat }, string: f[k + 2] };
    if (lf !== undefined) mark.lf = lf;
    if (rf !== undefined) mark.rf = rf;
    fingers.push(mark);
  }
  return {
    tex: parts.tex,
    lineBreaks: Array.from(parts.lineBreaks),
    beats,
    fingers,
    fingerStack: { above: parts.above, below: parts.below },
  };
}

function wrapEngine(module: CoreModule, options: EditorOptions): EditorEngine {
  const { audioClock, ...records } = options;
  const engine = new module.EditorEngine(audioClock);
  try {
    answer<true>(engine.configure(JSON.stringify(records)));
  } catch (e) {
    engine.delete();
    throw e;
  }
  const restore = (state: EditingState): void => {
    answer<true>(engine.restoreEditing(JSON.stringify(state)));
  };
  let cached: { revision: number; model: ScoreViewModel } | undefined;
  return {
    status: () => json<StatusRecord>(engine.status()),
    selection: () => json<EntryRange | null>(engine.selection()),
    takeEffects: () => json<Effect[]>(engine.takeEffects()),
    load: (doc) => {
      answer<true>(engine.load(JSON.stringify(doc)));
    },
    markSaved: () => engine.markSaved(),
    undo: () => json<string[]>(engine.undo()),
    redo: () => json<string[]>(engine.redo()),
    claims: (stroke) => answer<boolean>(engine.claims(JSON.stringify(stroke))),
    key: (stroke) => answer<string[]>(engine.key(JSON.stringify(stroke))),
    syncCapsLock: (on) => json<string[]>(engine.syncCapsLock(on)),
    get doc() {
      return json<TabDocument>(engine.doc());
    },
    get track() {
      return this.doc.tracks[0];
    },
    get entries() {
      return this.doc.tracks[0].entries;
    },
    get tuning() {
      return json<TuningRecord>(engine.tuning());
    },
    get entryCount() {
      return engine.entryCount();
    },
    get revision() {
      return engine.revision();
    },
    get changes() {
      return engine.changes();
    },
    get cursor() {
      return engine.cursor();
    },
    set cursor(cursor: number) {
      restore({ cursor });
    },
    get upperOctave() {
      return engine.upperOctave();
    },
    get dirty() {
      return engine.dirty();
    },
    set dirty(dirty: boolean) {
      restore({ dirty });
    },
    get audio() {
      return json<AudioState | null>(engine.audio());
    },
    get audioPlaying() {
      return engine.audioPlaying();
    },
    audioLoaded: (path, duration, saved) =>
      answer<string[]>(engine.audioLoaded(path, duration, saved ? JSON.stringify(saved) : '')),
    audioEnded: () => engine.audioEnded(),
    audioStarted: () => answer<string[]>(engine.audioStarted()),
    savedAudio: () => json<SavedAudio | null>(engine.savedAudio()),
    runCommand: (id, args) => answer<string[]>(engine.runCommand(id, args ? JSON.stringify(args) : '')),
    viewModel: () => {
      const revision = engine.revision();
      if (cached?.revision !== revision) cached = { revision, model: viewModelOf(engine.viewModel(), cached?.model) };
      return cached.model;
    },
    openFile: (text) => answer<SavedAudio | null>(engine.openFile(text)),
    fileText: () => engine.fileText(),
    keptText: () => engine.keptText(),
    textTab: () => engine.textTab(),
    get duration() {
      return engine.duration();
    },
    set duration(duration: number) {
      restore({ duration });
    },
    get metronome() {
      return engine.metronome();
    },
    set metronome(metronome: boolean) {
      restore({ metronome });
    },
    get countIn() {
      return engine.countIn();
    },
    set countIn(countIn: boolean) {
      restore({ countIn });
    },
    get triplet() {
      return engine.triplet();
    },
    set triplet(triplet: boolean) {
      restore({ triplet });
    },
    get tuplet() {
      const size = engine.tuplet();
      return size === 0 ? null : (size as 5 | 6 | 7);
    },
    set tuplet(tuplet: 5 | 6 | 7 | null) {
      restore({ tuplet });
    },
    restoreEditing: restore,
    get modifierOverrides() {
      return json<StringModifiers>(engine.modifierOverrides());
    },
    settingsText: (settings) => answer<string>(engine.settingsText(settings.json)),
    dispose: () => engine.delete(),
  };
}

export async function createCore(
  factory: CoreModuleFactory,
  options?: { wasmBinary?: ArrayBuffer | Uint8Array },
): Promise<Core> {
  return wrapCore(await factory(options));
}
