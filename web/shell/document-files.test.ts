import assert from 'node:assert/strict';
import { test } from 'node:test';

import { core, docOf, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import type { EditorEngine } from '../core/core.ts';
import { createDocumentFiles } from './document-files.ts';

useCore();

// The document files over a host whose file write waits until the test lets
// it answer, so that the test can change the work while the write is in
// flight.
function rig() {
  let position = 4;
  const engine = engineOf({ platform: 'linux', audioClock: () => position });
  const notices: string[][] = [];
  const flags: boolean[] = [];
  const written: string[] = [];
  const asked: string[] = [];
  let quits = 0;
  let finishWrite: (() => void) | undefined;
  const host = {
    invoke: async <T>(name: string, args: Record<string, unknown> = {}): Promise<T> => {
      if (name === 'confirm_discard') {
        asked.push(String(args.message));
        return false as T;
      }
      if (name === 'force_quit') {
        quits += 1;
        return null as T;
      }
      if (name === 'write_text') {
        written.push(String(args.contents));
        await new Promise<void>((resolve) => (finishWrite = resolve));
        return null as T;
      }
      if (name === 'set_dirty') flags.push(args.dirty === true);
      if (name === 'set_title' || name === 'set_dirty') return null as T;
      throw `command ${name} not expected`;
    },
    listen: () => () => {},
  };
  const files = createDocumentFiles({
    core,
    engine,
    host,
    refresh: (list = []) => {
      notices.push(list);
      void files.syncTitle();
    },
    buildViewModel: () => engine.viewModel(),
    scoreView: { stop: () => {}, exportGp: () => new Uint8Array() },
    findSavedSong: async () => {},
  });
  files.currentPath = '/tabs/riff.brindlet';
  return {
    engine,
    files,
    notices,
    flags,
    written,
    asked,
    quits: () => quits,
    at: (seconds: number) => (position = seconds),
    // Starts a save and waits until its write has begun; answers the save
    // in a record, since an async function would wait for it.
    async startSave(): Promise<{ saving: Promise<void> }> {
      const saving = files.saveDocument(false);
      while (!finishWrite) await new Promise((resolve) => setImmediate(resolve));
      return { saving };
    },
    finishWrite: () => finishWrite!(),
  };
}

const key = (engine: EditorEngine, code: string, mods: { ctrl?: boolean } = {}) => engine.key({ code, ...mods });

test('whatever marks the work unsaved while the file is written keeps it unsaved', async (t) => {
  const changes: [string, (r: ReturnType<typeof rig>) => void][] = [
    ['a note', (r) => key(r.engine, 'Digit3')],
    ['the loop start', (r) => key(r.engine, 'BracketLeft')],
    [
      'the loop end',
      (r) => {
        r.at(9);
        key(r.engine, 'BracketRight');
      },
    ],
    ['a slower speed', (r) => key(r.engine, 'BracketLeft', { ctrl: true })],
    ['the loop cleared', (r) => r.engine.runCommand('clearLoop')],
    ['another song', (r) => r.engine.audioLoaded('/music/other.mp3', 20)],
    ['the song closed', (r) => r.engine.runCommand('closeAudio')],
    ['an undo', (r) => r.engine.undo()],
  ];
  for (const [what, change] of changes) {
    await t.test(what, async () => {
      const r = rig();
      r.engine.load(docOf([3, 5]));
      r.engine.audioLoaded('/music/take.mp3', 30);
      r.at(2);
      key(r.engine, 'BracketLeft');
      r.at(6);
      key(r.engine, 'BracketRight');
      key(r.engine, 'Digit7');
      await r.files.syncTitle();
      assert.deepEqual(r.flags, [true]);
      const { saving } = await r.startSave();
      const before = r.engine.fileText();
      change(r);
      r.finishWrite();
      await saving;
      assert.equal(r.written[0], before, 'the file holds the work of before the change');
      assert.deepEqual(r.notices.at(-1), ['Saved riff.brindlet']);
      assert.equal(r.engine.dirty, true, 'the change is in no file');
      assert.deepEqual(r.flags, [true], 'the host keeps guarding the close');
    });
  }
});

test('a save with nothing changed during its write marks the work saved', async () => {
  const r = rig();
  r.engine.load(docOf([3]));
  r.engine.audioLoaded('/music/take.mp3', 30);
  key(r.engine, 'BracketLeft');
  await r.files.syncTitle();
  const { saving } = await r.startSave();
  // Moving the caret and the song's position are no change of the work.
  key(r.engine, 'ArrowLeft');
  r.at(12);
  r.finishWrite();
  await saving;
  assert.equal(r.engine.dirty, false);
  assert.deepEqual(r.flags, [true, false]);
});

test('a close request asks on a page that has not yet told the host its flag', async () => {
  // A page shown again after its process died, with nothing brought back:
  // the host still counts the work of before as unsaved.
  const reloaded = rig();
  await reloaded.files.onCloseRequested();
  assert.deepEqual(reloaded.asked, ['"riff.brindlet" has unsaved changes. Discard them?']);
  assert.equal(reloaded.quits(), 0, 'Cancel keeps the window');

  // Once the page has sent its flag, the host's follows it: a clean
  // document quits without a question.
  const saved = rig();
  key(saved.engine, 'Digit3');
  await saved.files.syncTitle();
  const { saving } = await saved.startSave();
  saved.finishWrite();
  await saving;
  assert.deepEqual(saved.flags, [true, false]);
  await saved.files.onCloseRequested();
  assert.deepEqual(saved.asked, []);
  assert.equal(saved.quits(), 1);
});
