// The whole program driven by its self-test mode: the real executable with
// its own page under Xvfb, a key script in BRINDLET_SELFTEST and the report
// read back from BRINDLET_RESULTS. Each run covers many checks; where a
// script needs what only a person can do (typing into the command palette,
// answering a file dialog) the test does it through the X server beside the
// script. Runs that type share one X server at a time, since the keyboard
// focus is the server's; three servers let three runs go side by side.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import type { Core } from '../../web/core/core.ts';
import type { SelfTestReport } from '../../web/shell/selftest.ts';
import { loadCore } from '../node/load-core.ts';
import { quietStatus, reportMembers } from '../node/selftest-report.ts';
import { startXServer, stopAll, tempFolder, titleEnd, x, xhelper, type XServer } from './harness.ts';
import { Lane, outcome, runScript, writeSong, type ScriptRun } from './selftest/program.ts';

const servers: XServer[] = [];
const lanes = [0, 1, 2].map((i) => new Lane(() => servers[i]));
const work = tempFolder();
const song = join(work.path, 'take-one.wav');
const songSeconds = 8;
let core: Core;

// The jobs start in `before` and run while the tests wait for their own.
const runs: Record<string, Promise<{ value: ScriptRun } | { error: unknown }>> = {};
// The titles of the file dialogs the files run answered, in order.
const fileDialogTitles: string[] = [];

function script(...lines: string[]): string {
  return lines.join('\n');
}

// The palette handshake: the question about unsaved work says the palette is
// open (see Desk.paletteCommand); the script goes on once the question is
// answered and the command typed by hand has closed the palette.
const palette = 'Mod+K @cmd:new @idle';

const bassScript = script(
  // Bass EADG: the four strings, then every combination that plays none.
  '3 Shift+5 Ctrl+7 Alt+9',
  'Shift+Ctrl+2 Shift+Alt+2 Ctrl+Alt+2 Shift+Ctrl+Alt+2',
  palette, // tuning EADGC
  'Shift+Alt+5 Shift+Ctrl+2 Ctrl+Alt+2 Alt+4 Ctrl+4 Shift+4',
  palette, // tuning BEADGC
  'Shift+Ctrl+7 Shift+Alt+7 Ctrl+Alt+7 7 Shift+7',
  // Techniques, modes and respelling.
  'Shift+3 h Shift+5 s Ctrl+5 g v Alt+7 b',
  'Shift+2 x Ctrl+= n Alt+5 a 3 t',
  'Shift+5 p m 5 m l 7 l 2 e',
  // A chord by stacking, its tie, a repeat of the tied entry, a rest.
  '3 Return Shift+5 \' Shift+Return Space',
  // Note lengths and dots.
  'Tab 5 7 . Tab 9 Shift+Tab Shift+Tab Space . Ctrl+2',
  // A triplet group, then a quintuplet of 16ths ended early by ;.
  'Tab ; 5 7 9 ; Tab',
  palette, // tuplet 5
  '3 5 7 ; Shift+Tab Shift+Tab 5 7',
  // Fingering: index finger fretting, i plucking.
  '5 f 2 i Return 7 7 7',
  // A repeat over the last two bars played three times, a first ending on
  // its last bar and the last ending on the bar after it.
  'Mod+Shift+Left Mod+Shift+Left Mod+R 3 Return Mod+Shift+Right Mod+E Mod+Shift+Right',
  '5 5 5 5 Mod+Shift+Left Mod+E Mod+Shift+Right',
  // A bar-repeat sign, then a section that waits for the next note.
  'Mod+Shift+D @section:Verse_1 3 3 3 3',
  // While the help view is open only its Esc does anything.
  '@cmd:help 5 5 Esc',
  '@cmd:noSuchCommand',
  // Copy the section's bar, paste it at the end; undo and redo.
  'Mod+Shift+Left Mod+C Mod+Shift+Right Mod+V',
  '7 Mod+Z 9 Mod+Z Mod+Shift+Z',
  '@cmd:metronome Mod+I Alt+7',
);

const bassBars = [
  '\\ts(4 4) \\ks C \\clef F4 3.5.4 5.4.4 7.3.4 9.2.4',
  '5.1.4 4.2.4 4.3.4 4.4.4',
  '7.6.4 7.1.4 7.5.4 7.4.4',
  '3.4{h}.4 5.4{sl}.4 5.3{g v}.4 7.2{b (0 4)}.4',
  'x.4.4 12.3{nh}.4 5.2{ac}.4 3.5.4{s}',
  '5.4.4{p} 5.5{pm}.4 7.5{lr}.4 2.5{acc forceFlat}.4',
  '(3.5 5.4).4 (-.5 -.4).4 (3.5 5.4).4 r.4',
  '5.5.8 7.5.8{d} 9.5.16 r.4{d} 2.3.4',
  '\\ro 5.5.8{tu 3} 7.5.8{tu 3} 9.5.8{tu 3} 3.5.16{tu 5} 5.5.16{tu 5} 7.5.16{tu 5} r.8{tu 5} 5.5.4 7.5.4',
  '\\rc 3 \\ae (1 2) 5.5{lf 3 rf 2}.4 7.5.4 7.5.4 7.5.4',
  '\\ae (3) 5.5.4 5.5.4 5.5.4 5.5.4',
  '\\db \\simile simple',
  '\\section "Verse 1" 3.5.4 3.5.4 3.5.4 3.5.4',
  '3.5.4 3.5.4 3.5.4 3.5.4',
  '9.5.4 7.2.4',
];

const guitarScript = script(
  'Space Backspace',
  palette, // Guitar standard
  '3 Shift+3 Ctrl+3 Alt+3',
  'Shift+Ctrl+3 Shift+Alt+3 Return Shift+Ctrl+5 Ctrl+Alt+3 Shift+Ctrl+Alt+3 Space Space',
  palette, // eight strings typed as pitches
  'Ctrl+Alt+2 Shift+Ctrl+Alt+4 Shift+Alt+= Return Shift+Ctrl+Alt+0 Ctrl+Alt+=',
  '@cmd:countIn @section:Big_Chorus',
  // The help view takes its Esc: the selection made before it stays.
  'Shift+Left @cmd:help Esc @cmd:help',
);

const filesScript = script(
  'Space Backspace',
  palette, // 7-string
  'Ctrl+Alt+2 5 Shift+7 Shift+Alt+3',
  'Shift+Ctrl+5 h Shift+Ctrl+7 Space Alt+4',
  'Mod+S @idle',
  '@cmd:exportText @idle',
  '@cmd:exportGp @idle',
  // While the palette is open no scripted key reaches the editor, nor the
  // palette, which reads its keys from its own boxes: the Esc leaves it open.
  'Ctrl+9 Mod+K 7 Esc',
);

const reconnectScript = (path: string) =>
  script(
    `@audio:${path} 3`,
    palette, // BEADG
    'Shift+Ctrl+5 Shift+Alt+5 Alt+7 Tab @cmd:metronome ;',
    // The reload ends the script long before its wait does.
    '\\ @song:1.5',
    '@cmd:reconnectAudio @wait:600000 9 9 9',
  );

const songScript = (path: string) =>
  script(`@audio:/nowhere/gone.wav @audio:${path}`, '\\ @song:1.2 [ @song:+1 ] Mod+[ @wait:2500', '5');

const files = {
  doc: join(work.path, 'riff.brindlet'),
  text: join(work.path, 'riff.txt'),
  gp: join(work.path, 'riff.gp'),
};

before(async () => {
  core = await loadCore();
  for (let i = 0; i < lanes.length; i++) servers.push(await startXServer());
  writeSong(song, songSeconds);

  runs.bass = lanes[0].run((server) =>
    runScript(server, bassScript, {
      timeoutMs: 400000,
      hands: async (desk) => {
        const main = await desk.main();
        await desk.paletteCommand(main.id, 'tuning', ['EADGC']);
        await desk.paletteCommand(main.id, 'tuning', ['BEADGC']);
        await desk.paletteCommand(main.id, 'tuplet', ['5']);
      },
    }),
  );
  runs.reconnect = lanes[0].run((server) =>
    runScript(server, reconnectScript(song), {
      timeoutMs: 400000,
      hands: async (desk) => desk.paletteCommand((await desk.main()).id, 'tuning', ['BEADG']),
    }),
  );
  runs.guitar = lanes[1].run((server) =>
    runScript(server, guitarScript, {
      timeoutMs: 400000,
      hands: async (desk) => {
        const main = await desk.main();
        await desk.paletteCommand(main.id, 'tuning', ['Guitar standard']);
        await desk.paletteCommand(main.id, 'tuning', ['F#1 B1 E2 A2 D3 G3 B3 E4']);
      },
    }),
  );
  runs.files = lanes[1].run((server) =>
    runScript(server, filesScript, {
      timeoutMs: 400000,
      hands: async (desk) => {
        const main = await desk.main();
        await desk.paletteCommand(main.id, 'tuning', ['7-string']);
        for (const path of [files.doc, files.text, files.gp]) fileDialogTitles.push(await desk.answerFileDialog(main.id, path));
      },
    }),
  );
  runs.song = lanes[2].run((server) => runScript(server, songScript(song), { timeoutMs: 400000 }));
  runs.blank = lanes[2].run((server) => runScript(server, ' \n\t ', { timeoutMs: 400000 }));
  runs.badToken = lanes[2].run((server) =>
    runScript(server, '3 Shift+F5 5 7', {
      watchMs: 0,
      hands: async (desk) => {
        // The run stopped after the 3: the window stays, no report comes,
        // and what a save writes has the 3 alone. The tokens up to the
        // last one run in one go, so a run that went on past the bad token
        // would have entered the 5 before the title showed the 3.
        const main = await desk.titled(`● Untitled${titleEnd}`);
        await desk.keys(main.id, 'ctrl+s');
        await desk.answerFileDialog(main.id, join(work.path, 'stopped.brindlet'));
        await desk.titled(`stopped.brindlet${titleEnd}`, 20000);
      },
    }),
  );
  runs.empty = lanes[2].run((server) =>
    runScript(server, '', {
      watchMs: 0,
      hands: async (desk) => {
        const main = await desk.titled(`Untitled${titleEnd}`);
        await desk.keys(main.id, '3');
        await desk.titled(`● Untitled${titleEnd}`, 60000);
        // The recovery copy of the 3 comes a second after it on the page's
        // own clock: by then a run that reported and quit would have.
        await desk.recoveryCopy();
      },
    }),
  );
  // Caps Lock pressed twice by hand, on and off, as under X11 the key-down
  // of the second press still says "on". The lock is left off for the runs
  // after this one whatever happens.
  runs.capsLock = lanes[2].run((server) =>
    // The script's wait is a bound far above what the two presses take.
    runScript(server, '3 @wait:30000', {
      timeoutMs: 180000,
      hands: async (desk) => {
        const main = await desk.titled(`● Untitled${titleEnd}`);
        await desk.press(main.id, 'Caps_Lock');
        await desk.press(main.id, 'Caps_Lock');
      },
    }).finally(() => x(server.display, xhelper, ['caps', 'off'])),
  );
  runs.unwritable = lanes[2].run((server) =>
    runScript(server, '3', {
      results: join(work.path, 'no such folder', 'results.json'),
      watchMs: 6000,
      hands: async (desk) => void (await desk.titled(`● Untitled${titleEnd}`)),
    }),
  );
});

after(() => {
  stopAll();
  for (const server of servers) server.stop();
  work.remove();
});

function reportOf(run: ScriptRun): SelfTestReport {
  assert.ok(run.report, `the program wrote no report; exit ${run.exitCode}; stderr:\n${run.stderr}`);
  assert.equal(run.exitCode, 0, 'quit ends the program with 0');
  return run.report;
}

function header(tuning: string, instrument: 'bass' | 'guitar'): string {
  return [
    '\\tempo 120',
    `\\track "${instrument === 'bass' ? 'Bass' : 'Guitar'}"`,
    `\\instrument ${instrument === 'bass' ? 33 : 27}`,
    `\\tuning(${tuning})`,
    '\\staff{score tabs}',
  ]
    .map((line) => `${line}\n`)
    .join('');
}

test('bass: every string family of four, five and six strings, techniques, lengths, tuplets, fingering, repeats, endings, bar repeats, sections, clipboard, undo', { timeout: 1200000 }, async () => {
  const report = reportOf(await outcome(runs.bass));
  assert.equal(report.tex, header('c3 g2 d2 a1 e1 b0', 'bass') + bassBars.join(' | ') + '\n');
  assert.equal(report.entries, 61);
  assert.equal(report.cursor, 61);
  assert.deepEqual(report.status, { ...quietStatus, duration: 4, insertMode: true, metronome: true, dirty: true });
  assert.equal(report.statusText, 'quarterinsertmetronome');
  assert.deepEqual(report.overlays, ['palette-backdrop:none', 'help-backdrop:none']);
  assert.equal(report.keys, bassScript);
  assert.equal(typeof report.gpBytes, 'number');
  assert.ok((report.gpBytes as number) > 1000, `gpBytes ${report.gpBytes}`);
  assert.ok(Number.isInteger(report.lastKeyMs) && report.lastKeyMs >= 0);
  const view = report.view as { hasScore: boolean; renders: number; caretRect: unknown; systems: number };
  assert.equal(view.hasScore, true);
  assert.ok(view.renders >= 1 && view.systems >= 2, JSON.stringify(view));
  assert.equal(report.caret.hidden, false);
  assert.match(report.caret.left, /^\d+(\.\d+)?px$/);
  assert.match(report.page, /class="score-surface\b[^"]*"/);
  assert.match(report.page, /<svg/, 'the rendered score');
  assert.equal(report.audio.state, null);
  assert.equal(report.audio.barHidden, true);
});

test('guitar: six strings, then eight strings typed as pitches; count-in, a pending section, and the help view left open', { timeout: 1200000 }, async () => {
  const report = reportOf(await outcome(runs.guitar));
  assert.equal(
    report.tex,
    header('e4 b3 g3 d3 a2 e2 b1 f#1', 'guitar') +
      [
        '\\ts(4 4) \\ks C \\clef G2 3.6.4 3.5.4 3.4.4 3.3.4',
        '3.2.4 (5.2 3.1).4 r.4 r.4',
        '2.7.4 4.8.4 (10.8 12.1).4 12.7.4',
      ].join(' | ') +
      '\n',
  );
  assert.equal(report.entries, 12);
  assert.deepEqual(report.status, {
    ...quietStatus,
    duration: 4,
    countIn: true,
    pendingSection: 'Big Chorus',
    selection: [11, 12],
    dirty: true,
  });
  assert.equal(report.statusText, 'quarteroverwritecount-insection "Big Chorus" starts at next note1 selected');
  assert.deepEqual(report.overlays, ['palette-backdrop:none', 'help-backdrop:flex']);
});

test('files: a 7-string riff saved, exported as text tab and Guitar Pro through their dialogs, and the palette left open', { timeout: 1200000 }, async () => {
  const report = reportOf(await outcome(runs.files));
  const bars = ['\\ts(4 4) \\ks C \\clef G2 2.7.4 5.6.4 7.5.4 3.1.4', '5.2{h}.4 7.2.4 r.4 4.3.4', '9.4.4'];
  assert.equal(report.tex, header('e4 b3 g3 d3 a2 e2 b1', 'guitar') + bars.join(' | ') + '\n');
  assert.deepEqual(report.overlays, ['palette-backdrop:flex', 'help-backdrop:none']);
  assert.equal(report.entries, 9);
  assert.equal(report.status.dirty, true, 'the note after the save is unsaved');

  const saved = core.parseDocument(readFileSync(files.doc, 'utf8'));
  assert.equal(saved.doc.tracks[0].tuning.id, 'guitar-7-b');
  assert.equal(saved.doc.tracks[0].entries.length, 8, 'the note after the save is not in the file');
  assert.equal(core.writeAlphaTex(saved.doc), header('e4 b3 g3 d3 a2 e2 b1', 'guitar') + bars.slice(0, 2).join(' | ') + '\n');
  assert.equal(readFileSync(files.text, 'utf8'), core.textTab(saved.doc));
  const gp = readFileSync(files.gp);
  assert.ok(gp.length > 1000, `${gp.length} bytes`);
  assert.equal(gp.subarray(0, 2).toString('latin1'), 'PK', 'a Guitar Pro 7 file is a zip archive');
  assert.deepEqual(fileDialogTitles, ['Save File', 'Export File', 'Export File'], 'the desktop\'s titles, not the program\'s name');
});

test('a song that cannot be read only adds a notice; the next one loads, plays, loops and slows down', { timeout: 1200000 }, async (t) => {
  const report = reportOf(await outcome(runs.song));
  const { audio } = report;
  t.diagnostic(`song: ${JSON.stringify(audio)}`);
  assert.ok(audio.state, 'a song is loaded');
  assert.equal(audio.state.path, song);
  assert.ok(Math.abs(audio.state.duration - songSeconds) < 0.1, `duration ${audio.state.duration}`);
  assert.equal(audio.state.speed, 90);
  const { loopStart, loopEnd } = audio.state;
  assert.ok(loopStart !== null && loopEnd !== null, 'both loop ends are set');
  // The script sets the loop once the song has played 1.2 s and closes it a
  // second of the song later; a busy page runs its tokens late, never early.
  assert.ok(loopStart >= 1.2 && loopEnd <= songSeconds, `loop ${loopStart}–${loopEnd}`);
  assert.ok(loopEnd - loopStart >= 0.99, `loop ${loopStart}–${loopEnd}`);
  assert.equal(audio.playing, true);
  assert.equal(audio.playerPlaying, true);
  // The loop has wrapped at least once: the playhead is inside it, give or
  // take the watch steps that a busy page runs late. Without a wrap it would
  // be 2 s past the loop end.
  assert.ok(audio.position >= loopStart - 0.05 && audio.position <= loopEnd + 1, `position ${audio.position}`);
  assert.match(audio.bar, /^▶ take-one\.wav \d:\d\d\.\d \/ 0:08\.0 loop \d:\d\d\.\d–\d:\d\d\.\d 90%$/);
  assert.equal(audio.barHidden, false);
  assert.equal(report.entries, 1, 'a note typed while the song plays');
  assert.equal(report.status.dirty, true);
});

test('Reconnect audio: the reloaded page replays nothing more and reports the restored document, song and modes', { timeout: 1200000 }, async () => {
  const report = reportOf(await outcome(runs.reconnect));
  assert.equal(report.keys, reconnectScript(song));
  assert.equal(report.tex, header('g2 d2 a1 e1 b0', 'bass') + '\\ts(4 4) \\ks C \\clef F4 3.4.4 5.5.4 7.1.4\n');
  assert.equal(report.entries, 3, 'the tokens after the reconnect never ran');
  assert.equal(report.cursor, 3);
  assert.deepEqual(report.status, { ...quietStatus, duration: 8, triplet: true, metronome: true, dirty: true });
  assert.ok(report.audio.state, 'the song came back');
  assert.equal(report.audio.state.path, song);
  assert.equal(report.audio.playing, false);
  assert.equal(report.audio.playerPlaying, false);
  assert.ok(report.audio.position >= 1.5 && report.audio.position < songSeconds, `paused at ${report.audio.position}`);
  assert.ok(report.lastKeyMs >= 0);
});

test('a script of only white space replays nothing, and the report is one line of JSON', { timeout: 1200000 }, async () => {
  const run = await outcome(runs.blank);
  const report = reportOf(run);
  assert.equal(run.reportText, JSON.stringify(report), 'compact JSON, no line break, nothing after it');
  assert.equal(report.keys, ' \n\t ');
  assert.equal(report.entries, 0);
  assert.equal(report.tex, header('g2 d2 a1 e1', 'bass') + '\\ts(4 4) \\ks C \\clef F4 r.1\n');
  assert.deepEqual(report.status, { ...quietStatus, duration: 4, dirty: false });
  assert.deepEqual(report.overlays, ['palette-backdrop:none', 'help-backdrop:none']);
  assert.equal(typeof report.gpBytes, 'number');
  assert.deepEqual(Object.keys(report), reportMembers);
});

test('a bad token stops the run: the tokens before it ran, no report, and the program goes on', { timeout: 1200000 }, async () => {
  const run = await outcome(runs.badToken);
  assert.ok(run.handsDone);
  assert.equal(run.report, null, 'no report');
  assert.equal(run.exitCode, null, 'the program did not quit');
  const saved = core.parseDocument(readFileSync(join(work.path, 'stopped.brindlet'), 'utf8'));
  assert.deepEqual(saved.doc.tracks[0].entries, [{ notes: [{ string: 0, fret: 3, tech: [] }], duration: 4 }]);
});

test('an empty script starts the program normally, without a report', { timeout: 1200000 }, async () => {
  const run = await outcome(runs.empty);
  assert.ok(run.handsDone, 'keys typed by hand reach the editor');
  assert.equal(run.report, null);
  assert.equal(run.exitCode, null, 'the program did not quit');
});

test('Caps Lock turned on and off by hand: the upper octave ends off at once, without another key', { timeout: 1200000 }, async () => {
  const run = await outcome(runs.capsLock);
  assert.ok(run.handsDone);
  const report = reportOf(run);
  assert.equal(report.entries, 1);
  assert.equal(report.status.upperOctave, false, 'the upper octave followed the lock off');
  assert.ok(!report.statusText.includes('upper octave'), report.statusText);
  assert.doesNotMatch(report.page, /class="caret upper"/, 'the caret is drawn plain');
});

test('a results file that cannot be written stops the run before quit', { timeout: 1200000 }, async () => {
  const run = await outcome(runs.unwritable);
  assert.equal(run.exitCode, null, 'the program did not quit');
  assert.ok(!existsSync(join(work.path, 'no such folder')), 'no folder was made');
});

