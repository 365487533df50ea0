// Keeping the work so that no crash loses more than its last moments. The
// window's page storage keeps it as it changes, for a page whose process
// ended (the host loads it again); a recovery copy in the user's data folder
// keeps unsaved work on disk, for a host, a program or a machine that went
// down (the next start takes it over). At start-up the newest work either
// kept is brought back.
//
// Nothing is taken out of the storage as it is read, so a page that ends
// again before anything changed brings the same work back again. A document
// that takes the page down as it is shown is tried twice; the third start
// writes it to a file of its own in the data folder instead and says where,
// or, where no file can take it, sets it aside in the storage; either way the
// window starts afresh and keeps its new work.
import type { EditorEngine } from '../core/core.ts';
import { baseName, displayName, fileNameOf } from './names.ts';
import { failureText, type ShellHost } from './shell-host.ts';

export const keptStateKey = 'brindlet-kept-state';
export const keptFileKey = 'brindlet-kept-file';
// The restores begun and not yet shown.
export const keptTriesKey = 'brindlet-kept-tries';
// Work set aside in the storage, under the first number free: its text, and
// its editing state beside it. Nothing brings it back by itself. The text's
// key is no longer than the kept text's, so that the text moves into the
// room it leaves there.
export const asideKey = (n: number) => `brindlet-aside-${n}`;
export const asideStateKey = (n: number) => `brindlet-aside-${n}-state`;
// Up to this many entries the work is kept in the storage at once, inside
// the refresh that changed it (a fifth of a millisecond); a larger document
// is kept after a pause that grows with what keeping it costs, so that a
// burst of keys serialises it once. The storage holds about five million
// characters: a document of some 80,000 entries; a larger one is kept in the
// recovery copy alone.
export const keepAtOnceEntries = 500;
export const keepPauseMs = 250;
// The recovery copy is written a second after the change that made it
// stale at most, or later when writing it takes long, never on the key path.
export const copyPauseMs = 1000;

export const keptNotice = 'The page stopped and was reloaded; the work is back. Undo history starts fresh.';
export const keptBehindNotice =
  'The page stopped and was reloaded; the work is back without its last changes. Undo history starts fresh.';
export const keptFailure = "Couldn't bring the work back after the page stopped: ";
export const copyFailure = "Couldn't keep a copy of the unsaved work for after a crash: ";

export function recoveredNotice(path: string | null, at: Date): string {
  return `Brindlet ended before ${displayName(path)} was saved; its unsaved work of ${timeText(at, new Date())} is back.`;
}

// The question that offers the work of an ended run: Discard, or Cancel to
// go on with it.
export function recoveredQuestion(path: string | null, at: Date): string {
  const when = timeText(at, new Date());
  return `Brindlet ended before "${displayName(path)}" was saved. Its unsaved work of ${when} is open again. Discard it?`;
}

export function discardedNotice(path: string | null): string {
  return path === null ? 'Recovered work discarded' : `Recovered work discarded; ${displayName(path)} is as it was saved`;
}

export const changedSinceNotice = 'The recovered work was changed after the question, so it was not discarded.';

export function heldNotice(file: string): string {
  return `The work stopped the page twice as it was brought back, so it is not shown again. It is kept in ${file}`;
}

export const heldInWindowNotice =
  'The work stopped the page twice as it was brought back, so it is not shown again; it stays kept in this window.';

export interface CutOffSave {
  path: string;
  restored: boolean;
  kept: string | null;
}

export function cutOffNotice(save: CutOffSave): string {
  const start = `The save of ${fileNameOf(save.path) || 'a file'} was cut off when Brindlet ended; `;
  if (save.restored) return `${start}the file is back as it was before.`;
  if (save.kept) return `${start}the file was changed since, and what it held before is in ${save.kept}`;
  return `${start}what the file held before could not be brought back.`;
}

// "14:02" on the day itself, "2025-03-12 14:02" on another.
function timeText(at: Date, today: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  const time = `${two(at.getHours())}:${two(at.getMinutes())}`;
  if (at.toDateString() === today.toDateString()) return time;
  return `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())} ${time}`;
}

// The editing state kept beside the document text (a reconnect snapshot
// without its file).
export interface EditingState {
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

// The versions of the work: raised by every change of the document, and
// the last one at which the work was saved (its file held it) or new. A
// kept text older than that is of a document the work replaced, never its
// base; the file is.
interface Versions {
  version: number;
  cleanVersion: number;
}

// What the storage keeps besides the document text: the versions of the
// work and of the text kept beside it (null when none is kept). A text older
// than the work means its last changes were made while its keeping waited
// for a pause.
export interface KeptState extends EditingState, Versions {
  textVersion: number | null;
}

// The first line of the recovery copy; the document text follows it.
export interface CopyHead extends EditingState, Versions {
  // When it was written, in milliseconds since the epoch.
  at: number;
}

type Store = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export interface KeepingContext {
  engine: EditorEngine;
  host: ShellHost;
  storage: () => Store;
  editingState: () => EditingState;
  // Loads work into the editor with the notice to show; throws for work
  // that can't be read.
  restoreWork(work: Partial<EditingState> & { file: string }, notice: string): Promise<void>;
  // Leaves the work of an ended run for what its file held when last saved
  // (`path`), or for a new document, and says so.
  discardWork(path: string | null): Promise<void>;
  refresh(notices?: string[]): void;
  // Settles once the score on screen shows the editor's document.
  settled?: () => Promise<void>;
  // Tells the document flows the unsaved flag the host holds (set by an
  // earlier life of the page).
  hostHolds?(dirty: boolean): void;
  clock: () => number;
  now: () => number;
}

export interface Keeping {
  // Asks the host where this run keeps its recovery copy (which finishes
  // the saves a crash cut off, and takes over the copy an ended run left),
  // and shows what became of such saves.
  prepare(): Promise<void>;
  // Brings back the newest work kept; answers whether there was any.
  restore(): Promise<boolean>;
  // Starts keeping at once: the work just restored after "Reconnect audio",
  // which the page before it kept none of after its snapshot.
  startNow(): void;
  // Runs at every refresh.
  note(): void;
}

interface KeptText {
  version: number;
  text: string;
}

function parsed<T>(text: string | null): Partial<T> | null {
  if (!text) return null;
  try {
    const value = JSON.parse(text) as unknown;
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Partial<T>) : null;
  } catch {
    return null;
  }
}

export function createKeeping(context: KeepingContext): Keeping {
  const { engine, host, refresh } = context;
  const storage = context.storage;
  let copyPath: string | null = null;
  let started = false;

  // The work's version and the document it counts.
  let version = 0;
  let cleanVersion = 0;
  let lastMark: string | null = null;
  const markOf = () => `${engine.revision} ${engine.changes} ${JSON.stringify(engine.savedAudio())}`;
  // The document text of the current version, made once for the storage
  // and the copy alike.
  let made: KeptText | null = null;
  const textNow = () => (made?.version === version ? made.text : (made = { version, text: engine.keptText() }).text);

  // The storage: the state last written (without the song position, which
  // moves as the song plays), the version of the text kept.
  let keptState: string | null = null;
  let textVersion: number | null = null;
  // Set while the document is too large to keep: the entry count at which
  // the storage refused it. A document no smaller is not serialised again.
  let refusedAt: number | null = null;
  let cost = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;

  function writeState(): void {
    const state: KeptState = { ...context.editingState(), version, cleanVersion, textVersion };
    const { audioAt: _, ...compared } = state;
    const text = JSON.stringify(compared);
    if (text === keptState) return;
    try {
      storage().setItem(keptStateKey, JSON.stringify(state));
      keptState = text;
    } catch {
      // The storage refuses even the small record; the next change tries again.
      keptState = null;
    }
  }

  function keepText(): void {
    timer = undefined;
    if (textVersion !== version && (refusedAt === null || engine.entryCount < refusedAt)) {
      const begun = context.clock();
      try {
        storage().setItem(keptFileKey, textNow());
        textVersion = version;
        refusedAt = null;
      } catch {
        // Over the storage's limit: say so rather than keep an older text.
        try {
          storage().removeItem(keptFileKey);
        } catch {
          // Nothing is kept either way.
        }
        textVersion = null;
        refusedAt = engine.entryCount;
      }
      cost = context.clock() - begun;
    }
    writeState();
  }

  function noteStorage(): void {
    const textWanted = textVersion !== version && (refusedAt === null || engine.entryCount < refusedAt);
    if (textWanted && timer === undefined) {
      if (refusedAt === null && engine.entryCount <= keepAtOnceEntries) return keepText();
      timer = setTimeout(keepText, Math.max(keepPauseMs, 8 * cost));
    }
    // At once, also while the text waits: a page that ends in the pause
    // brings back the unsaved flag and knows its last changes are missing.
    writeState();
  }

  // The recovery copy: the version it holds (null: no work; undefined: not
  // known), the version whose write failed (tried again once the work changes).
  let copyVersion: number | null | undefined;
  let failedVersion: number | null | undefined;
  let copyTimer: ReturnType<typeof setTimeout> | undefined;
  let copyBusy = false;
  let copyCost = 0;

  const copyWanted = () => (engine.dirty ? version : null);

  function noteCopy(): void {
    if (copyPath === null || copyTimer !== undefined || copyBusy) return;
    const wanted = copyWanted();
    if (wanted === copyVersion || wanted === failedVersion) return;
    copyTimer = setTimeout(() => void writeCopy(), wanted === null ? 0 : Math.max(copyPauseMs, 8 * copyCost));
  }

  async function writeCopy(): Promise<void> {
    copyTimer = undefined;
    const wanted = copyWanted();
    if (copyPath === null || wanted === copyVersion) return;
    const head: CopyHead = { ...context.editingState(), version, cleanVersion, at: context.now() };
    // Saved or discarded: the copy is emptied at once; the host removes it
    // when the program ends.
    const contents = wanted === null ? '' : `${JSON.stringify(head)}\n${textNow()}`;
    copyBusy = true;
    const begun = context.clock();
    try {
      await host.invoke('write_text', { path: copyPath, contents });
      copyVersion = wanted;
      failedVersion = undefined;
    } catch (e) {
      const first = failedVersion === undefined;
      failedVersion = wanted;
      if (first) refresh([`${copyFailure}${failureText(e)}`]);
    } finally {
      copyBusy = false;
      copyCost = context.clock() - begun;
    }
    noteCopy();
  }

  function note(): void {
    if (!started) return;
    const mark = markOf();
    if (mark !== lastMark) {
      lastMark = mark;
      version += 1;
    }
    if (!engine.dirty) cleanVersion = version;
    noteStorage();
    noteCopy();
  }

  // Starts keeping the work as it stands, whose versions are `from` and
  // `clean` (the work's own when it is saved). What the storage holds:
  // 'text', the work itself, or 'nothing' of it, and either way nothing is
  // written until the work changes; or 'stale', and the work is kept at once.
  function start(from: number, clean: number, storage: 'text' | 'nothing' | 'stale'): void {
    version = from;
    cleanVersion = engine.dirty ? Math.min(clean, from) : from;
    lastMark = markOf();
    started = true;
    if (storage === 'stale') {
      keepText();
    } else {
      textVersion = storage === 'text' ? version : null;
      const { audioAt: _, ...compared }: KeptState = { ...context.editingState(), version, cleanVersion, textVersion };
      keptState = JSON.stringify(compared);
    }
    noteCopy();
  }

  function readStorage(key: string): string | null {
    try {
      return storage().getItem(key);
    } catch {
      return null;
    }
  }

  function writeTries(tries: number): void {
    try {
      if (tries === 0) storage().removeItem(keptTriesKey);
      else storage().setItem(keptTriesKey, String(tries));
    } catch {
      // Without the count a document that takes the page down is tried on.
    }
  }

  async function readCopy(): Promise<{ head: Partial<CopyHead>; text: string } | null> {
    if (copyPath === null) return null;
    let text: string;
    try {
      text = await host.invoke<string>('read_text', { path: copyPath });
    } catch {
      return null;
    }
    const line = text.indexOf('\n');
    const head = parsed<CopyHead>(line < 0 ? null : text.slice(0, line));
    if (!head || typeof head.version !== 'number') return null;
    return { head, text: text.slice(line + 1) };
  }

  // Writes work that took the page down twice to a file of its own, which
  // the user can open or keep; answers the file, or null when it can't.
  async function hold(state: Partial<EditingState>, text: string): Promise<string | null> {
    if (copyPath === null) return null;
    const at = new Date(context.now());
    const two = (n: number) => String(n).padStart(2, '0');
    const day = `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
    const stamp = `${day} ${two(at.getHours())}.${two(at.getMinutes())}.${two(at.getSeconds())}`;
    const folder = copyPath.slice(0, copyPath.lastIndexOf('/') + 1);
    const file = `${folder}${baseName(state.path ?? null)} (kept ${stamp}).brindlet`;
    try {
      await host.invoke('write_text', { path: file, contents: text });
      return file;
    } catch {
      return null;
    }
  }

  async function restore(): Promise<boolean> {
    const state = parsed<KeptState>(readStorage(keptStateKey));
    const inWindow = state !== null && typeof state.version === 'number';
    const texts: (KeptText & { source: 'storage' | 'copy' | 'file' })[] = [];
    const stored = inWindow && typeof state.textVersion === 'number' ? readStorage(keptFileKey) : null;
    if (stored !== null) texts.push({ version: Number(state?.textVersion), text: stored, source: 'storage' });
    // The copy is read only where the storage lacks the newest text.
    const copy = inWindow && texts[0]?.version === state.version ? null : await readCopy();
    if (copy) texts.push({ version: Number(copy.head.version), text: copy.text, source: 'copy' });
    const work: Partial<CopyHead> | null = inWindow ? state : (copy?.head ?? null);
    if (!work) {
      // A fresh window: nothing is kept until something changes.
      copyVersion = copyPath === null ? undefined : null;
      start(0, 0, 'nothing');
      return false;
    }
    const workVersion = Number(work.version) || 0;
    const clean = work.dirty === true ? Math.min(Number(work.cleanVersion) || 0, workVersion) : workVersion;
    const from = Math.max(workVersion, ...texts.map((t) => t.version));
    // Texts kept of the document that the work replaced are no part of it.
    const ours = texts.filter((t) => t.version >= clean);
    // Work whose changes since its file held it were not kept is that file.
    if (ours.length === 0 && typeof work.path === 'string') {
      try {
        ours.push({ version: clean, text: await host.invoke<string>('read_text', { path: work.path }), source: 'file' });
      } catch {
        // Reported below as work that could not be kept.
      }
    }
    const newest = ours.sort((a, b) => b.version - a.version)[0];
    if (inWindow) context.hostHolds?.(work.dirty === true);
    if (!newest && work.dirty !== true && typeof work.path !== 'string') {
      // A new document, kept before it held anything.
      start(from, from, 'nothing');
      return false;
    }

    const tries = Number(readStorage(keptTriesKey)) || 0;
    if (newest && tries >= 2) return held(work, newest.text, newest.source === 'storage', from);
    if (!newest) {
      // The unsaved work is gone, but the window does not claim otherwise.
      engine.dirty = work.dirty === true;
      refresh([`${keptFailure}the document was too large to keep`]);
      start(from, clean, 'nothing');
      return true;
    }
    const behind = newest.version < workVersion;
    const notice = inWindow
      ? behind
        ? keptBehindNotice
        : keptNotice
      : recoveredNotice(work.path ?? null, new Date(Number(work.at) || context.now()));
    writeTries(tries + 1);
    let shown = false;
    try {
      await context.restoreWork({ ...work, dirty: work.dirty === true || behind, file: newest.text }, notice);
      shown = true;
      void Promise.resolve(context.settled?.()).then(() => writeTries(0));
    } catch (e) {
      writeTries(0);
      engine.dirty = work.dirty === true;
      refresh([`${keptFailure}${failureText(e)}`]);
    }
    if (copy) copyVersion = Number(copy.head.version);
    // Work that came from elsewhere than the storage is kept there at once.
    start(from, clean, shown && (newest.source !== 'storage' || behind) ? 'stale' : 'text');
    if (shown && !inWindow) void offer(work.path ?? null, new Date(Number(work.at) || context.now()));
    return true;
  }

  // Asks whether the work of an ended run, shown now, is to be discarded.
  // The page goes on meanwhile; an answer that comes after the work changed
  // discards nothing.
  async function offer(path: string | null, at: Date): Promise<void> {
    const asked = version;
    let discard = false;
    try {
      discard = (await host.invoke<boolean>('confirm_discard', { message: recoveredQuestion(path, at) })) === true;
    } catch {
      // A question that can't be asked keeps the work, as Cancel does.
    }
    if (!discard) return;
    if (markOf() !== lastMark || version !== asked) return refresh([changedSinceNotice]);
    await context.discardWork(path);
  }

  // Sets work aside in the storage; answers whether it is there (`kept`:
  // its text is the one the storage keeps for the page).
  function setAside(work: Partial<EditingState>, text: string, kept: boolean): boolean {
    const write = (key: string, value: string) => {
      try {
        storage().setItem(key, value);
        return true;
      } catch {
        return false;
      }
    };
    const remove = (key: string) => {
      try {
        storage().removeItem(key);
      } catch {
        // Left as it is.
      }
    };
    let n = 1;
    while (readStorage(asideKey(n)) !== null || readStorage(asideStateKey(n)) !== null) n += 1;
    // The small record first: a storage that takes not even that takes
    // nothing, and nothing is moved.
    if (!write(asideStateKey(n), JSON.stringify(work))) return false;
    if (write(asideKey(n), text)) return true;
    // No room for it twice: the kept text moves, and goes back should it not.
    if (kept) {
      remove(keptFileKey);
      if (write(asideKey(n), text)) return true;
      write(keptFileKey, text);
    }
    remove(asideStateKey(n));
    return false;
  }

  // Work that took the page down twice as it was shown: written to a file of
  // its own instead, or set aside in the storage where no file can take it,
  // after which the window starts afresh.
  async function held(work: Partial<EditingState>, text: string, kept: boolean, from: number): Promise<boolean> {
    const file = await hold(work, text);
    if (file === null && !setAside(work, text, kept)) {
      // It stays where it was kept, and nothing is written over it: the
      // close asks.
      engine.dirty = work.dirty === true;
      refresh([heldInWindowNotice]);
      return true;
    }
    try {
      storage().removeItem(keptStateKey);
      storage().removeItem(keptFileKey);
    } catch {
      // The work is in its file, or set aside, either way.
    }
    writeTries(0);
    if (file !== null) {
      refresh([heldNotice(file)]);
      start(from, from, 'nothing');
      return true;
    }
    // Set aside in this window alone, which loses it when it closes: the
    // close asks, also after the page ends again before anything changed.
    engine.dirty = work.dirty === true;
    refresh([heldInWindowNotice]);
    start(from, from, 'stale');
    return true;
  }

  return {
    async prepare() {
      let answer: { copy?: unknown; saves?: unknown } | null = null;
      try {
        answer = await host.invoke('recovery_files');
      } catch {
        // No data folder: the window storage alone keeps the work.
      }
      copyPath = typeof answer?.copy === 'string' ? answer.copy : null;
      const saves = Array.isArray(answer?.saves) ? (answer.saves as CutOffSave[]) : [];
      if (saves.length > 0) refresh(saves.map(cutOffNotice));
    },
    restore,
    startNow() {
      const state = parsed<KeptState>(readStorage(keptStateKey));
      start((Number(state?.version) || 0) + 1, Number(state?.cleanVersion) || 0, 'stale');
    },
    note,
  };
}
