import assert from 'node:assert/strict';
import { afterEach, beforeEach, mock, test } from 'node:test';

import { core, docOf, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import type { EditorEngine } from '../core/core.ts';
import type { AudioState, SavedAudio } from '../core/types.ts';
import type { SongPlayerPart } from './parts.ts';
import {
  createSongFlows,
  keepAtOnceEntries,
  keptFailure,
  keptFileKey,
  keptNotice,
  keptStateKey,
  reconnectKey,
  type ReconnectSnapshot,
  type SongFlowsPage,
} from './song-flows.ts';

useCore();
beforeEach(() => {
  mock.timers.reset();
  mock.timers.enable({ apis: ['setInterval', 'setTimeout'] });
});
afterEach(() => mock.timers.reset());

const missing = 'No such file or directory (os error 2)';

// A song file on the fake host: its length, or the player's reason to refuse it.
type SongFile = { seconds: number } | { refused: string };

class FakePlayer implements SongPlayerPart {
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
}

class MemoryStorage {
  items = new Map<string, string>();
  refuse = false;
  // The most characters one item may hold.
  limit = Infinity;
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.refuse || value.length > this.limit) throw new Error('QuotaExceededError');
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

interface Rig {
  engine: EditorEngine;
  player: FakePlayer;
  notices: string[][];
  stops: () => number;
  reloads: () => number;
  reads: string[];
  files: { currentPath: string | null };
  flows: ReturnType<typeof createSongFlows>;
}

// Song files by path: the bytes the host reads are the path itself, so the
// fake player knows which file it was given.
function rig(
  songs: Record<string, SongFile>,
  options: { pick?: () => Promise<unknown>; page?: SongFlowsPage; engine?: EditorEngine } = {},
): Rig {
  const files = new Map(Object.entries(songs));
  const player = new FakePlayer(files);
  const engine = options.engine ?? engineOf({ platform: 'linux', audioClock: () => player.position() });
  const notices: string[][] = [];
  const reads: string[] = [];
  let stops = 0;
  let reloads = 0;
  const shellFiles = { currentPath: null as string | null };
  const host = {
    invoke: async <T>(name: string, args: Record<string, unknown> = {}): Promise<T> => {
      if (name === 'read_bytes') {
        const path = String(args.path);
        reads.push(path);
        if (!files.has(path)) throw missing;
        return new TextEncoder().encode(path).buffer as T;
      }
      if (name === 'pick_audio' && options.pick) return (await options.pick()) as T;
      throw `command ${name} not expected`;
    },
    listen: () => () => {},
  };
  const flows = createSongFlows(
    {
      core,
      engine,
      host,
      scoreView: { stop: () => stops++ } as never,
      songPlayer: player,
      refresh: (list = []) => notices.push(list),
      files: shellFiles,
    },
    { reload: () => reloads++, storage: new MemoryStorage(), mediaDevices: null, ...options.page },
  );
  return { engine, player, notices, stops: () => stops, reloads: () => reloads, reads, files: shellFiles, flows };
}

const saved = (path: string, loopStart: number | null = 1, loopEnd: number | null = 2, speed = 70): SavedAudio => ({
  path,
  loopStart,
  loopEnd,
  speed,
});

test('a loaded song reaches the engine, stops the tab and marks the work unsaved', async () => {
  const r = rig({ '/music/take.mp3': { seconds: 65.43 } });
  await r.flows.loadSong('/music/take.mp3');
  assert.deepEqual(r.notices, [['Loaded take.mp3 (1:05.4)']]);
  assert.deepEqual(r.engine.audio, { path: '/music/take.mp3', duration: 65.43, loopStart: null, loopEnd: null, speed: 100 });
  assert.equal(r.engine.dirty, true);
  assert.equal(r.stops(), 1);
});

test('a song that cannot be read or played fails with its notice and changes nothing', async () => {
  const cases: [string, string][] = [
    ['/music/gone.mp3', `Couldn't read gone.mp3: ${missing}`],
    ['C:\\music\\odd.caf', "Couldn't play odd.caf: its format can't be played"],
    ['/music/silent.wav', "Couldn't play silent.wav: it has no audio that can be played"],
  ];
  for (const [path, notice] of cases) {
    const r = rig({
      '/music/take.mp3': { seconds: 30 },
      'C:\\music\\odd.caf': { refused: "its format can't be played" },
      '/music/silent.wav': { refused: 'it has no audio that can be played' },
    });
    await r.flows.loadSong('/music/take.mp3', saved('/music/take.mp3', 10, 12, 80));
    await assert.rejects(r.flows.loadSong(path), { message: notice });
    assert.deepEqual(r.notices.length, 1, 'no refresh for the failure');
    assert.equal(r.player.loaded, '/music/take.mp3');
    assert.deepEqual(r.engine.audio, { path: '/music/take.mp3', duration: 30, loopStart: 10, loopEnd: 12, speed: 80 });
    assert.equal(r.stops(), 1, 'the tab is stopped only for a loaded song');
  }
});

test('picking a song: cancelled or failed dialogs do nothing; a failure is shown', async () => {
  for (const pick of [async () => null, async () => Promise.reject('the dialog failed')]) {
    const r = rig({}, { pick });
    await r.flows.pickSong();
    assert.deepEqual(r.notices, []);
    assert.deepEqual(r.reads, []);
  }
  const broken = rig({}, { pick: async () => '/music/gone.flac' });
  await broken.flows.pickSong();
  assert.deepEqual(broken.notices, [[`Couldn't read gone.flac: ${missing}`]]);

  const good = rig({ '/music/take.m4a': { seconds: 5 } }, { pick: async () => '/music/take.m4a' });
  await good.flows.pickSong();
  assert.deepEqual(good.notices, [['Loaded take.m4a (0:05.0)']]);
  assert.equal(good.engine.dirty, true);
});

test('a saved song is looked for at its path, then in the document folder', async (t) => {
  const cases: { what: string; songs: string[]; song: string; document: string; reads: string[]; found?: string }[] = [
    {
      what: 'at its saved path',
      songs: ['/old/take.mp3', '/tabs/take.mp3'],
      song: '/old/take.mp3',
      document: '/tabs/a.brindlet',
      reads: ['/old/take.mp3'],
      found: '/old/take.mp3',
    },
    {
      what: 'moved with the document',
      songs: ['/tabs/take.mp3'],
      song: '/old/take.mp3',
      document: '/tabs/a.brindlet',
      reads: ['/old/take.mp3', '/tabs/take.mp3'],
      found: '/tabs/take.mp3',
    },
    {
      what: 'a name with a dollar sign, taken literally',
      songs: ["/tabs/take $1 $& $'.mp3"],
      song: "/old/take $1 $& $'.mp3",
      document: '/tabs/a.brindlet',
      reads: ["/old/take $1 $& $'.mp3", "/tabs/take $1 $& $'.mp3"],
      found: "/tabs/take $1 $& $'.mp3",
    },
    {
      what: 'Windows paths',
      songs: ['C:\\tabs\\take.wav'],
      song: 'D:\\old\\take.wav',
      document: 'C:\\tabs\\a.brindlet',
      reads: ['D:\\old\\take.wav', 'C:\\tabs\\take.wav'],
      found: 'C:\\tabs\\take.wav',
    },
    {
      what: 'a document path without a folder',
      songs: ['take.wav'],
      song: '/old/take.wav',
      document: 'a.brindlet',
      reads: ['/old/take.wav', 'take.wav'],
      found: 'take.wav',
    },
    {
      what: 'both places the same text',
      songs: [],
      song: '/tabs/take.mp3',
      document: '/tabs/a.brindlet',
      reads: ['/tabs/take.mp3', '/tabs/take.mp3'],
    },
    {
      what: 'missing everywhere',
      songs: [],
      song: '/old/take.mp3',
      document: '/tabs/a.brindlet',
      reads: ['/old/take.mp3', '/tabs/take.mp3'],
    },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const r = rig(Object.fromEntries(c.songs.map((s) => [s, { seconds: 30 }])));
      r.engine.load(docOf([1, 2]));
      await r.flows.findSavedSong(saved(c.song), c.document);
      assert.deepEqual(r.reads, c.reads);
      if (c.found) {
        const name = c.found.split(/[/\\]/).pop();
        assert.deepEqual(r.notices, [[`Loaded ${name} (0:30.0)`]]);
        assert.deepEqual(r.engine.audio, { path: c.found, duration: 30, loopStart: 1, loopEnd: 2, speed: 70 });
      } else {
        assert.deepEqual(r.notices, [[`Couldn't find the song take.mp3. Load it again from the palette: Load audio`]]);
        assert.equal(r.engine.audio, null);
      }
      assert.equal(r.engine.dirty, false, 'finding the song is no change of the work');
    });
  }
});

test('the watchdog rebuilds the song after a gap of more than 5 s, only with a song', async () => {
  let clock = 1_000_000;
  const r = rig({ '/music/take.mp3': { seconds: 30 } }, { page: { now: () => clock } });
  r.flows.start();
  const step = (ms: number) => {
    clock += ms;
    mock.timers.tick(1000);
  };
  step(6000);
  assert.deepEqual(r.player.calls, [], 'no song: nothing');
  await r.flows.loadSong('/music/take.mp3');
  r.player.calls.length = 0;
  step(1000);
  step(5000);
  assert.deepEqual(r.player.calls, [], 'a gap of exactly 5000 ms does nothing');
  step(5001);
  assert.deepEqual(r.player.calls, ['rebuild']);
  step(1000);
  assert.deepEqual(r.player.calls, ['rebuild'], 'once');
  assert.equal(r.notices.length, 1, 'no refresh and no notice');
});

test('the watchdog ticks only while a song is loaded: none before, none once the song is closed', async () => {
  const r = rig({ '/music/take.mp3': { seconds: 30 } });
  const started = mock.method(globalThis, 'setInterval');
  const ended = mock.method(globalThis, 'clearInterval');
  r.flows.start();
  mock.timers.tick(5000);
  assert.equal(started.mock.callCount(), 0, 'no song: no timer');
  await r.flows.loadSong('/music/take.mp3');
  await r.flows.loadSong('/music/take.mp3');
  assert.equal(started.mock.callCount(), 1, 'one timer while a song is loaded');
  r.engine.runCommand('closeAudio');
  mock.timers.tick(1000);
  assert.equal(ended.mock.callCount(), 1, 'the timer ends with the song');
  mock.timers.tick(5000);
  await r.flows.loadSong('/music/take.mp3');
  assert.equal(started.mock.callCount(), 2, 'and starts again with the next one');
  started.mock.restore();
  ended.mock.restore();
});

test('a gap that the page\'s running clock saw too is a busy machine, not a sleep: the song plays on', async () => {
  let [clock, ran] = [1_000_000, 5_000];
  const r = rig({ '/music/take.mp3': { seconds: 30 } }, { page: { now: () => clock, running: () => ran } });
  r.flows.start();
  await r.flows.loadSong('/music/take.mp3');
  r.player.calls.length = 0;
  const step = (wall: number, running: number) => {
    clock += wall;
    ran += running;
    mock.timers.tick(1000);
  };
  step(8000, 8000);
  step(20000, 19000);
  assert.deepEqual(r.player.calls, [], 'starved, not asleep');
  step(8000, 1000);
  assert.deepEqual(r.player.calls, ['rebuild'], 'asleep for 7 s');
  step(5001, 5000);
  assert.deepEqual(r.player.calls, ['rebuild', 'rebuild'], 'the running clock saw no more than 5 s');
});

test('a change of the media devices rebuilds the song when there is one', async () => {
  const devices = new EventTarget();
  const r = rig({ '/music/take.mp3': { seconds: 30 } }, { page: { mediaDevices: devices } });
  r.flows.start();
  devices.dispatchEvent(new Event('devicechange'));
  assert.deepEqual(r.player.calls, []);
  await r.flows.loadSong('/music/take.mp3');
  r.player.calls.length = 0;
  devices.dispatchEvent(new Event('devicechange'));
  devices.dispatchEvent(new Event('devicechange'));
  assert.deepEqual(r.player.calls, ['rebuild', 'rebuild']);
});

// Reconnects a session with a song, a loop and unsaved work, then starts a
// fresh page on the same window storage and restores it.
async function reconnected(
  adjust: (snapshot: ReconnectSnapshot) => ReconnectSnapshot = (s) => s,
  songs: Record<string, SongFile> = { '/music/take.mp3': { seconds: 30 } },
) {
  const storage = new MemoryStorage();
  const before = rig({ '/music/take.mp3': { seconds: 30 } }, { page: { storage } });
  before.engine.load(docOf([3, 5, 7]));
  before.files.currentPath = '/tabs/a.brindlet';
  await before.flows.loadSong('/music/take.mp3');
  before.engine.runCommand('metronome');
  before.engine.cursor = 2;
  before.engine.duration = 8;
  before.engine.tuplet = 6;
  before.player.at = 7.25;
  await before.flows.reconnectAudio();
  const text = storage.getItem(reconnectKey);
  assert.ok(text);
  storage.setItem(reconnectKey, JSON.stringify(adjust(JSON.parse(text) as ReconnectSnapshot)));
  const after = rig(songs, { page: { storage } });
  const restored = await after.flows.restoreAfterReconnect();
  return { before, after, storage, restored, snapshot: JSON.parse(text) as ReconnectSnapshot };
}

test('"Reconnect audio" keeps the work in the window storage and reloads', async () => {
  const { before, snapshot } = await reconnected();
  assert.equal(before.stops(), 2, 'the tab stops');
  assert.deepEqual(before.player.calls.slice(-1), ['pause']);
  assert.equal(before.reloads(), 1);
  assert.deepEqual(snapshot, {
    file: core.serializeDocument(before.engine.doc, before.engine.savedAudio()!),
    path: '/tabs/a.brindlet',
    dirty: true,
    cursor: 2,
    audioAt: 7.25,
    duration: 8,
    metronome: true,
    countIn: false,
    triplet: false,
    tuplet: 6,
  });
  assert.match(snapshot.file, /"path": "\/music\/take.mp3"/);
});

test('the restore brings back document, path, modes, song position and unsaved flag', async () => {
  const { before, after, storage, restored } = await reconnected();
  assert.equal(restored, true);
  assert.equal(storage.getItem(reconnectKey), null, 'the snapshot is used once');
  assert.deepEqual(after.engine.doc, before.engine.doc);
  assert.equal(after.files.currentPath, '/tabs/a.brindlet');
  assert.equal(after.engine.cursor, 2);
  assert.equal(after.engine.duration, 8);
  assert.equal(after.engine.metronome, true);
  assert.equal(after.engine.countIn, false);
  assert.equal(after.engine.tuplet, 6);
  assert.deepEqual(after.engine.audio, before.engine.audio);
  assert.equal(after.player.position(), 7.25);
  assert.equal(after.engine.dirty, true);
  assert.deepEqual(after.notices, [['Loaded take.mp3 (0:30.0)'], ['Audio reconnected. Undo history starts fresh.']]);
  assert.deepEqual(after.engine.undo(), ['Nothing to undo']);
});

test('a restored cursor past the end stands at the end; a clean flag stays clean', async () => {
  const { after } = await reconnected((s) => ({ ...s, cursor: 40, dirty: false, triplet: true, tuplet: null }));
  assert.equal(after.engine.cursor, 3);
  assert.equal(after.engine.dirty, false);
  assert.equal(after.engine.triplet, true);
  assert.equal(after.engine.tuplet, null);
});

test('a song that cannot be reloaded leaves the restored document without it', async () => {
  const { after } = await reconnected(undefined, {});
  assert.deepEqual(after.notices, [
    ["Couldn't reload the song take.mp3"],
    ['Audio reconnected. Undo history starts fresh.'],
  ]);
  assert.deepEqual(after.reads, ['/music/take.mp3'], 'only the saved path is tried');
  assert.equal(after.engine.audio, null);
  assert.equal(after.engine.cursor, 2);
  assert.equal(after.engine.dirty, true);
});

test('no snapshot answers false; a damaged one is reported once and removed', async () => {
  for (const text of [null, '']) {
    const storage = new MemoryStorage();
    if (text !== null) storage.setItem(reconnectKey, text);
    const r = rig({}, { page: { storage } });
    assert.equal(await r.flows.restoreAfterReconnect(), false);
    assert.deepEqual(r.notices, []);
  }
  for (const [text, reason] of [
    ['{"file": ', /^Couldn't restore after reconnecting: .+/],
    ['{"file": "not a document"}', /^Couldn't restore after reconnecting: .+/],
    ['[]', /^Couldn't restore after reconnecting: the snapshot holds no document$/],
  ] as const) {
    const storage = new MemoryStorage();
    storage.setItem(reconnectKey, text);
    const r = rig({}, { page: { storage } });
    assert.equal(await r.flows.restoreAfterReconnect(), true);
    assert.equal(r.notices.length, 1);
    assert.match(r.notices[0][0], reason);
    assert.equal(storage.getItem(reconnectKey), null);
    assert.equal(await r.flows.restoreAfterReconnect(), false, 'the next start is clean');
  }
});

test('a snapshot that cannot be stored keeps the page: no reload', async () => {
  const storage = new MemoryStorage();
  storage.refuse = true;
  const r = rig({}, { page: { storage } });
  r.engine.load(docOf([1]));
  await r.flows.reconnectAudio();
  assert.equal(r.reloads(), 0);
  assert.equal(r.stops(), 1);
  assert.deepEqual(r.player.calls, ['pause']);
  assert.deepEqual(r.notices, []);
});

// An engine whose kept texts are counted.
function countingEngine(): { engine: EditorEngine; texts: () => number } {
  const engine = engineOf({ platform: 'linux' });
  let texts = 0;
  const counted = new Proxy(engine, {
    get(target, name) {
      if (name === 'keptText')
        return () => {
          texts += 1;
          return target.keptText();
        };
      const value = Reflect.get(target, name, target);
      return typeof value === 'function' ? value.bind(target) : value;
    },
    set: (target, name, value) => Reflect.set(target, name, value, target),
  });
  return { engine: counted, texts: () => texts };
}

const fret = (code: string) => ({ code });

// A page whose work is kept as it changes (its start-up restore found
// nothing), then a page started on the same window storage after the first
// one's process died.
async function keptThenReloaded(work: (r: Rig) => void, storage = new MemoryStorage(), engine?: EditorEngine) {
  const before = rig({}, { page: { storage }, ...(engine ? { engine } : {}) });
  assert.equal(await before.flows.restoreAfterReconnect(), false);
  work(before);
  const after = rig({}, { page: { storage } });
  const restored = await after.flows.restoreAfterReconnect();
  return { before, after, restored, storage };
}

test('the work is kept as it changes and comes back after the page process died', async () => {
  const { before, after, restored, storage } = await keptThenReloaded((r) => {
    r.engine.load(docOf([3, 5, 7]));
    r.files.currentPath = '/tabs/riff.brindlet';
    r.engine.key(fret('Digit9'));
    r.flows.keepWork!();
    r.engine.key(fret('ArrowLeft'));
    r.engine.key(fret('ArrowLeft'));
    r.engine.duration = 8;
    r.flows.keepWork!();
  });
  assert.equal(restored, true);
  assert.deepEqual(after.engine.doc, before.engine.doc, 'the document as of its last edit');
  assert.equal(after.files.currentPath, '/tabs/riff.brindlet');
  assert.equal(after.engine.cursor, 2);
  assert.equal(after.engine.duration, 8);
  assert.equal(after.engine.dirty, true);
  assert.deepEqual(after.notices, [[keptNotice]]);
  assert.deepEqual(after.engine.undo(), ['Nothing to undo']);
  assert.deepEqual([...storage.items.keys()], [], 'taken out before it is restored');
});

test('nothing is kept before the start-up restore, nor again until the restored work changes', async () => {
  const storage = new MemoryStorage();
  const first = rig({}, { page: { storage } });
  first.flows.keepWork!();
  assert.deepEqual([...storage.items.keys()], [], 'the first refresh runs before the restore');
  await first.flows.restoreAfterReconnect();
  first.flows.keepWork!();
  assert.deepEqual([...storage.items.keys()], [], 'an unchanged fresh page keeps nothing');
  first.engine.key(fret('Digit3'));
  first.flows.keepWork!();
  assert.deepEqual([...storage.items.keys()].sort(), [keptFileKey, keptStateKey]);

  const second = rig({}, { page: { storage } });
  assert.equal(await second.flows.restoreAfterReconnect(), true);
  second.flows.keepWork!();
  // The page ends again before anything changed: a document that takes the
  // page down as it is shown is not brought back over and over.
  const third = rig({}, { page: { storage } });
  assert.equal(await third.flows.restoreAfterReconnect(), false);
  assert.equal(third.engine.entryCount, 0);

  // A change after the restore is kept again, the document with it.
  const fourth = rig({}, { page: { storage } });
  second.engine.key(fret('ArrowLeft'));
  second.flows.keepWork!();
  assert.equal(await fourth.flows.restoreAfterReconnect(), true);
  assert.equal(fourth.engine.entryCount, 1);
  assert.equal(fourth.engine.cursor, 0);
});

test('after "Reconnect audio" the work is kept at once', async () => {
  const { after, storage } = await reconnected();
  assert.ok(storage.getItem(keptStateKey), 'kept by the restore itself');
  const again = rig({ '/music/take.mp3': { seconds: 30 } }, { page: { storage } });
  assert.equal(await again.flows.restoreAfterReconnect(), true);
  assert.deepEqual(again.engine.doc, after.engine.doc);
  assert.equal(again.engine.cursor, 2);
  assert.deepEqual(again.notices.at(-1), [keptNotice]);
});

test('a burst of keys on a large document keeps its text once, after a pause', async () => {
  const storage = new MemoryStorage();
  const { engine, texts } = countingEngine();
  const r = rig({}, { page: { storage }, engine });
  await r.flows.restoreAfterReconnect();
  r.engine.load(docOf(Array.from({ length: keepAtOnceEntries + 1 }, (_, i) => i % 12)));
  for (let i = 0; i < 50; i++) {
    r.engine.key(fret(i % 2 === 0 ? 'Digit3' : 'ArrowLeft'));
    r.flows.keepWork!();
  }
  assert.equal(texts(), 0, 'nothing serialised on the key path');
  mock.timers.tick(60000);
  assert.equal(texts(), 1);
  const kept = rig({}, { page: { storage } });
  await kept.flows.restoreAfterReconnect();
  assert.deepEqual(kept.engine.doc, r.engine.doc);
  assert.equal(kept.engine.cursor, r.engine.cursor);

  // A small document is kept inside the refresh that changed it.
  const small = countingEngine();
  const s = rig({}, { page: { storage: new MemoryStorage() }, engine: small.engine });
  await s.flows.restoreAfterReconnect();
  s.engine.key(fret('Digit3'));
  s.flows.keepWork!();
  assert.equal(small.texts(), 1);
  s.engine.key(fret('ArrowLeft'));
  s.flows.keepWork!();
  assert.equal(small.texts(), 1, 'a caret move keeps only the small record');
});

test('a document too large for the storage is not kept; the reloaded page says so', async () => {
  const storage = new MemoryStorage();
  storage.limit = 600;
  const { engine, texts } = countingEngine();
  const { after, restored } = await keptThenReloaded((r) => {
    r.engine.load(docOf([3, 5, 7, 9, 10, 12, 2, 3, 5, 7, 9, 10, 12, 2, 3, 5, 7, 9]));
    r.engine.key(fret('Digit3'));
    r.flows.keepWork!();
    mock.timers.tick(60000);
    // Growing, it is not serialised again; once smaller it is tried again.
    r.engine.key(fret('Digit5'));
    r.flows.keepWork!();
    mock.timers.tick(60000);
    assert.equal(texts(), 1);
    r.engine.key(fret('Backspace'));
    r.engine.key(fret('Backspace'));
    r.flows.keepWork!();
    mock.timers.tick(60000);
    assert.equal(texts(), 2);
    r.engine.load(docOf([3, 5, 7, 9, 10, 12, 2, 3, 5, 7, 9, 10, 12, 2, 3, 5, 7, 9]));
    r.engine.key(fret('Digit3'));
    r.flows.keepWork!();
    mock.timers.tick(60000);
  }, storage, engine);
  assert.equal(restored, true);
  assert.deepEqual(after.notices, [[`${keptFailure}the document was too large to keep`]]);
  assert.equal(after.engine.entryCount, 0);
  assert.equal(after.engine.dirty, false);
});
