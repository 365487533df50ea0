// The program itself under an X server of its own, driven as a user drives
// it: notes typed on the keyboard, saved through the real save dialog, opened
// again through the open dialog, and the window closed with unsaved work,
// answering the question both ways. Then the shell's figures: key-down to
// caret moved for a cursor key at 100 and 1,000 bars, key-down to settled
// after a fret key, and cold start to the first rendered score (a page suite
// in the test build of the program). Figures only; they never fail the test.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  buildDir,
  e2eProgram,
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
import { runPageSuite } from './page-suite-run.ts';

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

function xdo(args: string[]): string {
  return x(server.display, 'xdotool', args).stdout.trim();
}

function windowsOf(pid: number): { id: string; name: string }[] {
  return xdo(['search', '--onlyvisible', '--pid', String(pid)])
    .split('\n')
    .filter(Boolean)
    .map((id) => ({ id, name: xdo(['getwindowname', id]) }));
}

function isVisible(id: string): boolean {
  return x(server.display, xhelper, ['visible', id]).stdout.trim() === '1';
}

// Keys as the keyboard sends them, to the focused window.
function keys(id: string, ...names: string[]): void {
  xdo(['windowfocus', '--sync', id]);
  for (const name of names) {
    xdo(['key', '--clearmodifiers', name]);
  }
}

function typeText(id: string, text: string): void {
  xdo(['windowfocus', '--sync', id]);
  xdo(['type', '--delay', '20', text]);
}

async function titleBecomes(id: string, title: string): Promise<void> {
  await waitFor(`the title ${JSON.stringify(title)}`, 15000, () => (xdo(['getwindowname', id]) === title ? true : undefined));
}

// The first visible window of the program other than the main one.
function dialogOf(pid: number, main: string, name?: string): Promise<{ id: string; name: string }> {
  return waitFor(`a dialog${name ? ` "${name}"` : ''}`, 15000, () =>
    windowsOf(pid).find((w) => w.id !== main && (name === undefined || w.name === name)),
  );
}

async function closes(dialog: { id: string; name: string }): Promise<void> {
  await waitFor(`the dialog "${dialog.name}" to close`, 15000, () => (isVisible(dialog.id) ? undefined : true));
}

// Types a full path into a file dialog's name box and accepts it. A dialog
// that is still being drawn drops the keys, and a name box that shows
// completions takes the first Return, so the whole answer is tried again
// while the dialog stays.
async function answerFileDialog(pid: number, main: string, path: string): Promise<void> {
  const dialog = await dialogOf(pid, main);
  for (let attempt = 0; attempt < 5 && isVisible(dialog.id); attempt++) {
    await sleep(1000);
    keys(dialog.id, 'ctrl+a');
    typeText(dialog.id, path);
    await sleep(300);
    keys(dialog.id, 'Return');
    for (let i = 0; i < 30 && isVisible(dialog.id); i++) await sleep(100);
  }
  await closes(dialog);
}

// Answers the unsaved-changes question: Escape is Cancel; Discard is the
// first button, which has the focus when the question opens.
async function answerQuestion(pid: number, main: string, discard: boolean): Promise<void> {
  const question = await dialogOf(pid, main, 'Unsaved changes');
  await sleep(300);
  keys(question.id, discard ? 'Return' : 'Escape');
  await closes(question);
}

test('type, save, reopen and close with unsaved work in the real window', { timeout: 240000 }, async () => {
  const dir = tempFolder();
  try {
    const file = join(dir.path, 'bassline.brindlet');
    const run = startProgram(program, {
      ...programEnv(server.display, { HOME: dir.path, XDG_CONFIG_HOME: join(dir.path, 'config') }),
      BRINDLET_SELFTEST: undefined,
      BRINDLET_RESULTS: undefined,
    });
    const pid = run.child.pid!;
    const main = await waitFor('the main window', 60000, () =>
      windowsOf(pid).find((w) => w.name === `Untitled${titleEnd}`),
    );
    // The score view is up once keys change the title.
    await sleep(1500);
    keys(main.id, '3', 'shift+5', 'alt+7', 'space');
    await titleBecomes(main.id, `● Untitled${titleEnd}`);

    keys(main.id, 'ctrl+s');
    await answerFileDialog(pid, main.id, file);
    await titleBecomes(main.id, `bassline.brindlet${titleEnd}`);
    const saved = JSON.parse(readFileSync(file, 'utf8')) as { format: string; doc: { tracks: { entries: unknown[] }[] } };
    assert.equal(saved.format, 'brindlet');
    assert.equal(saved.doc.tracks[0].entries.length, 4, 'three notes and a rest');

    // Unsaved work, then open: Cancel keeps everything and opens no dialog.
    keys(main.id, '5');
    await titleBecomes(main.id, `● bassline.brindlet${titleEnd}`);
    keys(main.id, 'ctrl+o');
    await answerQuestion(pid, main.id, false);
    await sleep(1000);
    assert.deepEqual(
      windowsOf(pid).map((w) => w.id),
      [main.id],
      'no open dialog after Cancel',
    );
    assert.equal(xdo(['getwindowname', main.id]), `● bassline.brindlet${titleEnd}`);

    // Discard, then open the saved file again.
    keys(main.id, 'ctrl+o');
    await answerQuestion(pid, main.id, true);
    await answerFileDialog(pid, main.id, file);
    await titleBecomes(main.id, `bassline.brindlet${titleEnd}`);

    // Close with unsaved work: Cancel keeps the window, Discard ends with 0.
    keys(main.id, '7');
    await titleBecomes(main.id, `● bassline.brindlet${titleEnd}`);
    assert.equal(x(server.display, xhelper, ['close', String(pid)]).status, 0);
    await answerQuestion(pid, main.id, false);
    await sleep(1000);
    assert.ok(run.alive(), 'Cancel keeps the program running');
    assert.equal(x(server.display, xhelper, ['close', String(pid)]).status, 0);
    await answerQuestion(pid, main.id, true);
    assert.equal(await run.exited(20000), 0, run.stderr());
    const reread = JSON.parse(readFileSync(file, 'utf8')) as typeof saved;
    assert.equal(reread.doc.tracks[0].entries.length, 4, 'the discarded note was never written');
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
  const run = await runPageSuite(server, 'shell-bench', { timeoutMs: 300000 });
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
    `  cold start to first rendered score:              ${typeof firstRender === 'number' ? ms(firstRender - started) : 'not measured'}`,
  );
});
