// The program itself under an X server of its own: the web view's page
// process is ended (by its process id, as a driver or media fault would end
// it) while the window holds unsaved work. The host loads the page again;
// the page brings back the document as of its last edit, its path, the
// cursor and the unsaved mark, however often the process ends: again before
// anything changed, with a dialog open, with the palette open, after another
// edit, and in the pause in which a long document waits to be kept.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { loadCore } from '../node/load-core.ts';
import { answerUnsaved, copiedFrets, fretsIn, fretsOf, longDocument, startedAtHome } from './documents.ts';
import { dataFolderOf, Desk, program, sleep, stopAllAndWait, tempFolder, titleEnd, useXServer, waitFor, webProcessOf } from './harness.ts';

const server = useXServer(program);

// Ends the page process. The host then shows the window's own title until
// the page it loads again sets one.
async function endPageProcess(desk: Desk, main: string): Promise<void> {
  const web = webProcessOf(desk.pid);
  assert.ok(web, 'the program has a web process');
  process.kill(web, 'SIGKILL');
  await titlesUntil(desk, main, 30000, (title) => title === 'Brindlet');
}

// Records every title the window shows until `done` answers true for one.
async function titlesUntil(desk: Desk, main: string, ms: number, done: (title: string) => boolean): Promise<string[]> {
  const titles: string[] = [];
  const end = Date.now() + ms;
  for (;;) {
    const title = await desk.title(main);
    if (title && title !== titles.at(-1)) titles.push(title);
    if (title && done(title)) return titles;
    if (Date.now() > end) throw new Error(`timed out; the titles were: ${titles.join(' | ')}`);
    await sleep(50);
  }
}

// Ends the page process and waits until the page shown again sets `title`.
async function backAs(desk: Desk, main: string, title: string): Promise<void> {
  await endPageProcess(desk, main);
  await titlesUntil(desk, main, 120000, (shown) => shown === title);
  assert.ok(desk.run.alive(), 'the program runs on');
}

// The close asks about the unsaved work; Escape answers Cancel.
async function closeAsks(desk: Desk, main: string): Promise<void> {
  desk.requestClose();
  await answerUnsaved(desk, main, 'Escape');
  assert.ok(desk.run.alive(), 'Cancel keeps the program running');
}

test('work survives the end of the web view’s page process, however often it ends', { timeout: 600000 }, async () => {
  const dir = tempFolder();
  try {
    const file = join(dir.path, 'riff.brindlet');
    const { desk, main } = await startedAtHome(server(), dir.path);
    await desk.keys(main.id, '3', '5', '7');
    await desk.titled(`● Untitled${titleEnd}`, 60000);
    await desk.keys(main.id, 'ctrl+s');
    await desk.answerFileDialog(main.id, file);
    await desk.titled(`riff.brindlet${titleEnd}`, 60000);

    // Unsaved work: the cursor back to the second note, a fret over it. Keys
    // are handled in order, so the title that shows the edit also says the
    // cursor moves before it were handled, and kept.
    await desk.keys(main.id, 'Left', 'Left', '9');
    await desk.titled(`● riff.brindlet${titleEnd}`, 60000);
    await backAs(desk, main.id, `● riff.brindlet${titleEnd}`);
    // Again before anything changed: the same work.
    await backAs(desk, main.id, `● riff.brindlet${titleEnd}`);

    // The cursor is back after the second note: a fret there overwrites the
    // third. The path is back: the save asks for none.
    await desk.keys(main.id, '2', 'ctrl+s');
    await desk.titled(`riff.brindlet${titleEnd}`, 60000);
    assert.deepEqual(fretsIn(file), [[3], [9], [2]], 'the document of the last edit, with the cursor where it was');

    // With the save dialog open, then with the palette open after the old
    // dialog was answered: the work comes back each time.
    await desk.keys(main.id, '5');
    await desk.titled(`● riff.brindlet${titleEnd}`, 60000);
    await desk.keys(main.id, 'ctrl+shift+s');
    const dialog = await desk.window('the save dialog', 60000, (w) => w.id !== main.id);
    await backAs(desk, main.id, `● riff.brindlet${titleEnd}`);
    await desk.answer(dialog.id, 'Escape');
    await desk.keys(main.id, 'ctrl+k');
    await backAs(desk, main.id, `● riff.brindlet${titleEnd}`);
    await desk.keys(main.id, 'ctrl+s');
    await desk.titled(`riff.brindlet${titleEnd}`, 60000);
    assert.deepEqual(fretsIn(file), [[3], [9], [2], [5]]);

    // An edit after the restores is brought back too, and the close asks.
    await desk.keys(main.id, '7');
    await desk.titled(`● riff.brindlet${titleEnd}`, 60000);
    await backAs(desk, main.id, `● riff.brindlet${titleEnd}`);
    await closeAsks(desk, main.id);
    await desk.keys(main.id, 'ctrl+s');
    await desk.titled(`riff.brindlet${titleEnd}`, 60000);
    assert.deepEqual(fretsIn(file), [[3], [9], [2], [5], [7]]);
  } finally {
    await stopAllAndWait();
    dir.remove();
  }
});

test('a page that ends in the pause in which a long document waits to be kept keeps the unsaved mark', { timeout: 600000 }, async () => {
  const dir = tempFolder();
  try {
    const core = await loadCore();
    const text = longDocument(core, 4000);
    const file = join(dir.path, 'long.brindlet');
    writeFileSync(file, text);

    const { desk, main } = await startedAtHome(server(), dir.path);
    await desk.keys(main.id, 'ctrl+o');
    await desk.answerFileDialog(main.id, file);
    await desk.titled(`long.brindlet${titleEnd}`, 180000);

    // A note, and the page ends as soon as the title shows it unsaved: while
    // the text of the long document still waits for its pause.
    await desk.keys(main.id, '9');
    await desk.titled(`● long.brindlet${titleEnd}`, 120000);
    await backAs(desk, main.id, `● long.brindlet${titleEnd}`);
    await closeAsks(desk, main.id);

    // The document is the one kept before the note, or with it: either way
    // whole, and saved to its own path.
    await desk.keys(main.id, 'ctrl+s');
    await desk.titled(`long.brindlet${titleEnd}`, 120000);
    const entries = fretsIn(file);
    assert.ok(entries.length === 4000 || entries.length === 4001, `${entries.length} entries`);
    assert.deepEqual(entries.slice(0, 4000), fretsOf(text));
  } finally {
    await stopAllAndWait();
    dir.remove();
  }
});

test('a document too large for the window storage comes back from the recovery copy', { timeout: 900000 }, async () => {
  const dir = tempFolder();
  try {
    // Some 5.7 million characters kept: over the storage's five million.
    const count = 100000;
    const file = join(dir.path, 'big.brindlet');
    writeFileSync(file, longDocument(await loadCore(), count));
    const { run, desk, main } = await startedAtHome(server(), dir.path);
    await desk.keys(main.id, 'ctrl+o');
    await desk.answerFileDialog(main.id, file);
    await desk.titled(`big.brindlet${titleEnd}`, 300000);

    await desk.keys(main.id, '9');
    await desk.titled(`● big.brindlet${titleEnd}`, 120000);
    const copy = join(dataFolderOf(dir.path), `work-${run.child.pid}.recovery`);
    const copied = await waitFor('the note in the recovery copy', 300000, () => {
      const frets = copiedFrets(copy);
      return frets?.length === count + 1 ? frets : undefined;
    });
    await endPageProcess(desk, main.id);
    await titlesUntil(desk, main.id, 300000, (shown) => shown === `● big.brindlet${titleEnd}`);
    await closeAsks(desk, main.id);

    await desk.keys(main.id, 'ctrl+s');
    await desk.titled(`big.brindlet${titleEnd}`, 300000);
    assert.deepEqual(fretsIn(file), copied, 'the work of the copy, saved');
  } finally {
    await stopAllAndWait();
    dir.remove();
  }
});
