// The program itself under an X server of its own: a saved document whose
// song moved with it into its folder is opened through the real open dialog,
// the song plays, gets a loop and a slower speed, the cursor moves, and
// "Reconnect audio" typed into the palette reloads the page. The song keys
// come from a self-test script, which waits for what the program does (the
// open flow to end, the song's playhead to reach a time) where real keys
// could only guess at it. The reloaded page restores the snapshot, and its
// self-test report (a restored page replays none of its script) shows the
// document, the cursor, the song with its loop and speed, the song position
// and the unsaved flag brought back.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import type { SelfTestReport } from '../../web/shell/selftest.ts';
import { loadCore } from '../node/load-core.ts';
import { Desk, program, startAtHome, stopAll, tempFolder, titleEnd, useXServer } from './harness.ts';

const server = useXServer(program);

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

test('"Reconnect audio" brings back the document, the cursor and the song where it was', { timeout: 600000 }, async (t) => {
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
    // Open waits for the open flow (the dialog, the document, the song found
    // beside it); the loop starts once the song has played to 1.5 s and ends
    // a second of the song later; the document is still open when the palette asks for a
    // new one, and the question that comes is the sign for the hands that
    // the palette is open. The reloaded page replays none of the script and
    // writes its report.
    const script = ['Mod+O @idle', '\\ @song:1.5 [ @song:+1 ] Mod+[ Left Left', 'Mod+K @cmd:new @wait:600000'].join('\n');
    const run = startAtHome(server(), dir.path, { BRINDLET_SELFTEST: script, BRINDLET_RESULTS: results });
    const desk = new Desk(server(), run);
    const main = await desk.titled(`Untitled${titleEnd}`, 120000);
    await desk.answerFileDialog(main.id, file);
    await desk.titled(`● riff.brindlet${titleEnd}`, 300000);
    const question = await desk.window('the question "Unsaved changes"', 300000, (w) => w.id !== main.id && w.name === 'Unsaved changes');
    await desk.answer(question.id, 'Escape');
    await desk.type(main.id, 'reconnect audio');
    const followed = desk.followTitles(main.id);
    await desk.keys(main.id, 'Return');

    let code: number | null;
    try {
      code = await run.exited(300000);
    } finally {
      await followed.stop();
    }
    assert.equal(code, 0, run.stderr());
    const titles = followed.titles.filter(Boolean);
    const reloaded = titles.indexOf(`Untitled${titleEnd}`);
    assert.ok(reloaded >= 0, `the page reloaded: ${titles.join(' | ')}`);
    assert.equal(titles.at(-1), `● riff.brindlet${titleEnd}`, 'path and unsaved mark are back');

    const report = JSON.parse(readFileSync(results, 'utf8')) as SelfTestReport;
    t.diagnostic(`restored: cursor ${report.cursor}, song ${JSON.stringify(report.audio)}`);
    assert.equal(report.entries, 4);
    assert.equal(report.cursor, 2);
    assert.equal(report.status.dirty, true);
    const state = report.audio.state;
    assert.ok(state, 'the song is loaded again');
    assert.equal(state.path, song, 'found in the document folder, and kept there');
    assert.equal(state.speed, 90);
    assert.ok(state.loopStart !== null && state.loopEnd !== null, 'the loop is back');
    // A busy page runs the script's tokens late, never early.
    assert.ok(state.loopStart >= 1.5 && state.loopEnd < 40, `loop ${state.loopStart}–${state.loopEnd}`);
    assert.ok(state.loopEnd - state.loopStart >= 0.99, `loop ${state.loopStart}–${state.loopEnd}`);
    assert.equal(report.audio.playing, false, 'the song stays paused');
    assert.equal(report.audio.playerPlaying, false);
    const at = report.audio.position;
    // In its loop, give or take the watch steps a busy page runs late.
    assert.ok(at >= state.loopStart - 0.05 && at <= state.loopEnd + 1, `the song is where it was, in its loop: ${at}`);
    assert.equal(report.audio.barHidden, false);
    assert.match(report.audio.bar, /^❚❚ take one\.wav /);
    assert.match(report.audio.bar, /90%/);
    assert.equal(readFileSync(file, 'utf8'), text, 'nothing was written to the document');
  } finally {
    stopAll();
    dir.remove();
  }
});
