// The typed face of the WebAssembly core. Every call is synchronous; records
// cross as JSON text, and a failed call throws an Error with the core's reason.
import type {
  AudioState,
  EditorOptions,
  Effect,
  EntryRange,
  KeyMap,
  KeyStroke,
  LoopTimes,
  CommandArgs,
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

// The engine object the module exports; JSON-valued members answer text.
export interface EditorEngineModule {
  ok(): boolean;
  status(): string;
  selection(): string;
  takeEffects(): string;
  load(docJson: string): boolean;
  markSaved(): void;
  undo(): string;
  redo(): string;
  claims(strokeJson: string): boolean;
  key(strokeJson: string): string;
  syncCapsLock(on: boolean): string;
  doc(): string;
  cursor(): number;
  setCursor(cursor: number): void;
  upperOctave(): boolean;
  dirty(): boolean;
  setDirty(dirty: boolean): void;
  audio(): string;
  audioPlaying(): boolean;
  // Song transport: the song link crosses as JSON text, '' for none.
  audioLoaded(path: string, duration: number, savedJson: string): string;
  audioEnded(): void;
  savedAudio(): string;
  // Palette commands: the arguments cross as JSON text, '' for none.
  runCommand(id: string, argsJson: string): string;
  viewModel(): string;
  duration(): number;
  setDuration(value: number): boolean;
  metronome(): boolean;
  setMetronome(on: boolean): void;
  countIn(): boolean;
  setCountIn(on: boolean): void;
  triplet(): boolean;
  setTriplet(on: boolean): void;
  tuplet(): number;
  setTuplet(size: number): boolean;
  modifierOverrides(): string;
  settingsText(settingsJson: string): string;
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
  // What a saved document keeps of the song, or null without one.
  savedAudio(): SavedAudio | null;
  // A palette command by id with the texts of its boxes (a missing one reads
  // as empty); answers the notices. An unknown id is refused with a notice.
  runCommand(id: string, args?: CommandArgs): string[];
  // The score view model of the current document, built in the core.
  viewModel(): ScoreViewModel;
  duration: number;
  metronome: boolean;
  countIn: boolean;
  triplet: boolean;
  tuplet: 5 | 6 | 7 | null;
  readonly modifierOverrides: StringModifiers;
  // The settings file's text for a `saveSettings` effect: the settings with
  // `stringModifiers` set to the current overrides, two-space JSON without a
  // final newline.
  settingsText(settings: UserSettings): string;
  // Frees the core's engine; the object is unusable afterwards.
  dispose(): void;
}

// What the Emscripten module exports (see core/wasm/bindings.cpp).
export interface CoreModule {
  lastError(): string;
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
  EditorEngine: new (optionsJson: string, clock: (() => number) | undefined) => EditorEngineModule;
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

export function wrapCore(module: CoreModule): Core {
  const answer = <T>(text: string): T => {
    if (text === '') throw new Error(module.lastError());
    return JSON.parse(text) as T;
  };
  // The table is fixed: read it once, then map search answers (ids) onto it.
  let commands: { rows: PaletteCommand[]; byId: Map<string, PaletteCommand> } | undefined;
  const palette = () => {
    if (!commands) {
      const rows = answer<PaletteCommand[]>(module.paletteCommands());
      commands = { rows, byId: new Map(rows.map((row) => [row.id, row])) };
    }
    return commands;
  };
  const unset = (seconds: number | null): number => seconds ?? NaN;
  const text = (answer: string): string => {
    if (answer === '') throw new Error(module.lastError());
    return answer;
  };
  return {
    // Document model and layout
    newDocument: (tuning) => answer<TabDocument>(module.newDocument(tuning ? JSON.stringify(tuning) : '')),
    layoutBars: (doc) => answer<TrackLayout>(module.layoutBars(JSON.stringify(doc))),

    // Tunings and structure edits

    // Text forms
    writeAlphaTex: (doc) => text(module.writeAlphaTex(JSON.stringify(doc))),
    texBody: (doc) => answer<TexBody>(module.texBody(JSON.stringify(doc))),
    serializeDocument: (doc, audio) =>
      text(module.serializeDocument(JSON.stringify(doc), audio ? JSON.stringify(audio) : '')),
    parseDocument: (fileText) => answer<ParsedDocument>(module.parseDocument(fileText)),
    textTab: (doc) => text(module.textTab(JSON.stringify(doc))),

    // Key map and editing engine
    keymap: () => answer<KeyMap>(module.keymap()),
    createEngine: (options) => wrapEngine(module, options),
    readSettings: (fileText) => {
      const json = text(module.readSettings(fileText ?? ''));
      const stringModifiers = JSON.parse(module.settingsOverrides(json)) as StringModifiers | null;
      return stringModifiers ? { json, stringModifiers } : { json };
    },

    // Palette commands, settings and song transport
    paletteCommands: () => palette().rows,
    searchCommands: (query) => {
      const { byId } = palette();
      return answer<string[]>(module.searchCommands(query)).flatMap((id) => byId.get(id) ?? []);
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

function wrapEngine(module: CoreModule, options: EditorOptions): EditorEngine {
  const { audioClock, ...records } = options;
  const engine = new module.EditorEngine(JSON.stringify(records), audioClock);
  if (!engine.ok()) {
    const reason = module.lastError();
    engine.delete();
    throw new Error(reason);
  }
  const check = (done: boolean): void => {
    if (!done) throw new Error(module.lastError());
  };
  const json = <T>(text: string): T => JSON.parse(text) as T;
  const text = (answer: string): string => {
    if (answer === '') throw new Error(module.lastError());
    return answer;
  };
  return {
    status: () => json<StatusRecord>(engine.status()),
    selection: () => json<EntryRange | null>(engine.selection()),
    takeEffects: () => json<Effect[]>(engine.takeEffects()),
    load: (doc) => check(engine.load(JSON.stringify(doc))),
    markSaved: () => engine.markSaved(),
    undo: () => json<string[]>(engine.undo()),
    redo: () => json<string[]>(engine.redo()),
    claims: (stroke) => engine.claims(JSON.stringify(stroke)),
    key: (stroke) => json<string[]>(text(engine.key(JSON.stringify(stroke)))),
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
    get cursor() {
      return engine.cursor();
    },
    set cursor(value: number) {
      engine.setCursor(value);
    },
    get upperOctave() {
      return engine.upperOctave();
    },
    get dirty() {
      return engine.dirty();
    },
    set dirty(value: boolean) {
      engine.setDirty(value);
    },
    get audio() {
      return json<AudioState | null>(engine.audio());
    },
    get audioPlaying() {
      return engine.audioPlaying();
    },
    audioLoaded: (path, duration, saved) => {
      const notices = engine.audioLoaded(path, duration, saved ? JSON.stringify(saved) : '');
      if (notices === '') throw new Error(module.lastError());
      return json<string[]>(notices);
    },
    audioEnded: () => engine.audioEnded(),
    savedAudio: () => json<SavedAudio | null>(engine.savedAudio()),
    runCommand: (id, args) => json<string[]>(text(engine.runCommand(id, args ? JSON.stringify(args) : ''))),
    viewModel: () => json<ScoreViewModel>(engine.viewModel()),
    get duration() {
      return engine.duration();
    },
    set duration(value: number) {
      check(engine.setDuration(value));
    },
    get metronome() {
      return engine.metronome();
    },
    set metronome(on: boolean) {
      engine.setMetronome(on);
    },
    get countIn() {
      return engine.countIn();
    },
    set countIn(on: boolean) {
      engine.setCountIn(on);
    },
    get triplet() {
      return engine.triplet();
    },
    set triplet(on: boolean) {
      engine.setTriplet(on);
    },
    get tuplet() {
      const size = engine.tuplet();
      return size === 0 ? null : (size as 5 | 6 | 7);
    },
    set tuplet(size: 5 | 6 | 7 | null) {
      check(engine.setTuplet(size ?? 0));
    },
    get modifierOverrides() {
      return json<StringModifiers>(engine.modifierOverrides());
    },
    settingsText: (settings) => text(engine.settingsText(settings.json)),
    dispose: () => engine.delete(),
  };
}

export async function createCore(
  factory: CoreModuleFactory,
  options?: { wasmBinary?: ArrayBuffer | Uint8Array },
): Promise<Core> {
  return wrapCore(await factory(options));
}
