// The program itself under an X server of its own, driven as a user drives
// it: notes typed on the keyboard, saved through the real save dialog, opened
// again through the open dialog, and the window closed with unsaved work,
// answering the question both ways; Return on the question keeps the work. Then the shell's figures: key-down to
// caret moved for a cursor key at 100 and 1,000 bars, key-down to settled
// after a fret key, and the test build's start to its first rendered score
// (a page suite; the program's own cold start is measured by
// startup.bench.ts). Figures only; they never fail the test.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { Desk, e2eProgram, program, startAtHome, stopAll, tempFolder, titleEnd, useXServer } from './harness.ts';
import { runPageSuite } from './page-suite-run.ts';

const server = useXServer(program);

// The question "Unsaved changes" once it shows, the only window beside the
// main one: its coming is also the sign that the program handled what came
// before it, so that nothing else was opened by then.
async function question(desk: Desk, main: string): Promise<string> {
  const shown = await desk.window('a window beside the main one', 60000, (w) => w.id !== main);
  assert.equal(shown.name, 'Unsaved changes', 'the question, not another window');
  assert.deepEqual((await desk.windows()).map((w) => w.id).sort(), [main, shown.id].sort(), 'no other window');
  return shown.id;
}

// Answers the unsaved-changes question with a key: Escape and Return give
// Cancel, which has the focus and is the default; Alt+D is Discard's own key.
async function answerQuestion(desk: Desk, main: string, key: 'Escape' | 'Return' | 'alt+d'): Promise<void> {
  await desk.answer(await question(desk, main), key);
}

test('type, save, reopen and close with unsaved work in the real window', { timeout: 240000 }, async () => {
  const dir = tempFolder();
  try {
    const file = join(dir.path, 'bassline.brindlet');
    const run = startAtHome(server(), dir.path);
    const desk = new Desk(server(), run);
    // The page sets its title after its key listeners are in place.
    const main = await desk.titled(`Untitled${titleEnd}`, 120000);
    await desk.keys(main.id, '3', 'shift+5', 'alt+7', 'space');
    await desk.titled(`● Untitled${titleEnd}`, 60000);

    await desk.keys(main.id, 'ctrl+s');
    assert.equal(await desk.answerFileDialog(main.id, file), 'Save File', 'the save dialog has the desktop\'s title');
    await desk.titled(`bassline.brindlet${titleEnd}`, 60000);
    const saved = JSON.parse(readFileSync(file, 'utf8')) as { format: string; doc: { tracks: { entries: unknown[] }[] } };
    assert.equal(saved.format, 'brindlet');
    assert.equal(saved.doc.tracks[0].entries.length, 4, 'three notes and a rest');

    // Unsaved work, then open: Cancel keeps everything and opens no dialog.
    await desk.keys(main.id, '5');
    await desk.titled(`● bassline.brindlet${titleEnd}`, 60000);
    await desk.keys(main.id, 'ctrl+o');
    await answerQuestion(desk, main.id, 'Escape');

    // The next Ctrl+O asks again: no open dialog came after Cancel, and the
    // work is still unsaved. Discard, then open the saved file again.
    await desk.keys(main.id, 'ctrl+o');
    const again = await question(desk, main.id);
    assert.equal(await desk.title(main.id), `● bassline.brindlet${titleEnd}`);
    await desk.answer(again, 'alt+d');
    assert.equal(await desk.answerFileDialog(main.id, file), 'Open File', 'the open dialog has the desktop\'s title');
    await desk.titled(`bassline.brindlet${titleEnd}`, 60000);

    // Close with unsaved work: Cancel keeps the window, Discard ends with 0.
    await desk.keys(main.id, '7');
    await desk.titled(`● bassline.brindlet${titleEnd}`, 60000);
    desk.requestClose();
    await answerQuestion(desk, main.id, 'Escape');
    // A second close asks again: Cancel kept the program running.
    desk.requestClose();
    await answerQuestion(desk, main.id, 'alt+d');
    assert.equal(await run.exited(60000), 0, run.stderr());
    const reread = JSON.parse(readFileSync(file, 'utf8')) as typeof saved;
    assert.equal(reread.doc.tracks[0].entries.length, 4, 'the discarded note was never written');
  } finally {
    stopAll();
    dir.remove();
  }
});

test('Return on the unsaved-changes question keeps the document and the window, in the new, open and close flows', { timeout: 240000 }, async () => {
  const dir = tempFolder();
  try {
    const run = startAtHome(server(), dir.path);
    const desk = new Desk(server(), run);
    const main = await desk.titled(`Untitled${titleEnd}`, 120000);
    await desk.keys(main.id, '3', 'shift+5');
    const unsaved = `● Untitled${titleEnd}`;
    await desk.titled(unsaved, 60000);

    // Each step's question (and at the end the save dialog) comes only once
    // the program has handled the answer before it: nothing else opened
    // meanwhile, and the work is still there and unsaved.
    await desk.keys(main.id, 'ctrl+n');
    await answerQuestion(desk, main.id, 'Return');

    await desk.keys(main.id, 'ctrl+o');
    const open = await question(desk, main.id);
    assert.equal(await desk.title(main.id), unsaved, 'no new document: the notes are still there, unsaved');
    await desk.answer(open, 'Return');

    desk.requestClose();
    const close = await question(desk, main.id);
    assert.equal(await desk.title(main.id), unsaved, 'no open dialog after Return');
    await desk.answer(close, 'Return');

    // The work is still there to be saved: the save dialog is the only
    // window beside the main one, which stayed.
    await desk.keys(main.id, 'ctrl+s');
    const dialog = await desk.window('the save dialog', 120000, (w) => w.id !== main.id);
    assert.deepEqual((await desk.windows()).map((w) => w.id).sort(), [main.id, dialog.id].sort(), 'the window stays');
    assert.ok(run.alive(), 'Return keeps the program running');
    assert.equal(await desk.title(main.id), unsaved);
    const file = join(dir.path, 'kept.brindlet');
    await desk.answerFileDialog(main.id, file);
    await desk.titled(`kept.brindlet${titleEnd}`, 60000);
    const kept = JSON.parse(readFileSync(file, 'utf8')) as { doc: { tracks: { entries: unknown[] }[] } };
    assert.equal(kept.doc.tracks[0].entries.length, 2, 'both notes were kept');
    desk.requestClose();
    assert.equal(await run.exited(20000), 0, run.stderr());
  } finally {
    stopAll();
    dir.remove();
  }
});

test('figures of the shell in the program’s web view', { timeout: 360000 }, async () => {
  if (!existsSync(e2eProgram)) {
    console.log(`shell figures not measured: ${e2eProgram} is not built`);
    return;
  }
  const started = Date.now();
  const run = await runPageSuite(server(), 'shell-bench', { timeoutMs: 300000 });
  const figures = run.report?.figures ?? {};
  const failed = (run.report?.cases ?? []).filter((c) => !c.pass);
  if (!run.report || failed.length > 0 || run.problem)
    console.log(`shell figures incomplete: ${run.problem} ${failed.map((c) => `${c.name}: ${c.message}`).join('; ')}`);
  const ms = (value: unknown) => (typeof value === 'number' ? `${value.toFixed(1)} ms` : 'not measured');
  console.log('shell figures (median of the runs):');
  console.log(`  key-down to caret moved, cursor key, 100 bars:   ${ms(figures.cursorKey100Ms)}`);
  console.log(`  key-down to caret moved, cursor key, 1,000 bars: ${ms(figures.cursorKey1000Ms)}`);
  console.log(`  key-down to settled, fret key, 100 bars:         ${ms(figures.fretKey100Ms)}`);
  console.log(`  key-down to settled, fret key, 1,000 bars:       ${ms(figures.fretKey1000Ms)}`);
  const firstRender = figures.firstRenderEpochMs;
  console.log(
    `  test build, start to first rendered score:       ${typeof firstRender === 'number' ? ms(firstRender - started) : 'not measured'}`,
  );
});
