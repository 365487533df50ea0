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

// The song link a document file keeps while a song is loaded.
export interface SavedAudio {
  path: string;
  loopStart: number | null;
  loopEnd: number | null;
  speed: number;
}

export interface ParsedDocument {
  doc: TabDocument;
  audio?: SavedAudio;
}
