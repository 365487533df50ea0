// The song flows over fakes, as their node tests and the tests of keeping
// the work share them: a song player that reads the song's bytes as its
// path, a window storage in memory, and a host with song files, a disk of
// text files and the recovery copy's place in the data folder.
import type { EditorEngine } from '../../web/core/core.ts';
import type { AudioState, SavedAudio } from '../../web/core/types.ts';
import type { SongPlayerPart } from '../../web/shell/parts.ts';
import { createSongFlows, type SongFlowsPage } from '../../web/shell/song-flows.ts';
import { core, engineOf } from './engine-fixture.ts';

export const missing = 'No such file or directory (os error 2)';

// A song file on the fake host: its length, or the player's reason to refuse it.
export type SongFile = { seconds: number } | { refused: string };

export class FakePlayer implements SongPlayerPart {
  loaded: string | null = null;
  at = 0;
  calls: string[] = [];
  constructor(private readonly files: Map<string, SongFile>) {}
  async load(bytes: ArrayBuffer, path: string): Promise<number> {
    this.calls.push(`load ${path}`);
    const file = this.files.get(new TextDecoder().decode(bytes));
    if (!file || 'refused' in file) throw new Error(file ? file.refused : "its format can't be played");
    this.loaded = path;
    this.at = 0;
    return file.seconds;
  }
  unload() {
    this.loaded = null;
  }
  play() {}
  pause() {
    this.calls.push('pause');
  }
  seek(to: number) {
    this.calls.push(`seek ${to}`);
    if (this.loaded) this.at = to;
  }
  position() {
    return this.loaded ? this.at : 0;
  }
  playing() {
    return false;
  }
  sounding() {
    return false;
  }
  sync(_state: AudioState | null) {}
  rebuild() {
    this.calls.push('rebuild');
  }
  onEnded() {}
  onTick() {}
  onStarted() {}
}

export class MemoryStorage {
  items = new Map<string, string>();
  refuse = false;
  // The most characters one item may hold, and all items together with
  // their keys.
  limit = Infinity;
  quota = Infinity;
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.refuse || value.length > this.limit) throw new Error('QuotaExceededError');
    const others = [...this.items].filter(([k]) => k !== key).reduce((n, [k, v]) => n + k.length + v.length, 0);
    if (others + key.length + value.length > this.quota) throw new Error('QuotaExceededError');
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

// The host's disk: text files by path, shared by the pages of one test (a
// page reloaded, or the program started again), and what the host answers
// for the recovery copy.
export class FakeDisk {
  files = new Map<string, string>();
  writes: string[] = [];
  // A write to a path that starts with this fails with its text.
  failing: { prefix: string; error: string } | null = null;
  recovery: { copy: string; saves: unknown[] } | null = null;
  recoveryCalls = 0;
  // The questions the host was asked, and the answer it gives them (none:
  // the question is left open).
  questions: string[] = [];
  answer: Promise<boolean> | null = null;
}

export interface Rig {
  engine: EditorEngine;
  player: FakePlayer;
  notices: string[][];
  stops: () => number;
  reloads: () => number;
  reads: string[];
  files: { currentPath: string | null; hostHolds(dirty: boolean): void; held: boolean | null };
  flows: ReturnType<typeof createSongFlows>;
}

export interface RigOptions {
  pick?: () => Promise<unknown>;
  page?: SongFlowsPage;
  engine?: EditorEngine;
  disk?: FakeDisk;
  // Settles once the score shows the document; at once when left out.
  settled?: () => Promise<void>;
}

// Song files by path: the bytes the host reads are the path itself, so the
// fake player knows which file it was given.
export function rig(songs: Record<string, SongFile>, options: RigOptions = {}): Rig {
  const files = new Map(Object.entries(songs));
  const player = new FakePlayer(files);
  const engine = options.engine ?? engineOf({ platform: 'linux', audioClock: () => player.position() });
  const disk = options.disk;
  const notices: string[][] = [];
  const reads: string[] = [];
  let stops = 0;
  let reloads = 0;
  const shellFiles = {
    currentPath: null as string | null,
    held: null as boolean | null,
    hostHolds(dirty: boolean) {
      shellFiles.held = dirty;
    },
  };
  const host = {
    invoke: async <T>(name: string, args: Record<string, unknown> = {}): Promise<T> => {
      const path = String(args.path);
      if (name === 'read_bytes') {
        reads.push(path);
        if (!files.has(path)) throw missing;
        return new TextEncoder().encode(path).buffer as T;
      }
      if (name === 'pick_audio' && options.pick) return (await options.pick()) as T;
      if (name === 'recovery_files' && disk?.recovery) {
        disk.recoveryCalls += 1;
        return disk.recovery as T;
      }
      if (name === 'read_text' && disk) {
        const text = disk.files.get(path);
        if (text === undefined) throw missing;
        return text as T;
      }
      if (name === 'confirm_discard' && disk) {
        disk.questions.push(String(args.message));
        return (await (disk.answer ?? new Promise<boolean>(() => {}))) as T;
      }
      if (name === 'write_text' && disk) {
        if (disk.failing && path.startsWith(disk.failing.prefix)) throw disk.failing.error;
        disk.writes.push(path);
        disk.files.set(path, String(args.contents));
        return null as T;
      }
      throw `command ${name} not expected`;
    },
    listen: () => () => {},
  };
  const flows = createSongFlows(
    {
      core,
      engine,
      host,
      scoreView: { stop: () => stops++, settled: options.settled ?? (async () => {}) },
      songPlayer: player,
      refresh: (list = []) => notices.push(list),
      files: shellFiles,
    },
    { reload: () => reloads++, storage: new MemoryStorage(), mediaDevices: null, ...options.page },
  );
  return { engine, player, notices, stops: () => stops, reloads: () => reloads, reads, files: shellFiles, flows };
}

export const saved = (path: string, loopStart: number | null = 1, loopEnd: number | null = 2, speed = 70): SavedAudio => ({
  path,
  loopStart,
  loopEnd,
  speed,
});

export const fret = (code: string) => ({ code });
