// The typed face of the WebAssembly core. Every call is synchronous; records
// cross as JSON text, and a failed call throws an Error with the core's reason.
import type {
  LoopTimes,
  PaletteCommand,
  SongTimes,
  TabDocument,
  TrackLayout,
  TuningRecord,
} from './types.ts';

// What the Emscripten module exports (see core/wasm/bindings.cpp).
export interface CoreModule {
  lastError(): string;
  // Document model and layout
  newDocument(tuningJson: string): string;
  layoutBars(docJson: string): string;

  // Tunings and structure edits

  // Text forms

  // Key map and editing engine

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
}

export type CoreModuleFactory = (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<CoreModule>;

export interface Core {
  // Document model and layout
  newDocument(tuning?: TuningRecord): TabDocument;
  layoutBars(doc: TabDocument): TrackLayout;

  // Tunings and structure edits

  // Text forms

  // Key map and editing engine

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
  return {
    // Document model and layout
    newDocument: (tuning) => answer<TabDocument>(module.newDocument(tuning ? JSON.stringify(tuning) : '')),
    layoutBars: (doc) => answer<TrackLayout>(module.layoutBars(JSON.stringify(doc))),

    // Tunings and structure edits

    // Text forms

    // Key map and editing engine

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
  };
}

export async function createCore(
  factory: CoreModuleFactory,
  options?: { wasmBinary?: ArrayBuffer | Uint8Array },
): Promise<Core> {
  return wrapCore(await factory(options));
}
