// The program itself under an X server of its own: the web view's page
// process is ended (by its process id, as a driver or media fault would end
// it) while the window holds unsaved work. The host loads the page again;
// the page brings back the document as of its last edit, its path, the
// cursor and the unsaved mark. Ended a second time before anything changed,
// the page brings nothing back (a document that takes the page down is not
// shown over and over), and the close still asks, since the host still
// counts the work as unsaved.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { Desk, program, sleep, startAtHome, stopAll, tempFolder, titleEnd, useXServer, webProcessOf } from './harness.ts';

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

// Waits until the page has handled every key sent before: a cursor move
// shows nowhere outside the page, so an open is asked for after them and
// its question about the unsaved work (a window of its own) is cancelled.
// Keys are handled in the order they come; on a busy machine the page
// would otherwise be ended before it saw the last ones.
async function handledKeysBefore(desk: Desk, main: string): Promise<void> {
  await desk.keys(main, 'ctrl+o');
  const question = await desk.window('the question "Unsaved changes"', 60000, (w) => w.id !== main && w.name === 'Unsaved changes');
  // A question still being drawn drops keys: Escape is given again while it stays.
  for (let attempt = 0; attempt < 30 && desk.visible(question.id); attempt++) {
    // The question may close just before a key for it: xdotool finds no window then.
    await desk.keys(question.id, 'Escape').catch(() => {});
    for (let i = 0; i < 20 && desk.visible(question.id); i++) await sleep(100);
  }
  await desk.closes(question.id);
}

test('work survives the end of the web view’s page process', { timeout: 300000 }, async () => {
  const dir = tempFolder();
  try {
    const file = join(dir.path, 'riff.brindlet');
    const run = startAtHome(server(), dir.path);
    const desk = new Desk(server(), run);
    const main = await desk.titled(`Untitled${titleEnd}`, 120000);
    await desk.keys(main.id, '3', '5', '7');
    await desk.titled(`● Untitled${titleEnd}`, 60000);
    await desk.keys(main.id, 'ctrl+s');
    await desk.answerFileDialog(main.id, file);
    await desk.titled(`riff.brindlet${titleEnd}`, 60000);

    // Unsaved work: a fourth note, then the cursor back between the second
    // and the third.
    await desk.keys(main.id, '9');
    await desk.titled(`● riff.brindlet${titleEnd}`, 60000);
    await desk.keys(main.id, 'Left', 'Left');
    await handledKeysBefore(desk, main.id);

    await endPageProcess(desk, main.id);
    await titlesUntil(desk, main.id, 90000, (title) => title === `● riff.brindlet${titleEnd}`);
    assert.ok(run.alive(), 'the program runs on');

    // The cursor is back between the second and the third note: a fret there
    // overwrites the third. The path is back: the save asks for none.
    await desk.keys(main.id, '2', 'ctrl+s');
    await desk.titled(`riff.brindlet${titleEnd}`, 60000);
    const saved = JSON.parse(readFileSync(file, 'utf8')) as { doc: { tracks: { entries: { notes: { fret: number }[] }[] }[] } };
    assert.deepEqual(
      saved.doc.tracks[0].entries.map((e) => e.notes.map((n) => n.fret)),
      [[3], [5], [2], [9]],
      'the document of the last edit, with the cursor where it was',
    );

    // Unsaved again, then the page ends twice: the second time nothing had
    // changed since the work came back, so none is brought back.
    await desk.keys(main.id, '5');
    await desk.titled(`● riff.brindlet${titleEnd}`, 60000);
    await endPageProcess(desk, main.id);
    await titlesUntil(desk, main.id, 90000, (title) => title === `● riff.brindlet${titleEnd}`);
    await endPageProcess(desk, main.id);
    await titlesUntil(desk, main.id, 90000, (title) => title === `Untitled${titleEnd}`);
    // Given the time a restore takes, the title would have changed again.
    await sleep(3000);
    assert.equal(await desk.title(main.id), `Untitled${titleEnd}`, 'nothing was brought back');

    // The host still counts the work as unsaved: the close asks.
    desk.requestClose();
    const question = await desk.window('the question "Unsaved changes"', 30000, (w) => w.id !== main.id && w.name === 'Unsaved changes');
    await sleep(300);
    await desk.keys(question.id, 'Escape');
    await desk.closes(question.id);
    await sleep(1000);
    assert.ok(run.alive(), 'Cancel keeps the program running');
  } finally {
    stopAll();
    dir.remove();
  }
});
