// The records that cross the core boundary, as the core writes them in JSON.
// Optional members are absent when not set.

export type TimeSignature = [beats: number, value: number];

export interface SectionMark {
  label: string;
  newLine: boolean;
  timeSignature?: TimeSignature;
  keySignature?: number;
  tempo?: number;
}

export interface BarChange {
  timeSignature?: TimeSignature;
  keySignature?: number;
  tempo?: number;
}

export type Ending = 'first' | 'last';

export interface BarMarks {
  section?: SectionMark;
  change?: BarChange;
  repeatStart?: true;
  repeatEnd?: number;
  ending?: Ending;
}

export type Technique =
  | 'accent' | 'bend' | 'dead' | 'ghost' | 'harmonic' | 'legato'
  | 'letRing' | 'palmMute' | 'pop' | 'slap' | 'slide' | 'vibrato';

export interface TabNote {
  string: number;
  fret: number;
  tech: Technique[];
  tied?: true;
  respell?: true;
  bend?: number;
  lf?: number;
  rf?: 'p' | 'i' | 'm' | 'a' | 'c';
}

export interface TabEntry {
  notes: TabNote[];
  duration: number;
  dotted?: true;
  triplet?: true;
  tuplet?: number;
  barRepeat?: number;
  marks?: BarMarks;
}

export interface TuningString {
  slot: string;
  pitch: number;
}

export interface TuningRecord {
  id: string;
  name: string;
  instrument: 'bass' | 'guitar';
  family: string;
  strings: TuningString[];
}

export interface TabTrack {
  name: string;
  tuning: TuningRecord;
  capo: number;
  entries: TabEntry[];
}

export interface TabDocument {
  version: number;
  timeSignature: TimeSignature;
  keySignature: number;
  tempo: number;
  pickupTicks?: number;
  tracks: TabTrack[];
}

export type Simile = 'simple' | 'firstOfDouble' | 'secondOfDouble';

export interface LayoutBar {
  index: number;
  capacity: number;
  timeSignature: TimeSignature;
  keySignature: number;
  tempo: number;
  repeatStart: boolean;
  repeatEnd: number;
  isPickup: boolean;
  lineBreak: boolean;
  firstEntry: number;
  section?: SectionMark;
  ending?: Ending;
  simile?: Simile;
}

export interface LayoutPiece {
  entry: number;
  bar: number;
  duration: number;
  dotted: boolean;
  carried: boolean;
}

export interface TrackLayout {
  bars: LayoutBar[];
  pieces: LayoutPiece[];
  entryBar: number[];
}

// Text forms

// Which rendered beat stands for an entry; beat is null for a bar-repeat sign.
export interface BeatRef {
  bar: number;
  beat: number | null;
}

export interface TexBody {
  bars: string;
  beats: BeatRef[];
}

// What the score view shows of a document on a refresh.
export interface FingerMark {
  ref: BeatRef;
  string: number;
  lf?: number;
  rf?: 'p' | 'i' | 'm' | 'a' | 'c';
}

// The most fretting-finger marks (above) and plucking-finger marks (below) on
// any one entry; 0 when there are none.
export interface FingerStack {
  above: number;
  below: number;
}

export interface ScoreViewModel {
  tex: string;
  lineBreaks: number[];
  beats: BeatRef[];
  fingers: FingerMark[];
  fingerStack: FingerStack;
}

export interface ParsedDocument {
  doc: TabDocument;
  audio?: SavedAudio;
}

// Key map and editing engine

export type Platform = 'mac' | 'windows' | 'linux';

export interface FretKeyRow {
  normal: number;
  caps: number;
}

export type ModifierCombination =
  | 'none' | 'Shift' | 'Ctrl' | 'Alt' | 'Shift+Ctrl' | 'Shift+Alt' | 'Ctrl+Alt' | 'Shift+Ctrl+Alt';

// Combination to string slot name, in the order the combinations were set.
export type ModifierMap = Partial<Record<ModifierCombination, string>>;

// Tuning family name to its map.
export type StringModifiers = Record<string, ModifierMap>;

export interface KeyBinding {
  action: string;
  keys: string;
  code: string;
  mod: boolean;
  shift: boolean;
  alt: boolean;
}

export interface KeyMap {
  generatedFrom: string;
  brindlet: Record<string, FretKeyRow>;
  stringModifiers: StringModifiers;
  bindings: KeyBinding[];
}

export interface KeyStroke {
  code: string;
  shift?: boolean;
  ctrl?: boolean;
  alt?: boolean;
  meta?: boolean;
  capsLock?: boolean;
  repeat?: boolean;
}

export type KeyHit =
  | { type: 'fret'; code: string; shift: boolean; ctrl: boolean; alt: boolean }
  | { type: 'action'; action: string }
  | null;

// Entries [from, to) of the selection.
export type EntryRange = [from: number, to: number];

export interface FieldStatus {
  kind: 'chord' | 'fingering' | 'count' | 'modifier';
  text: string;
}

export interface StatusRecord {
  duration: number;
  upperOctave: boolean;
  triplet: boolean;
  tuplet: 5 | 6 | 7 | null;
  palmMute: boolean;
  letRing: boolean;
  insertMode: boolean;
  stackPending: boolean;
  field: FieldStatus | null;
  selection: EntryRange | null;
  metronome: boolean;
  countIn: boolean;
  pendingSection: string | null;
  dirty: boolean;
}

export type Effect =
  | { type: 'palette' }
  | { type: 'togglePlay'; fromEntry: number }
  | { type: 'print' }
  | { type: 'save'; as: boolean }
  | { type: 'open' }
  | { type: 'new' }
  | { type: 'loadAudio' }
  | { type: 'audioPlay'; from: number }
  | { type: 'audioPause' }
  | { type: 'audioSeek'; to: number }
  | { type: 'reconnectAudio' }
  | { type: 'exportGp' }
  | { type: 'exportText' }
  | { type: 'help' }
  | { type: 'saveSettings' };

// The settings file as the shell keeps it from start-up to every save. The
// object crosses as the core's JSON text, so members the program does not use
// keep their order when it is written back.
export interface UserSettings {
  // The settings object, compact; "{}" for a missing or damaged file.
  readonly json: string;
  // Its well-formed `stringModifiers`, for the engine's options; absent when
  // the file has none.
  readonly stringModifiers?: StringModifiers;
}

// What a reconnect writes back of the editing state; a member left out is
// not written.
export interface EditingState {
  cursor?: number;
  duration?: number;
  metronome?: boolean;
  countIn?: boolean;
  triplet?: boolean;
  tuplet?: 5 | 6 | 7 | null;
  dirty?: boolean;
}

// What the page gives the engine at construction; the key map is always the built-in one.
export interface EditorOptions {
  platform: Platform;
  modifierOverrides?: StringModifiers;
  doc?: TabDocument;
  // The song position in seconds, called synchronously by the core.
  audioClock?: () => number;
}

// Palette commands and song transport

export interface PaletteArg {
  name: string;
  label: string;
  placeholder: string;
  optional?: true;
}

export interface PaletteCommand {
  id: string;
  title: string;
  keywords?: string;
  args?: PaletteArg[];
  action?: string;
}

// The texts typed for one command by argument name; a missing member reads as
// an empty text.
export type CommandArgs = Record<string, string>;

export interface AudioState {
  path: string;
  duration: number;
  loopStart: number | null;
  loopEnd: number | null;
  speed: number;
}

// The song link a document file keeps while a song is loaded.
export interface SavedAudio {
  path: string;
  loopStart: number | null;
  loopEnd: number | null;
  speed: number;
}

// What the loop arithmetic reads of a song: an AudioState or any record with
// these members.
export type LoopTimes = Pick<AudioState, 'loopStart' | 'loopEnd'>;
export type SongTimes = Pick<AudioState, 'duration' | 'loopStart' | 'loopEnd'>;
