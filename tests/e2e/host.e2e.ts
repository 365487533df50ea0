// The real program, with the test page compiled in as its asset store, under
// an X server of its own: the page loads the core and alphaTab from the store,
// calls the host commands and reports through save_results; the close guard
// is checked with real close requests. Run by scripts/test.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { Desk, e2eProgram, programEnv, startProgram, stopAll, tempFolder, useXServer, waitFor, webProcessOf, x, xhelper } from './harness.ts';

const server = useXServer(e2eProgram);

function readJson(path: string): Record<string, unknown> | undefined {
  try {
    return JSON.parse(readFileSync(path, 'utf8')) as Record<string, unknown>;
  } catch {
    return undefined;
  }
}

// The test page with its self-test instructions, reporting to `results`.
function startPage(instructions: Record<string, unknown>, results: string, env: Record<string, string> = {}): Desk {
  const run = startProgram(
    e2eProgram,
    programEnv(server().display, { BRINDLET_SELFTEST: JSON.stringify(instructions), BRINDLET_RESULTS: results, ...env }),
  );
  return new Desk(server(), run);
}

function capsLockOn(): boolean {
  return x(server().display, xhelper, ['caps', 'state']).stdout.trim() === 'on';
}

// The report run loads the SoundFont and answers every command in one go:
// a quarter of a minute when quiet, more than two and a half at a load of a
// hundred. Its bound is for a page that hangs, far above either.
test('the page loads the core and alphaTab from the store and every command answers', { timeout: 660000 }, async () => {
  const dir = tempFolder();
  try {
    const files = join(dir.path, 'files');
    const config = join(dir.path, 'config');
    const results = join(dir.path, 'results.json');
    x(server().display, 'mkdir', ['-p', files, config]);
    const song = Buffer.alloc(5_000_000);
    for (let i = 0; i < song.length; i++) song[i] = (i * 131 + (i >> 9)) & 255;
    writeFileSync(join(files, 'song.bin'), song);
    writeFileSync(join(files, 'binary.gp'), Buffer.from([80, 75, 3, 4, 0xff, 0xfe]));
    const songSum = song.reduce((s, b) => (s + b) % 4294967296, 0);

    x(server().display, xhelper, ['caps', 'on']);
    const capsWasOn = capsLockOn();
    assert.ok(capsWasOn, 'Caps Lock is on for the run');

    const desk = startPage({ mode: 'report', dir: files }, results, { XDG_CONFIG_HOME: config });
    const { run } = desk;
    // print_page opens the web view's print window; close it as a user
    // would, each one that opens until the program ends.
    const printWindows = new Set<string>();
    const closer = (async () => {
      for (;;) {
        const found = await desk
          .window('a print window', 600000, (w) => w.name === 'Print' && !printWindows.has(w.id))
          .catch(() => undefined);
        if (!found) return;
        printWindows.add(found.id);
        await desk.answer(found.id, 'Escape').catch((e: unknown) => {
          if (run.alive()) throw e;
        });
      }
    })();
    const code = await run.exited(600000);
    await closer;
    x(server().display, xhelper, ['caps', 'off']);

    assert.equal(code, 0, `exit code; stderr:\n${run.stderr()}`);
    const seen = readJson(results);
    assert.ok(seen, 'the page wrote its report');
    assert.equal(seen.savedTo, results);
    assert.equal(seen.secure, true, 'the page scheme is a secure context');
    assert.deepEqual(seen.core, { tracks: 1, name: 'Bass', pitches: [28, 33, 38, 43], bars: 1 });
    assert.equal(seen.rendered, true);
    assert.ok((seen.svgCount as number) > 0, 'the score is drawn as SVG');
    assert.equal(seen.musicFontLoaded, true);
    assert.equal(seen.trackName, 'Bass');
    assert.deepEqual(seen.tuning, [43, 38, 33, 28]);
    assert.equal(seen.playerReady, true, 'the SoundFont loaded and the player is ready');
    assert.deepEqual(seen.alphaTabErrors, []);

    const c = seen.commands as Record<string, unknown>;
    const ok = (value: unknown) => ({ ok: value });
    const error = (text: string) => ({ error: text });
    assert.deepEqual(c.read_settings_before, ok(null));
    assert.deepEqual(c.write_settings, ok(null));
    assert.deepEqual(c.read_settings_after, ok('{\n  "stringModifiers": {}\n}'));
    assert.equal(readFileSync(join(config, 'org.brindlet.editor/settings.json'), 'utf8'), '{\n  "stringModifiers": {}\n}');
    assert.deepEqual(c.write_text, ok(null));
    assert.equal(c.read_text_same, true);
    assert.equal(c.read_text_raw_same, true, 'NUL bytes and marks cross as they are');
    assert.deepEqual(c.read_text_empty, ok(''));
    assert.equal(readFileSync(join(files, 'a.txt'), 'utf8'), 'first line\r\nh\u00e9llo \u2014 \u25cf \ud83c\udfb8');
    assert.deepEqual(c.write_text_lone_surrogate, ok(null));
    assert.deepEqual(c.read_text_lone_surrogate, ok('a\ufffdb\ufffd'), 'a lone surrogate reads back as U+FFFD');
    assert.deepEqual([...readFileSync(join(files, 'lone.txt'))], [0x61, 0xef, 0xbf, 0xbd, 0x62, 0xef, 0xbf, 0xbd]);
    assert.deepEqual(c.read_text_missing, error('No such file or directory (os error 2)'));
    assert.deepEqual(c.read_text_binary, error('stream did not contain valid UTF-8'));
    assert.deepEqual(c.read_text_folder, error('Is a directory (os error 21)'));
    assert.deepEqual(c.write_bytes, ok(null));
    assert.deepEqual([...readFileSync(join(files, 'b.gp'))], [80, 75, 3, 4, 0, 255]);
    assert.match((c.write_bytes_256 as { error: string }).error, /`contents`.*`write_bytes`.*256/);
    assert.equal(existsSync(join(files, 'c.gp')), false);
    assert.deepEqual(c.read_bytes_small, [80, 75, 3, 4, 0, 255]);
    assert.deepEqual(c.read_bytes_big, { length: song.length, sum: songSum, isArrayBuffer: true });
    assert.deepEqual(c.read_bytes_missing, error('No such file or directory (os error 2)'));
    assert.deepEqual(c.set_title, ok(null));
    assert.deepEqual(c.set_dirty_true, ok(null));
    assert.match((c.set_dirty_text as { error: string }).error, /`dirty`.*`set_dirty`/);
    assert.deepEqual(c.set_dirty_false, ok(null));
    assert.deepEqual(c.caps_lock_state, ok(true), 'the toggle state, with the key released');
    assert.deepEqual(c.selftest_keys, ok(JSON.stringify({ mode: 'report', dir: files })));
    assert.deepEqual(c.unknown, error('command Quit not found'));
    assert.deepEqual(c.print_page, ok(null), 'answered before the print window closed');
    assert.equal(printWindows.size, 1, 'one print window opened');
    // A sandboxed frame of another origin reaches the host on neither channel.
    const frame = Object.entries(seen.frameCalls as Record<string, string>).map(([k, v]) => [k, v.split(' ')[0]]);
    assert.deepEqual(Object.fromEntries(frame), {
      messageWriteText: 'unavailable',
      messageReadText: 'unavailable',
      messageSetTitle: 'unavailable',
      nestedFrameWriteText: 'refused',
      parentWriteText: 'refused',
      parentDocument: 'refused',
      fetchWriteText: 'refused',
      fetchWriteBytes: 'refused',
      fetchReadBytes: 'refused',
      formWriteText: 'submitted',
    }, JSON.stringify(seen.frameCalls));
    for (const name of ['frame-message.txt', 'frame-nested.txt', 'frame-parent.txt', 'frame-fetch.txt', 'frame-fetch.gp', 'frame-form.txt'])
      assert.equal(existsSync(join(files, name)), false, `the frame wrote ${name}`);
    assert.deepEqual(seen.access, {
      windowOpen: 'refused',
      frame: 'stayed',
      notifications: 'denied',
      location: 'brindlet://app/index.html',
    });
  } finally {
    stopAll();
    dir.remove();
  }
});

function windowCount(pid: number): number {
  return Number(x(server().display, xhelper, ['count', String(pid)]).stdout.trim() || '0');
}

// The waits below are bounds for a program that hangs: each takes a moment
// when quiet, and tens of seconds on a machine short of memory and processors.
test('a close with unsaved changes is cancelled and sends one close-requested each time', { timeout: 900000 }, async () => {
  const dir = tempFolder();
  try {
    const results = join(dir.path, 'results.json');
    const desk = startPage({ mode: 'guard' }, results);
    const { run, pid } = desk;
    await waitFor('the page to arm', 300000, () => (readJson(results)?.phase === 'armed' ? true : undefined));
    await waitFor('the window', 120000, () => (windowCount(pid) > 0 ? true : undefined));

    desk.requestClose();
    await waitFor('the first event', 120000, () => (readJson(results)?.count === 1 ? true : undefined));
    // A key pressed after the request reaches the page after every event
    // that request sent: the page then reports the count so far.
    await desk.keys((await desk.window('the window', 120000, () => true)).id, 'k');
    const afterKey = await waitFor('the key after the request', 120000, () => {
      const r = readJson(results);
      return r?.phase === 'key' ? r : undefined;
    });
    assert.deepEqual(afterKey, { phase: 'key', count: 1 }, 'exactly one event');
    assert.ok(run.alive(), 'the program is still running');
    assert.ok(windowCount(pid) > 0, 'the window is still open');

    // The second event makes the page call force_quit.
    desk.requestClose();
    const code = await run.exited(120000);
    assert.equal(code, 0, `exit code; stderr:\n${run.stderr()}`);
    assert.deepEqual(readJson(results), { phase: 'event', count: 2 });
  } finally {
    stopAll();
    dir.remove();
  }
});

test('a close without unsaved changes ends the program with 0 and sends no event', { timeout: 900000 }, async () => {
  const dir = tempFolder();
  try {
    const results = join(dir.path, 'results.json');
    const desk = startPage({ mode: 'clean' }, results);
    const { run } = desk;
    await waitFor('the page to arm', 300000, () => (readJson(results)?.phase === 'armed' ? true : undefined));
    await waitFor('the window', 120000, () => (windowCount(desk.pid) > 0 ? true : undefined));
    desk.requestClose();
    assert.equal(await run.exited(120000), 0);
    assert.deepEqual(readJson(results), { phase: 'armed', count: 0 });
  } finally {
    stopAll();
    dir.remove();
  }
});

test('without a display the program says why on standard error and exits with 101', { timeout: 180000 }, async () => {
  const run = startProgram(e2eProgram, { DISPLAY: undefined, WAYLAND_DISPLAY: undefined, BRINDLET_SELFTEST: undefined });
  assert.equal(await run.exited(120000), 101);
  assert.match(run.stderr(), /^brindlet: could not start: no display/m);
});

test('when the page process dies the page is loaded again and keeps the unsaved flag', { timeout: 900000 }, async () => {
  const dir = tempFolder();
  try {
    const results = join(dir.path, 'results.json');
    const desk = startPage({ mode: 'crash' }, results);
    const { run, pid } = desk;
    const first = await waitFor('the first page load', 300000, () => {
      const r = readJson(results);
      return r?.phase === 'loaded' ? r.load : undefined;
    });
    const web = await waitFor('the page process', 120000, () => webProcessOf(pid));
    process.kill(web, 'SIGKILL');
    const second = await waitFor('the page to load again', 120000, () => {
      const r = readJson(results);
      return r?.phase === 'loaded' && r.load !== first ? r.load : undefined;
    });
    assert.ok(run.alive());
    // The flag survived, so the close becomes a question to the new page.
    desk.requestClose();
    assert.equal(await run.exited(120000), 0, run.stderr());
    assert.deepEqual(readJson(results), { phase: 'event', load: second });
  } finally {
    stopAll();
    dir.remove();
  }
});

test('the native dialogs wait for the user while other calls are answered', { timeout: 900000 }, async () => {
  const dir = tempFolder();
  try {
    const results = join(dir.path, 'results.json');
    const desk = startPage({ mode: 'dialogs' }, results);
    const { run } = desk;
    const pending = await waitFor('calls answered beside the open dialog', 300000, () => {
      const r = readJson(results);
      return r?.phase === 'open-pending' ? r : undefined;
    });
    assert.deepEqual(pending, { phase: 'open-pending', title: { ok: null }, caps: { ok: false } });
    const chooser = await desk.window('the open dialog', 10000, (w) => w.name !== 'Title set while a dialog waits');
    await desk.answer(chooser.id, 'Escape');
    await waitFor('the cancelled open dialog', 120000, () => (readJson(results)?.phase === 'confirm-pending' ? true : undefined));
    assert.deepEqual(readJson(results), { phase: 'confirm-pending', opened: { ok: null } });

    const question = await desk.window('the discard question', 10000, (w) => w.name === 'Unsaved changes');
    await desk.answer(question.id, 'Escape');
    assert.equal(await run.exited(120000), 0, run.stderr());
    assert.deepEqual(readJson(results), { phase: 'done', opened: { ok: null }, discarded: { ok: false } });
  } finally {
    stopAll();
    dir.remove();
  }
});
