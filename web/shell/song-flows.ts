// Song loading and keeping the song's sound alive: a song chosen in the
// dialog, the song a saved document points to, rebuilding the media element
// after the machine slept or the audio devices changed, and "Reconnect
// audio", which keeps the working state in the window's page storage across
// a page reload (fresh audio for the song and the synthesizer alike).
//
// The start-up restore also brings back the work kept for after a crash
// (keeping.ts).
import type { EditorEngine } from '../core/core.ts';
import type { SavedAudio } from '../core/types.ts';
import { createKeeping, discardedNotice, type EditingState } from './keeping.ts';
import { fileNameOf } from './names.ts';
import type { ShellContext, SongFlowsPart } from './parts.ts';
import { failureText } from './shell-host.ts';

export const reconnectKey = 'brindlet-reconnect';
export const watchdogStepMs = 1000;
// A gap longer than this between two watchdog ticks on the wall clock means
// the page did not run: the machine slept, and the song's audio output may
// be gone. A page that a busy machine starved for as long sees the same gap
// on its running clock, which stands still while the machine sleeps; that is
// no sleep, and rebuilding would only break off a song that plays on.
export const sleepGapMs = 5000;

// The document file text with the editing state of the moment.
export interface ReconnectSnapshot extends EditingState {
  file: string;
}

export type SongFlowsContext = Pick<ShellContext, 'core' | 'engine' | 'host' | 'songPlayer' | 'refresh'> & {
  scoreView: Pick<ShellContext['scoreView'], 'stop'> & Partial<Pick<ShellContext['scoreView'], 'settled'>>;
  files: { currentPath: string | null; hostHolds?(dirty: boolean): void };
};

// What the flows reach of the page itself; the page's own unless given.
export interface SongFlowsPage {
  storage?: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
  reload?: () => void;
  now?: () => number;
  // The clock that times keeping the work, in milliseconds.
  clock?: () => number;
  // Milliseconds that stand still while the machine sleeps.
  running?: () => number;
  // The media-device change events, where the web view has them.
  mediaDevices?: Pick<EventTarget, 'addEventListener'> | null;
}

type EditingModes = Pick<ReconnectSnapshot, 'cursor' | 'duration' | 'metronome' | 'countIn' | 'triplet' | 'tuplet'>;

// Writes back the editing state a reconnect keeps. The engine's own
// `restoreEditing` takes it at once with its rules (cursor clamped, triplet
// and tuplet modes exclusive, a bad value refused with nothing written);
// an engine without it takes the members one by one.
function restoreEditing(engine: EditorEngine, state: EditingModes): void {
  const own = engine as EditorEngine & { restoreEditing?(state: EditingModes): void };
  if (own.restoreEditing) return own.restoreEditing(state);
  engine.cursor = state.cursor;
  engine.duration = state.duration;
  engine.metronome = state.metronome;
  engine.countIn = state.countIn;
  engine.triplet = state.triplet;
  engine.tuplet = state.tuplet;
}

// The document's folder: the path up to and including its last separator.
export function folderOf(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

export function createSongFlows(context: SongFlowsContext, page: SongFlowsPage = {}): SongFlowsPart {
  const { engine, host, scoreView, songPlayer, refresh } = context;
  const storage = () => page.storage ?? sessionStorage;
  const reload = page.reload ?? (() => location.reload());
  const now = page.now ?? (() => Date.now());
  const running = page.running ?? (() => performance.now());
  const mediaDevices = () =>
    page.mediaDevices !== undefined ? page.mediaDevices : (globalThis.navigator?.mediaDevices ?? null);

  // Rejects with the notice to show; shows nothing itself.
  async function loadSong(path: string, saved?: SavedAudio): Promise<void> {
    const name = fileNameOf(path);
    let bytes: ArrayBuffer;
    try {
      bytes = await host.invoke<ArrayBuffer>('read_bytes', { path });
    } catch (e) {
      throw new Error(`Couldn't read ${name}: ${failureText(e)}`);
    }
    let duration: number;
    try {
      duration = await songPlayer.load(bytes, path);
    } catch (e) {
      throw new Error(`Couldn't play ${name}: ${failureText(e)}`);
    }
    // The song and the tab never sound together.
    scoreView.stop();
    refresh(engine.audioLoaded(path, duration, saved));
    watchSong();
  }

  async function pickSong(): Promise<void> {
    let path: string | null;
    try {
      path = await host.invoke<string | null>('pick_audio');
    } catch {
      return;
    }
    if (typeof path !== 'string') return;
    try {
      await loadSong(path);
    } catch (e) {
      refresh([failureText(e)]);
    }
  }

  async function findSavedSong(saved: SavedAudio, documentPath: string): Promise<void> {
    const name = fileNameOf(saved.path);
    // Both places are tried even when they are the same text.
    for (const candidate of [saved.path, folderOf(documentPath) + name]) {
      try {
        await loadSong(candidate, saved);
        return;
      } catch {
        // The next place, then the notice below.
      }
    }
    refresh([`Couldn't find the song ${name}. Load it again from the palette: Load audio`]);
  }

  // The editing state a snapshot keeps besides the document file text.
  function editingState(): EditingState {
    return {
      path: context.files.currentPath,
      dirty: engine.dirty,
      cursor: engine.cursor,
      audioAt: songPlayer.position(),
      duration: engine.duration,
      metronome: engine.metronome,
      countIn: engine.countIn,
      triplet: engine.triplet,
      tuplet: engine.tuplet,
    };
  }

  async function reconnectAudio(): Promise<void> {
    scoreView.stop();
    songPlayer.pause();
    try {
      const snapshot: ReconnectSnapshot = { file: engine.fileText(), ...editingState() };
      storage().setItem(reconnectKey, JSON.stringify(snapshot));
    } catch {
      // Without a stored snapshot a reload would lose the work: stay.
      return;
    }
    reload();
  }

  // Loads a snapshot's work into the editor, its song with it, and shows
  // `done`; throws for a snapshot that can't be read.
  async function restoreSnapshot(snapshot: Partial<ReconnectSnapshot> | null, done: string): Promise<void> {
    if (typeof snapshot !== 'object' || snapshot === null || typeof snapshot.file !== 'string')
      throw new Error('the snapshot holds no document');
    const link = engine.openFile(snapshot.file);
    restoreEditing(engine, {
      cursor: Number(snapshot.cursor ?? 0),
      duration: Number(snapshot.duration),
      metronome: snapshot.metronome === true,
      countIn: snapshot.countIn === true,
      triplet: snapshot.triplet === true,
      tuplet: snapshot.tuplet ?? null,
    });
    context.files.currentPath = typeof snapshot.path === 'string' ? snapshot.path : null;
    if (link) {
      try {
        await loadSong(link.path, link);
      } catch {
        refresh([`Couldn't reload the song ${fileNameOf(link.path)}`]);
      }
      songPlayer.seek(Number(snapshot.audioAt ?? 0));
    }
    engine.dirty = snapshot.dirty === true;
    refresh([done]);
  }

  async function discardWork(path: string | null): Promise<void> {
    scoreView.stop();
    if (path !== null) {
      try {
        const file = await host.invoke<string>('read_text', { path });
        await restoreSnapshot({ ...editingState(), file, path, dirty: false, cursor: 0, audioAt: 0 }, discardedNotice(path));
        return;
      } catch {
        // A file that can't be read any more leaves a new document.
      }
    }
    engine.load(context.core.newDocument(engine.tuning));
    context.files.currentPath = null;
    refresh([discardedNotice(null)]);
  }

  const keeping = createKeeping({
    engine,
    host,
    storage,
    editingState,
    restoreWork: restoreSnapshot,
    discardWork,
    refresh,
    settled: async () => scoreView.settled?.(),
    hostHolds: (dirty) => context.files.hostHolds?.(dirty),
    clock: page.clock ?? (() => performance.now()),
    now,
  });

  async function restoreAfterReconnect(): Promise<boolean> {
    await keeping.prepare();
    let reconnect: string | null = null;
    try {
      // Gone before anything else, so that a snapshot that fails to restore
      // is never tried again.
      reconnect = storage().getItem(reconnectKey);
      if (reconnect !== null) storage().removeItem(reconnectKey);
    } catch {
      reconnect = null;
    }
    if (!reconnect) return keeping.restore();
    try {
      const snapshot = JSON.parse(reconnect) as Partial<ReconnectSnapshot> | null;
      await restoreSnapshot(snapshot, 'Audio reconnected. Undo history starts fresh.');
    } catch (e) {
      refresh([`Couldn't restore after reconnecting: ${failureText(e)}`]);
      // The work the page kept before the reload is the newest there is.
      await keeping.restore();
      return true;
    }
    // The page before the reload kept none of the work after it stored its
    // snapshot.
    keeping.startNow();
    return true;
  }

  const rebuildSong = () => {
    if (engine.audio !== null) songPlayer.rebuild();
  };
  // The watchdog ticks only while a song is loaded, from start() on: with no
  // song it has nothing to keep, and a page at rest asks for no timer.
  let started = false;
  let watchdog: ReturnType<typeof setInterval> | undefined;
  function watchSong(): void {
    if (!started || watchdog !== undefined || engine.audio === null) return;
    let previous = now();
    let previousRunning = running();
    watchdog = setInterval(() => {
      if (engine.audio === null) {
        clearInterval(watchdog);
        watchdog = undefined;
        return;
      }
      const [at, runningAt] = [now(), running()];
      const [gap, ran] = [at - previous, runningAt - previousRunning];
      [previous, previousRunning] = [at, runningAt];
      if (gap > sleepGapMs && ran <= sleepGapMs) rebuildSong();
    }, watchdogStepMs);
  }

  function start(): void {
    started = true;
    watchSong();
    mediaDevices()?.addEventListener('devicechange', rebuildSong);
  }

  return {
    loadSong,
    pickSong,
    findSavedSong,
    reconnectAudio,
    restoreAfterReconnect,
    keepWork: () => keeping.note(),
    start,
  };
}
