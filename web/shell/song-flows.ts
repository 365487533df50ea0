// Song loading and keeping the song's sound alive: a song chosen in the
// dialog, the song a saved document points to, rebuilding the media element
// after the machine slept or the audio devices changed, and "Reconnect
// audio", which keeps the working state in the window's page storage across
// a page reload (fresh audio for the song and the synthesizer alike).
//
// The same storage keeps the work as it changes, so that a page reloaded
// after its process died (the host loads it again) gets the work back.
import type { EditorEngine } from '../core/core.ts';
import type { SavedAudio } from '../core/types.ts';
import { fileNameOf } from './names.ts';
import type { ShellContext, SongFlowsPart } from './parts.ts';
import { failureText } from './shell-host.ts';

export const reconnectKey = 'brindlet-reconnect';
// The kept work: the editing state as JSON (a ReconnectSnapshot without its
// file, or with `file` false when the document could not be kept), and the
// document file text without white space under a key of its own, so that a
// cursor move rewrites only the small part and the large one is stored
// without escaping. The storage holds about five million characters: a
// document of some 80,000 entries.
export const keptStateKey = 'brindlet-kept-state';
export const keptFileKey = 'brindlet-kept-file';
// Up to this many entries the work is kept at once, inside the refresh that
// changed it (a fifth of a millisecond); a larger document is kept after a
// pause that grows with what keeping it costs, so that a burst of keys
// serialises it once.
export const keepAtOnceEntries = 500;
export const keepPauseMs = 250;
export const keptNotice = 'The page stopped and was reloaded; the work is back. Undo history starts fresh.';
export const keptFailure = "Couldn't bring the work back after the page stopped: ";
export const watchdogStepMs = 1000;
// A gap longer than this between two watchdog ticks on the wall clock means
// the page did not run: the machine slept, and the song's audio output may
// be gone. A page that a busy machine starved for as long sees the same gap
// on its running clock, which stands still while the machine sleeps; that is
// no sleep, and rebuilding would only break off a song that plays on.
export const sleepGapMs = 5000;

export interface ReconnectSnapshot {
  file: string;
  path: string | null;
  dirty: boolean;
  cursor: number;
  audioAt: number;
  duration: number;
  metronome: boolean;
  countIn: boolean;
  triplet: boolean;
  tuplet: 5 | 6 | 7 | null;
}

export type SongFlowsContext = Pick<ShellContext, 'core' | 'engine' | 'host' | 'scoreView' | 'songPlayer' | 'refresh'> & {
  files: { currentPath: string | null };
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

type EditingState = Pick<ReconnectSnapshot, 'cursor' | 'duration' | 'metronome' | 'countIn' | 'triplet' | 'tuplet'>;

// Writes back the editing state a reconnect keeps. The engine's own
// `restoreEditing` takes it at once with its rules (cursor clamped, triplet
// and tuplet modes exclusive, a bad value refused with nothing written);
// an engine without it takes the members one by one.
function restoreEditing(engine: EditorEngine, state: EditingState): void {
  const own = engine as EditorEngine & { restoreEditing?(state: EditingState): void };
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
  function editingState(): Omit<ReconnectSnapshot, 'file'> {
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

  // Takes a stored text out of the storage: gone before anything else, so
  // that a snapshot that fails (or takes the page down) is never tried again.
  function take(key: string): string | null {
    const text = storage().getItem(key);
    if (text !== null) storage().removeItem(key);
    return text;
  }

  async function restoreAfterReconnect(): Promise<boolean> {
    let reconnect: string | null;
    let state: string | null;
    let file: string | null;
    try {
      reconnect = take(reconnectKey);
      state = take(keptStateKey);
      file = take(keptFileKey);
    } catch {
      keeping.start(false);
      return false;
    }
    if (reconnect) {
      let back = false;
      try {
        const snapshot = JSON.parse(reconnect) as Partial<ReconnectSnapshot> | null;
        await restoreSnapshot(snapshot, 'Audio reconnected. Undo history starts fresh.');
        back = true;
      } catch (e) {
        refresh([`Couldn't restore after reconnecting: ${failureText(e)}`]);
      }
      // The work of a reconnect is kept at once: the page before it kept
      // none after it stored its snapshot.
      keeping.start(back);
      return true;
    }
    if (!state) {
      keeping.start(false);
      return false;
    }
    try {
      const kept = JSON.parse(state) as Partial<Omit<ReconnectSnapshot, 'file'>> & { file?: false };
      if (kept?.file === false || file === null) throw new Error('the document was too large to keep');
      await restoreSnapshot({ ...kept, file }, keptNotice);
    } catch (e) {
      refresh([`${keptFailure}${failureText(e)}`]);
    }
    // Kept again only once something changes: a document that takes the
    // page down as it is shown is not brought back over and over.
    keeping.start(false);
    return true;
  }

  const keeping = keeper(engine, storage, editingState, page.clock ?? (() => performance.now()));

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

// Keeps the work in the window storage as it changes. `note` runs at every
// refresh and costs a comparison of small records unless the work changed;
// nothing is kept before `start` (the start-up's restore runs first and must
// find what the page before it kept).
function keeper(
  engine: EditorEngine,
  storage: () => Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>,
  editingState: () => Omit<ReconnectSnapshot, 'file'>,
  clock: () => number,
) {
  let started = false;
  // The work as the start-up left it: nothing is kept until it changes.
  let waitFor: string | null = null;
  // What was kept last: the state without the song position, and the mark of
  // the document file text (document revision, unsaved-change count, song).
  let keptState: string | null = null;
  let keptMark: string | null = null;
  // Set while the document is too large to keep: the entry count at which
  // the storage refused it. A document no smaller is not serialised again.
  let refusedAt: number | null = null;
  let cost = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const stateOf = () => {
    const { audioAt: _, ...rest } = editingState();
    return JSON.stringify(rest);
  };
  const markOf = () => `${engine.revision} ${engine.changes} ${JSON.stringify(engine.savedAudio())}`;

  function keep(): void {
    timer = undefined;
    const mark = markOf();
    const state = editingState();
    try {
      if (mark !== keptMark && (refusedAt === null || engine.entryCount < refusedAt)) {
        const begun = clock();
        try {
          storage().setItem(keptFileKey, engine.keptText());
          refusedAt = null;
        } catch {
          // Over the storage's limit: say so rather than keep an older text.
          storage().removeItem(keptFileKey);
          refusedAt = engine.entryCount;
        }
        cost = clock() - begun;
      }
      keptMark = mark;
      storage().setItem(keptStateKey, JSON.stringify(refusedAt !== null ? { ...state, file: false } : state));
      keptState = stateOf();
    } catch {
      // The storage refuses even the small record; the next change tries again.
      keptState = null;
    }
  }

  return {
    // `now`: keep the current work at once (the page before it kept none).
    start(now: boolean): void {
      started = true;
      if (now) keep();
      else waitFor = stateOf() + markOf();
    },
    note(): void {
      if (!started || timer !== undefined) return;
      if (waitFor !== null) {
        if (stateOf() + markOf() === waitFor) return;
        waitFor = null;
      }
      const documentChanged = markOf() !== keptMark;
      if (!documentChanged && stateOf() === keptState) return;
      if (documentChanged && (refusedAt !== null || engine.entryCount > keepAtOnceEntries))
        timer = setTimeout(keep, Math.max(keepPauseMs, 8 * cost));
      else keep();
    },
  };
}
