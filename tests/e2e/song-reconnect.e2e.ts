// The program itself under an X server of its own, driven with real keys: a
// saved document whose song moved with it into its folder is opened through
// the open dialog, the song plays, gets a loop and a slower speed, the cursor
// moves, and "Reconnect audio" from the palette reloads the page. The
// reloaded page restores the snapshot, and its self-test report (written
// because a script waits in the environment; a restored page replays none of
// it) shows the document, the cursor, the song with its loop and speed, the
// song position and the unsaved flag brought back.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { loadCore } from '../node/load-core.ts';
import {
  buildDir,
  programEnv,
  sleep,
  startProgram,
  startXServer,
  stopAll,
  tempFolder,
  waitFor,
  x,
  xhelper,
  type XServer,
} from './harness.ts';

const program = join(buildDir, 'src/brindlet');
const titleEnd = ' — Brindlet';

let server: XServer;
before(async () => {
  assert.ok(existsSync(program), `${program} is not built`);
  server = await startXServer();
});
after(() => {
  stopAll();
  server?.stop();
});

const xdo = (args: string[]) => x(server.display, 'xdotool', args).stdout.trim();
const titleOf = (id: string) => xdo(['getwindowname', id]);
const isVisible = (id: string) => x(server.display, xhelper, ['visible', id]).stdout.trim() === '1';

function windowsOf(pid: number): { id: string; name: string }[] {
  return xdo(['search', '--onlyvisible', '--pid', String(pid)])
    .split('\n')
    .filter(Boolean)
    .map((id) => ({ id, name: titleOf(id) }));
}

function keys(id: string, ...names: string[]): void {
  xdo(['windowfocus', '--sync', id]);
  for (const name of names) xdo(['key', '--clearmodifiers', name]);
}

// A mono 16-bit WAV file of a 440 Hz tone.
function toneWav(seconds: number): Buffer {
  const rate = 44100;
  const count = seconds * rate;
  const bytes = Buffer.alloc(44 + count * 2);
  bytes.write('RIFF', 0, 'latin1');
  bytes.writeUInt32LE(36 + count * 2, 4);
  bytes.write('WAVEfmt ', 8, 'latin1');
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 2, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36, 'latin1');
  bytes.writeUInt32LE(count * 2, 40);
  for (let i = 0; i < count; i++) bytes.writeInt16LE(Math.round(16000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + i * 2);
  return bytes;
}

// Types a path into the open dialog and accepts it, again while the dialog
// stays (one that is still being drawn drops the keys).
async function answerOpenDialog(pid: number, main: string, path: string): Promise<void> {
  const dialog = await waitFor('the open dialog', 15000, () => windowsOf(pid).find((w) => w.id !== main));
  for (let attempt = 0; attempt < 5 && isVisible(dialog.id); attempt++) {
    await sleep(1000);
    keys(dialog.id, 'ctrl+a');
    xdo(['windowfocus', '--sync', dialog.id]);
    xdo(['type', '--delay', '20', path]);
    await sleep(300);
    keys(dialog.id, 'Return');
    for (let i = 0; i < 30 && isVisible(dialog.id); i++) await sleep(100);
  }
  await waitFor('the open dialog to close', 15000, () => (isVisible(dialog.id) ? undefined : true));
}

interface Report {
  entries: number;
  cursor: number;
  status: { dirty: boolean; duration: number };
  audio: {
    state: { path: string; duration: number; loopStart: number | null; loopEnd: number | null; speed: number } | null;
    playing: boolean;
    playerPlaying: boolean;
    position: number;
    bar: string;
    barHidden: boolean;
  };
}

test('"Reconnect audio" brings back the document, the cursor and the song where it was', { timeout: 240000 }, async (t) => {
  const dir = tempFolder();
  try {
    // The document was saved while its song lay elsewhere; both now sit in
    // one folder.
    const folder = join(dir.path, 'tabs');
    mkdirSync(folder);
    const song = join(folder, 'take one.wav');
    writeFileSync(song, toneWav(40));
    const core = await loadCore();
    const doc = core.newDocument();
    doc.tracks[0].entries = [3, 5, 7, 5].map((fret) => ({ notes: [{ string: 0, fret, tech: [] }], duration: 4 }));
    const file = join(folder, 'riff.brindlet');
    const text = core.serializeDocument(doc, { path: join(dir.path, 'old', 'take one.wav'), loopStart: null, loopEnd: null, speed: 100 });
    writeFileSync(file, text);

    const results = join(dir.path, 'results.json');
    const run = startProgram(program, {
      ...programEnv(server.display, { HOME: dir.path, XDG_CONFIG_HOME: join(dir.path, 'config') }),
      // A script that is still waiting when the page reloads; the restored
      // page replays none of it and writes its report.
      BRINDLET_SELFTEST: '@wait:600000 Right',
      BRINDLET_RESULTS: results,
    });
    const pid = run.child.pid!;
    const main = await waitFor('the main window', 60000, () => windowsOf(pid).find((w) => w.name === `Untitled${titleEnd}`));
    await sleep(1500);

    keys(main.id, 'ctrl+o');
    await answerOpenDialog(pid, main.id, file);
    await waitFor('the opened document', 15000, () => (titleOf(main.id) === `riff.brindlet${titleEnd}` ? true : undefined));
    await sleep(1500);

    keys(main.id, 'backslash');
    await sleep(1500);
    keys(main.id, 'bracketleft');
    await sleep(1000);
    // An opened document puts the cursor after its last entry.
    keys(main.id, 'bracketright', 'ctrl+bracketleft', 'Left', 'Left');
    await waitFor('the unsaved mark', 15000, () => (titleOf(main.id) === `● riff.brindlet${titleEnd}` ? true : undefined));
    await sleep(800);

    keys(main.id, 'ctrl+k');
    await sleep(800);
    xdo(['type', '--delay', '20', 'reconnect audio']);
    await sleep(300);
    keys(main.id, 'Return');

    const titles: string[] = [];
    while (run.alive()) {
      const title = titleOf(main.id);
      if (title && title !== titles.at(-1)) titles.push(title);
      await sleep(50);
    }
    assert.equal(await run.exited(5000), 0, run.stderr());
    const reloaded = titles.indexOf(`Untitled${titleEnd}`);
    assert.ok(reloaded >= 0, `the page reloaded: ${titles.join(' | ')}`);
    assert.equal(titles.at(-1), `● riff.brindlet${titleEnd}`, 'path and unsaved mark are back');

    const report = JSON.parse(readFileSync(results, 'utf8')) as Report;
    t.diagnostic(`restored: cursor ${report.cursor}, song ${JSON.stringify(report.audio)}`);
    assert.equal(report.entries, 4);
    assert.equal(report.cursor, 2);
    assert.equal(report.status.dirty, true);
    const state = report.audio.state;
    assert.ok(state, 'the song is loaded again');
    assert.equal(state.path, song, 'found in the document folder, and kept there');
    assert.equal(state.speed, 90);
    assert.ok(state.loopStart !== null && state.loopEnd !== null, 'the loop is back');
    assert.ok(state.loopStart > 0.5 && state.loopStart < 5, `loop start ${state.loopStart}`);
    assert.ok(state.loopEnd - state.loopStart > 0.4 && state.loopEnd - state.loopStart < 3, `loop end ${state.loopEnd}`);
    assert.equal(report.audio.playing, false, 'the song stays paused');
    assert.equal(report.audio.playerPlaying, false);
    const at = report.audio.position;
    assert.ok(at >= state.loopStart - 0.05 && at <= state.loopEnd + 0.3, `the song is where it was, in its loop: ${at}`);
    assert.equal(report.audio.barHidden, false);
    assert.match(report.audio.bar, /take one\.wav/);
    assert.match(report.audio.bar, /90%/);
    assert.equal(readFileSync(file, 'utf8'), text, 'nothing was written to the document');
  } finally {
    stopAll();
    dir.remove();
  }
});
