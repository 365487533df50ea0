// The program itself under an X server of its own: files that are no
// documents, opened through the open dialog over a saved document, leave it
// exactly as it was and the window working: a text of 70 MiB and one just
// over the 64 MiB that is read as text (refused by the host before it reads
// them), 50 MB of NUL bytes (refused by the reader from its first
// characters, after crossing to the page unescaped) and a sparse file of
// 1 GiB. How long each takes is the open benchmark's.
import assert from 'node:assert/strict';
import { closeSync, openSync, readFileSync, ftruncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { Desk, program, startAtHome, stopAll, tempFolder, titleEnd, useXServer } from './harness.ts';

const server = useXServer(program);

// A file of NUL bytes that takes no disk space.
function nulFile(path: string, length: number): string {
  const fd = openSync(path, 'w');
  ftruncateSync(fd, length);
  closeSync(fd);
  return path;
}

type Saved = { doc: { tracks: { entries: { notes: { fret: number }[] }[] }[] } };
const frets = (path: string) =>
  (JSON.parse(readFileSync(path, 'utf8')) as Saved).doc.tracks[0].entries.map((e) => e.notes.map((n) => n.fret));

// A bound for a program that hangs: at a load of 65 on eight cores the test
// takes some 300 s, most of it in the file dialogs.
test('files that are no documents leave the open document exact and the window working', { timeout: 900000 }, async () => {
  const dir = tempFolder();
  try {
    const file = join(dir.path, 'riff.brindlet');
    const text = join(dir.path, 'text.brindlet');
    writeFileSync(text, 'a'.repeat(70 * 1024 * 1024));
    const hostile = [
      text,
      nulFile(join(dir.path, 'zeros.brindlet'), 50 * 1024 * 1024),
      nulFile(join(dir.path, 'huge.brindlet'), 64 * 1024 * 1024 + 1),
      nulFile(join(dir.path, 'sparse.brindlet'), 1024 * 1024 * 1024),
    ];
    const run = startAtHome(server(), dir.path);
    const desk = new Desk(server(), run);
    const main = await desk.titled(`Untitled${titleEnd}`, 120000);
    await desk.keys(main.id, '3', '5');
    await desk.titled(`● Untitled${titleEnd}`, 60000);
    await desk.keys(main.id, 'ctrl+s');
    await desk.answerFileDialog(main.id, file);
    await desk.titled(`riff.brindlet${titleEnd}`, 60000);

    let expected = [[3], [5]];
    for (const [i, path] of hostile.entries()) {
      await desk.keys(main.id, 'ctrl+o');
      await desk.answerFileDialog(main.id, path);
      // The page answers keys again once the refusal is through: a note
      // marks the kept document unsaved, and it saves to its own path.
      const fret = ['7', '8', '9', '6'][i];
      await desk.keys(main.id, fret);
      await desk.titled(`● riff.brindlet${titleEnd}`, 120000);
      await desk.keys(main.id, 'ctrl+s');
      await desk.titled(`riff.brindlet${titleEnd}`, 30000);
      expected = [...expected, [Number(fret)]];
      assert.deepEqual(frets(file), expected, `after ${path}`);
    }
    assert.ok(run.alive());
  } finally {
    stopAll();
    dir.remove();
  }
});
