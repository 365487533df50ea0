// What the shell needs of the components it wires together. The components
// are written against their own modules; these are the operations the shell
// calls, so that any of them can be replaced by a fake in the page tests.
import type { Core, EditorEngine } from '../core/core.ts';
import type {
  AudioState,
  CommandArgs,
  EntryRange,
  KeyMap,
  Platform,
  SavedAudio,
  ScoreViewModel,
} from '../core/types.ts';
import type { SongPlayer } from '../view/song-player.ts';
import type { DocumentFiles } from './document-files.ts';
import type { ShellHost } from './shell-host.ts';
import type { CaretRect } from './status-strip.ts';

export interface ScoreViewPart {
  // The model, or a way to build it when it is drawn.
  show(model: ScoreViewModel | (() => ScoreViewModel), cursor: number, selection: EntryRange | null, upper: boolean): void;
  settled(): Promise<void>;
  exportGp(model: ScoreViewModel, title: string): Uint8Array | Promise<Uint8Array>;
  onCursorMoved(callback: (caret: CaretRect | null) => void): void;
  togglePlay(fromEntry: number, metronome: boolean, countIn: boolean): Promise<boolean>;
  stop(): void;
  beginPrint(): Promise<void>;
  endPrint(): void;
  // The document's bars that print and tab playback cover when the view
  // shows a window of a longer score; null when it shows the whole score.
  shownBars(): { first: number; count: number; total: number } | null;
  diagnostics(): unknown;
}

// The song player's own operations are all the shell calls.
export type SongPlayerPart = SongPlayer;

export interface AudioStripPart {
  show(state: AudioState | null, position: number, playing: boolean): void;
  onSeek(callback: (seconds: number) => void): void;
}

// The command palette and the help view: built hidden, shown by `open`.
export interface OverlayPart {
  open(): void;
  isOpen(): boolean;
}

export interface PaletteOptions {
  keymap: KeyMap;
  platform: Platform;
  run(id: string, args: CommandArgs): void;
  onClose(): void;
}

export interface HelpViewOptions {
  keymap: KeyMap;
  onClose(): void;
}

// Song loading, the sleep watchdog and the audio reconnect.
export interface SongFlowsPart {
  pickSong(): Promise<void>;
  findSavedSong(saved: SavedAudio, documentPath: string): Promise<void>;
  loadSong(path: string, saved?: SavedAudio): Promise<void>;
  reconnectAudio(): Promise<void>;
  restoreAfterReconnect(): Promise<boolean>;
  // Keeps the work in the window storage for a page reloaded after its
  // process died; run by every refresh.
  keepWork?(): void;
  // The watchdog timer and the media-device listener.
  start(): void;
}

// What the song flows and the self-test get from the shell.
export interface ShellContext {
  core: Core;
  engine: EditorEngine;
  host: ShellHost;
  platform: Platform;
  keymap: KeyMap;
  scoreView: ScoreViewPart;
  songPlayer: SongPlayerPart;
  audioStrip: AudioStripPart;
  files: DocumentFiles;
  refresh(notices?: string[]): void;
  buildViewModel(): ScoreViewModel;
  palette(): OverlayPart;
  helpView(): OverlayPart;
  // How many of the engine's effects are still being carried out.
  effectsRunning(): number;
}

// How the program makes each component; the page tests give fakes.
export interface ShellComponents {
  createSongPlayer(): SongPlayerPart;
  createScoreView(element: HTMLElement): Promise<ScoreViewPart>;
  createAudioStrip(element: HTMLElement): AudioStripPart;
  createPalette(options: PaletteOptions): OverlayPart;
  createHelpView(options: HelpViewOptions): OverlayPart;
  createSongFlows(context: ShellContext): SongFlowsPart;
  runSelfTest?(context: ShellContext, songs: SongFlowsPart, script: string, restored: boolean): Promise<void>;
}
