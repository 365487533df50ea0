import assert from 'node:assert/strict';
import { afterEach, beforeEach, mock, test } from 'node:test';

import { core, docOf, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import { FakeDisk, fret, MemoryStorage, rig, type Rig, type RigOptions } from '../../tests/node/song-flows-rig.ts';
import type { EditorEngine } from '../core/core.ts';
import {
  asideKey,
  asideStateKey,
  copyFailure,
  changedSinceNotice,
  copyPauseMs,
  cutOffNotice,
  discardedNotice,
  heldInWindowNotice,
  heldNotice,
  keepAtOnceEntries,
  keptBehindNotice,
  keptFailure,
  keptFileKey,
  keptNotice,
  keptStateKey,
  keptTriesKey,
  recoveredNotice,
  recoveredQuestion,
} from './keeping.ts';
import { reconnectKey } from './song-flows.ts';

useCore();
beforeEach(() => {
  mock.timers.reset();
  mock.timers.enable({ apis: ['setInterval', 'setTimeout'] });
});
afterEach(() => mock.timers.reset());

// Lets the host's answers in: the fake host answers at once, in promises.
const answered = () => new Promise<void>((done) => setImmediate(done));
const copy = '/data/org.brindlet.editor/work-4242.recovery';

// A disk whose data folder holds this run's recovery copy, empty as the
// host makes it.
function dataDisk(): FakeDisk {
  const disk = new FakeDisk();
  disk.recovery = { copy, saves: [] };
  disk.files.set(copy, '');
  return disk;
}

// A page of a window whose earlier page kept its work in `storage`.
async function startedPage(storage: MemoryStorage, options: RigOptions = {}): Promise<{ page: Rig; restored: boolean }> {
  const page = rig({}, { ...options, page: { storage, ...options.page } });
  const restored = await page.flows.restoreAfterReconnect();
  return { page, restored };
}

const frets = (engine: EditorEngine) => engine.doc.tracks[0].entries.map((e) => e.notes[0]?.fret);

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

test('the work is kept as it changes and comes back after the page process died', async () => {
  const storage = new MemoryStorage();
  const { page: before, restored: found } = await startedPage(storage);
  assert.equal(found, false);
  assert.deepEqual([...storage.items.keys()], [], 'an unchanged fresh page keeps nothing');
  before.engine.load(docOf([3, 5, 7]));
  before.files.currentPath = '/tabs/riff.brindlet';
  before.engine.key(fret('Digit9'));
  before.flows.keepWork!();
  before.engine.key(fret('ArrowLeft'));
  before.engine.key(fret('ArrowLeft'));
  before.engine.duration = 8;
  before.flows.keepWork!();

  const { page: after, restored } = await startedPage(storage);
  assert.equal(restored, true);
  assert.deepEqual(after.engine.doc, before.engine.doc, 'the document as of its last edit');
  assert.equal(after.files.currentPath, '/tabs/riff.brindlet');
  assert.equal(after.engine.cursor, 2);
  assert.equal(after.engine.duration, 8);
  assert.equal(after.engine.dirty, true);
  assert.equal(after.files.held, true, 'the host holds the unsaved flag of the page before');
  assert.deepEqual(after.notices, [[keptNotice]]);
  assert.deepEqual(after.engine.undo(), ['Nothing to undo']);
  assert.equal(storage.getItem(keptTriesKey), null, 'shown: no try is counted');
});

test('a page that ends again gets the same work back, before and after another edit', async () => {
  const storage = new MemoryStorage();
  const { page: first } = await startedPage(storage);
  first.engine.key(fret('Digit3'));
  first.flows.keepWork!();

  // Ended again before anything changed, and again, and again.
  for (let i = 0; i < 3; i++) {
    const { page, restored } = await startedPage(storage);
    page.flows.keepWork!();
    assert.equal(restored, true);
    assert.deepEqual(frets(page.engine), [3]);
    assert.equal(page.engine.dirty, true);
    assert.deepEqual(page.notices, [[keptNotice]]);
  }
  // After an edit, the edited work.
  const { page: edited } = await startedPage(storage);
  edited.engine.key(fret('Digit5'));
  edited.flows.keepWork!();
  const { page: last } = await startedPage(storage);
  assert.deepEqual(frets(last.engine), [3, 5]);
});

test('a page that ends in the keeping pause brings back the unsaved flag and says the last changes are missing', async () => {
  const storage = new MemoryStorage();
  const large = docOf(Array.from({ length: keepAtOnceEntries + 1 }, (_, i) => i % 12));
  const { page: before } = await startedPage(storage);
  before.engine.load(large);
  before.files.currentPath = '/tabs/long.brindlet';
  before.flows.keepWork!();
  mock.timers.tick(60000);
  assert.equal(before.engine.dirty, false, 'opened: saved');
  // A note, and the page ends before the pause is over.
  before.engine.key(fret('Digit9'));
  before.flows.keepWork!();

  const { page: after } = await startedPage(storage);
  assert.deepEqual(after.engine.doc, large, 'the text kept before the note');
  assert.equal(after.engine.dirty, true, 'the window does not claim to be saved');
  assert.equal(after.files.held, true);
  assert.deepEqual(after.notices, [[keptBehindNotice]]);
});

test('a page that ends before an opened long document was kept brings back its file, never the work it replaced', async () => {
  const large = docOf(Array.from({ length: keepAtOnceEntries + 1 }, (_, i) => i % 12));
  const cases = [
    { name: 'a fresh window', before: null, file: true },
    { name: 'after other work was kept', before: [3, 5], file: true },
    { name: 'its file gone since', before: [3, 5], file: false },
  ];
  for (const c of cases) {
    const storage = new MemoryStorage();
    const disk = dataDisk();
    if (c.file) disk.files.set('/tabs/long.brindlet', core.serializeDocument(large));
    const { page: before } = await startedPage(storage, { disk });
    if (c.before) {
      before.engine.load(docOf(c.before));
      before.engine.key(fret('Digit7'));
      before.flows.keepWork!();
    }
    // Opened, then a note at once: the page ends in the pause.
    before.engine.load(large);
    before.files.currentPath = '/tabs/long.brindlet';
    before.flows.keepWork!();
    before.engine.key(fret('Digit9'));
    before.flows.keepWork!();

    const { page: after } = await startedPage(storage, { disk });
    assert.equal(after.engine.dirty, true, `${c.name}: the window does not claim to be saved`);
    if (c.file) {
      assert.deepEqual(after.engine.doc, large, `${c.name}: the file, without the note`);
      assert.equal(after.files.currentPath, '/tabs/long.brindlet', c.name);
      assert.deepEqual(after.notices, [[keptBehindNotice]], c.name);
    } else {
      assert.equal(after.engine.entryCount, 0, `${c.name}: nothing of the other work`);
      assert.equal(after.files.currentPath, null, `${c.name}: a save does not write over the path`);
      assert.match(after.notices[0][0], new RegExp(`^${keptFailure}`), c.name);
    }
  }
});

test('work that takes the page down as it is shown is tried twice, then written to a file of its own', async () => {
  const storage = new MemoryStorage();
  const disk = dataDisk();
  const { page: first } = await startedPage(storage, { disk });
  first.engine.key(fret('Digit3'));
  first.files.currentPath = '/tabs/riff.brindlet';
  first.flows.keepWork!();
  const never = () => new Promise<void>(() => {});
  for (const tries of ['1', '2']) {
    const { page } = await startedPage(storage, { disk, settled: never });
    assert.deepEqual(frets(page.engine), [3]);
    assert.equal(storage.getItem(keptTriesKey), tries);
  }

  const { page: third, restored } = await startedPage(storage, { disk, page: { now: () => Date.UTC(2025, 2, 12, 14, 2, 7) } });
  assert.equal(restored, true);
  assert.equal(third.engine.entryCount, 0, 'not shown again');
  const held = [...disk.files.keys()].find((path) => path.includes('riff (kept '));
  assert.ok(held, 'written to a file of its own');
  assert.match(held, /^\/data\/org\.brindlet\.editor\/riff \(kept 2025-03-12 \d\d\.02\.07\)\.brindlet$/);
  assert.equal(third.engine.openFile(disk.files.get(held)!), null);
  assert.deepEqual(frets(third.engine), [3], 'the file holds the work');
  assert.deepEqual(third.notices, [[heldNotice(held)]]);
  assert.equal(third.files.held, true, 'the page says it is clean now that the work is in its file');
  assert.equal(storage.getItem(keptStateKey), null);
  assert.equal(storage.getItem(keptTriesKey), null);
});

test('work that took the page down twice and no file can take is set aside in the window, which keeps its new work', async () => {
  const sixty = Array.from({ length: 60 }, (_, i) => i % 12);
  const cases: { name: string; disk?: () => FakeDisk; room?: number }[] = [
    { name: 'no data folder' },
    {
      name: 'its file can’t be written',
      disk: () => Object.assign(dataDisk(), { failing: { prefix: '/data/', error: 'No space left on device (os error 28)' } }),
    },
    // Room for its text once: it moves out of the place the page's work is kept in.
    { name: 'room for it once', room: 2000 },
  ];
  for (const c of cases) {
    const storage = new MemoryStorage();
    const disk = c.disk?.();
    const { page: ahead } = await startedPage(storage, { disk });
    ahead.engine.load(docOf(sixty));
    ahead.files.currentPath = '/tabs/riff.brindlet';
    ahead.engine.key(fret('Digit5'));
    ahead.flows.keepWork!();
    const work = storage.getItem(keptFileKey)!;
    storage.setItem(keptTriesKey, '2');
    if (c.room) storage.quota = [...storage.items].reduce((n, [k, v]) => n + k.length + v.length, c.room);

    const { page: stuck, restored } = await startedPage(storage, { disk });
    assert.equal(restored, true, c.name);
    assert.equal(stuck.engine.entryCount, 0, `${c.name}: not shown again`);
    assert.equal(stuck.engine.dirty, true, `${c.name}: the close asks`);
    assert.deepEqual(stuck.notices, [[heldInWindowNotice]], c.name);
    assert.equal(storage.getItem(asideKey(1)), work, `${c.name}: set aside`);
    assert.equal(JSON.parse(storage.getItem(asideStateKey(1))!).path, '/tabs/riff.brindlet', c.name);
    assert.equal(storage.getItem(keptTriesKey), null, c.name);

    // Ended again before anything changed: the close still asks.
    const { page: idle } = await startedPage(storage, { disk });
    assert.equal(idle.engine.entryCount, 0, c.name);
    assert.equal(idle.engine.dirty, true, `${c.name}: the close still asks`);

    // The new work is kept as any work is, and the work set aside stays.
    idle.engine.key(fret('Digit7'));
    idle.flows.keepWork!();
    const { page: again } = await startedPage(storage, { disk });
    assert.deepEqual(frets(again.engine), [7], `${c.name}: the new work is back`);
    assert.equal(again.engine.dirty, true, c.name);
    assert.equal(again.files.currentPath, null, c.name);
    assert.deepEqual(again.notices, [[keptNotice]], c.name);
    assert.equal(storage.getItem(asideKey(1)), work, c.name);

    // New work that takes the page down twice in its turn goes beside it.
    storage.setItem(keptTriesKey, '2');
    const { page: twice } = await startedPage(storage, { disk });
    assert.equal(twice.engine.entryCount, 0, c.name);
    const second = core.parseDocument(storage.getItem(asideKey(2))!).doc;
    assert.deepEqual(second.tracks[0].entries.map((e) => e.notes[0]?.fret), [7], `${c.name}: beside it`);
    assert.equal(storage.getItem(asideKey(1)), work, c.name);
  }
});

test('work that took the page down twice stays where it was kept when the storage takes nothing more', async () => {
  const storage = new MemoryStorage();
  const { page: ahead } = await startedPage(storage);
  ahead.engine.key(fret('Digit5'));
  ahead.flows.keepWork!();
  const work = storage.getItem(keptFileKey);
  storage.setItem(keptTriesKey, '2');
  storage.refuse = true;
  const { page: stuck } = await startedPage(storage);
  assert.equal(stuck.engine.entryCount, 0);
  assert.equal(stuck.engine.dirty, true, 'the close asks');
  assert.deepEqual(stuck.notices, [[heldInWindowNotice]]);
  stuck.engine.key(fret('Digit7'));
  stuck.flows.keepWork!();
  assert.equal(storage.getItem(keptFileKey), work, 'nothing was written over it');
  assert.equal(storage.getItem(asideKey(1)), null);

  // Once the storage takes it, the next start sets it aside.
  storage.refuse = false;
  const { page: next } = await startedPage(storage);
  assert.deepEqual(next.notices, [[heldInWindowNotice]]);
  assert.equal(storage.getItem(asideKey(1)), work);
});

test('a burst of keys on a large document keeps its text once, after a pause', async () => {
  const storage = new MemoryStorage();
  const { engine, texts } = countingEngine();
  const { page: r } = await startedPage(storage, { engine });
  r.engine.load(docOf(Array.from({ length: keepAtOnceEntries + 1 }, (_, i) => i % 12)));
  for (let i = 0; i < 50; i++) {
    r.engine.key(fret(i % 2 === 0 ? 'Digit3' : 'ArrowLeft'));
    r.flows.keepWork!();
  }
  assert.equal(texts(), 0, 'nothing serialised on the key path');
  mock.timers.tick(60000);
  assert.equal(texts(), 1);
  const { page: kept } = await startedPage(storage);
  assert.deepEqual(kept.engine.doc, r.engine.doc);
  assert.equal(kept.engine.cursor, r.engine.cursor);
  assert.deepEqual(kept.notices, [[keptNotice]]);

  // A small document is kept inside the refresh that changed it.
  const small = countingEngine();
  const { page: s } = await startedPage(new MemoryStorage(), { engine: small.engine });
  s.engine.key(fret('Digit3'));
  s.flows.keepWork!();
  assert.equal(small.texts(), 1);
  s.engine.key(fret('ArrowLeft'));
  s.flows.keepWork!();
  assert.equal(small.texts(), 1, 'a caret move keeps only the small record');
});

test('unsaved work goes to the recovery copy after a pause, off the key path, and the copy is emptied once saved', async () => {
  const disk = dataDisk();
  const { engine, texts } = countingEngine();
  const { page } = await startedPage(new MemoryStorage(), { disk, engine });
  assert.equal(disk.recoveryCalls, 1);
  page.files.currentPath = '/tabs/riff.brindlet';
  page.engine.load(docOf(Array.from({ length: keepAtOnceEntries + 1 }, () => 2)));
  page.engine.key(fret('Digit3'));
  page.flows.keepWork!();
  page.engine.key(fret('Digit5'));
  page.flows.keepWork!();
  assert.deepEqual(disk.writes, [], 'nothing written at once');
  assert.equal(texts(), 0);
  mock.timers.tick(copyPauseMs);
  await answered();
  assert.deepEqual(disk.writes, [copy]);
  assert.equal(texts(), 1, 'one text for the storage and the copy');
  const written = disk.files.get(copy)!;
  const head = JSON.parse(written.slice(0, written.indexOf('\n')));
  assert.equal(head.path, '/tabs/riff.brindlet');
  assert.equal(head.dirty, true);
  assert.equal(written.slice(written.indexOf('\n') + 1), page.engine.keptText());

  // A caret move is no reason to write the copy again; the save empties it.
  page.engine.key(fret('ArrowLeft'));
  page.flows.keepWork!();
  mock.timers.tick(60000);
  await answered();
  assert.equal(disk.writes.length, 1);
  page.engine.markSaved();
  page.flows.keepWork!();
  mock.timers.tick(0);
  await answered();
  assert.equal(disk.files.get(copy), '');
});

test('a copy that cannot be written is said once, and tried again after the next change', async () => {
  const disk = dataDisk();
  disk.failing = { prefix: copy, error: 'No space left on device (os error 28)' };
  const { page } = await startedPage(new MemoryStorage(), { disk });
  for (const key of ['Digit3', 'Digit5']) {
    page.engine.key(fret(key));
    page.flows.keepWork!();
    mock.timers.tick(60000);
    await answered();
  }
  assert.deepEqual(page.notices, [[`${copyFailure}No space left on device (os error 28)`]]);
  disk.failing = null;
  page.engine.key(fret('Digit7'));
  page.flows.keepWork!();
  mock.timers.tick(60000);
  await answered();
  assert.ok(disk.files.get(copy)!.length > 0);
});

test('the next run brings back the unsaved work an ended run left in its copy, and keeps it in its window', async () => {
  const disk = dataDisk();
  const { page: ended } = await startedPage(new MemoryStorage(), { disk });
  ended.engine.load(docOf([3, 5]));
  ended.files.currentPath = '/tabs/riff.brindlet';
  ended.engine.key(fret('Digit7'));
  ended.flows.keepWork!();
  mock.timers.tick(copyPauseMs);
  await answered();
  const head = JSON.parse(disk.files.get(copy)!.split('\n')[0]);

  // The program starts again: a new window with empty storage; the host has
  // made the copy the new run's own.
  const storage = new MemoryStorage();
  const { page: next, restored } = await startedPage(storage, { disk });
  assert.equal(restored, true);
  assert.deepEqual(frets(next.engine), [3, 5, 7]);
  assert.equal(next.files.currentPath, '/tabs/riff.brindlet');
  assert.equal(next.engine.dirty, true);
  assert.equal(next.files.held, null, 'a new run\'s host holds no flag');
  assert.deepEqual(next.notices, [[recoveredNotice('/tabs/riff.brindlet', new Date(head.at))]]);
  assert.match(next.notices[0][0], /^Brindlet ended before riff\.brindlet was saved; its unsaved work of \d\d:\d\d is back\.$/);
  assert.deepEqual(disk.questions, [recoveredQuestion('/tabs/riff.brindlet', new Date(head.at))]);
  assert.match(
    disk.questions[0],
    /^Brindlet ended before "riff\.brindlet" was saved\. Its unsaved work of \d\d:\d\d is open again\. Discard it\?$/,
  );
  assert.ok(storage.getItem(keptFileKey), 'kept in the window at once');
  const writes = disk.writes.length;
  mock.timers.tick(60000);
  await answered();
  assert.equal(disk.writes.length, writes, 'the copy already holds it');
});

test('the work of an ended run is offered: Cancel goes on with it, Discard leaves the saved file or a new document', async () => {
  const cases: {
    name: string;
    path: string | null;
    saved?: number[];
    answer: boolean;
    editFirst?: boolean;
    frets: number[];
    dirty: boolean;
    pathAfter: string | null;
    notice?: string;
  }[] = [
    { name: 'Cancel', path: '/tabs/riff.brindlet', saved: [3, 5], answer: false, frets: [3, 5, 7], dirty: true, pathAfter: '/tabs/riff.brindlet' },
    {
      name: 'Discard, saved before',
      path: '/tabs/riff.brindlet',
      saved: [3, 5],
      answer: true,
      frets: [3, 5],
      dirty: false,
      pathAfter: '/tabs/riff.brindlet',
      notice: discardedNotice('/tabs/riff.brindlet'),
    },
    { name: 'Discard, never saved', path: null, answer: true, frets: [], dirty: false, pathAfter: null, notice: discardedNotice(null) },
    {
      name: 'Discard, its file gone',
      path: '/tabs/gone.brindlet',
      answer: true,
      frets: [],
      dirty: false,
      pathAfter: null,
      notice: discardedNotice(null),
    },
    {
      name: 'Discard after an edit',
      path: null,
      answer: true,
      editFirst: true,
      frets: [3, 5, 7, 9],
      dirty: true,
      pathAfter: null,
      notice: changedSinceNotice,
    },
  ];
  for (const c of cases) {
    const disk = dataDisk();
    if (c.saved) disk.files.set(c.path!, core.serializeDocument(docOf(c.saved)));
    const { page: ended } = await startedPage(new MemoryStorage(), { disk });
    ended.engine.load(docOf([3, 5]));
    ended.files.currentPath = c.path;
    ended.engine.key(fret('Digit7'));
    ended.flows.keepWork!();
    mock.timers.tick(copyPauseMs);
    await answered();

    let answer!: (discard: boolean) => void;
    disk.answer = new Promise((done) => (answer = done));
    const { page: next } = await startedPage(new MemoryStorage(), { disk });
    assert.equal(disk.questions.length, 1, c.name);
    if (c.editFirst) {
      next.engine.key(fret('Digit9'));
      next.flows.keepWork!();
    }
    answer(c.answer);
    await answered();
    await answered();
    assert.deepEqual(frets(next.engine), c.frets, c.name);
    assert.equal(next.engine.dirty, c.dirty, c.name);
    assert.equal(next.files.currentPath, c.pathAfter, c.name);
    if (c.notice) assert.deepEqual(next.notices.at(-1), [c.notice], c.name);
    else assert.equal(next.notices.length, 1, `${c.name}: no notice after the recovered one`);

    // Discarded, the copy is emptied and nothing comes back at the next start.
    next.flows.keepWork!();
    mock.timers.tick(60000);
    await answered();
    assert.equal(disk.files.get(copy) === '', !c.dirty, c.name);
  }
});

test('a document too large for the window storage comes back from the copy, or from its file once saved', async () => {
  const storage = new MemoryStorage();
  storage.limit = 600;
  const disk = dataDisk();
  const long = docOf([3, 5, 7, 9, 10, 12, 2, 3, 5, 7, 9, 10, 12, 2, 3, 5, 7, 9]);
  const { page: before } = await startedPage(storage, { disk });
  before.engine.load(long);
  before.engine.key(fret('Digit3'));
  before.flows.keepWork!();
  mock.timers.tick(60000);
  await answered();
  assert.equal(storage.getItem(keptFileKey), null, 'too large for the storage');

  const { page: after } = await startedPage(storage, { disk });
  assert.deepEqual(after.engine.doc, before.engine.doc, 'from the recovery copy');
  assert.equal(after.engine.dirty, true);
  assert.deepEqual(after.notices, [[keptNotice]]);

  // Saved, the work is its file.
  disk.files.set('/tabs/long.brindlet', after.engine.fileText());
  after.files.currentPath = '/tabs/long.brindlet';
  after.engine.markSaved();
  after.flows.keepWork!();
  mock.timers.tick(60000);
  await answered();
  const { page: saved } = await startedPage(storage, { disk });
  assert.deepEqual(saved.engine.doc, before.engine.doc);
  assert.equal(saved.engine.dirty, false);
  assert.equal(saved.files.currentPath, '/tabs/long.brindlet');

  // Unsaved, with neither storage nor copy: said, and still unsaved.
  const bare = new MemoryStorage();
  bare.limit = 600;
  const { page: lost } = await startedPage(bare);
  lost.engine.load(long);
  lost.engine.key(fret('Digit3'));
  lost.flows.keepWork!();
  mock.timers.tick(60000);
  const { page: gone } = await startedPage(bare);
  assert.deepEqual(gone.notices, [[`${keptFailure}the document was too large to keep`]]);
  assert.equal(gone.engine.entryCount, 0);
  assert.equal(gone.engine.dirty, true, 'the window does not claim to be saved');
});

test('saves that a crash cut off are told at the start', async () => {
  const disk = dataDisk();
  const saves = [
    { path: '/ro/riff.brindlet', restored: true, kept: null },
    { path: '/ro/song.brindlet', restored: false, kept: '/data/org.brindlet.editor/song (before a cut-off save).brindlet' },
    { path: '/ro/gone.brindlet', restored: false, kept: null },
  ];
  disk.recovery = { copy, saves };
  const { page } = await startedPage(new MemoryStorage(), { disk });
  assert.deepEqual(page.notices, [
    [
      'The save of riff.brindlet was cut off when Brindlet ended; the file is back as it was before.',
      'The save of song.brindlet was cut off when Brindlet ended; the file was changed since, and what it held before is in /data/org.brindlet.editor/song (before a cut-off save).brindlet',
      'The save of gone.brindlet was cut off when Brindlet ended; what the file held before could not be brought back.',
    ],
  ]);
  assert.deepEqual(page.notices[0], saves.map(cutOffNotice));
});

test('after "Reconnect audio" the work is kept at once', async () => {
  const storage = new MemoryStorage();
  const before = rig({}, { page: { storage } });
  before.engine.load(docOf([3, 5, 7]));
  before.engine.cursor = 2;
  await before.flows.reconnectAudio();
  assert.ok(storage.getItem(reconnectKey));
  const { page: after } = await startedPage(storage);
  assert.ok(storage.getItem(keptStateKey), 'kept by the restore itself');
  const { page: again } = await startedPage(storage);
  assert.deepEqual(again.engine.doc, after.engine.doc);
  assert.equal(again.engine.cursor, 2);
  assert.deepEqual(again.notices.at(-1), [keptNotice]);
});
