// The program itself under an X server of its own, its host process killed
// (SIGKILL, as a crash or a power cut ends it) while the window holds
// unsaved work: the next start brings the work back from the recovery copy
// in the data folder and asks whether to discard it. Killed in the middle of
// a save that writes a long document over itself in place (its folder takes
// no new file), the file is whole at the next start: the old contents, or
// the new ones.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { loadCore } from '../node/load-core.ts';
import { answerUnsaved, copiedFrets, fretsOf, longDocument, startedAtHome } from './documents.ts';
import { dataFolderOf, program, stopAllAndWait, tempFolder, titleEnd, useXServer, waitFor, webProcessOf, type Run } from './harness.ts';

const server = useXServer(program);

// Kills the host, and its page process should it outlive it.
async function killHost(run: Run): Promise<void> {
  const web = webProcessOf(run.child.pid!);
  process.kill(run.child.pid!, 'SIGKILL');
  if (web) {
    try {
      process.kill(web, 'SIGKILL');
    } catch {
      // It ended with its host.
    }
  }
  await run.exited(30000);
}

const recoveryCopies = (data: string) => (existsSync(data) ? readdirSync(data).filter((n) => n.endsWith('.recovery')) : []);

test('unsaved work comes back at the next start after the host was killed, offered to go on with or discard, and goes once saved or discarded', { timeout: 600000 }, async () => {
  const dir = tempFolder();
  try {
    const data = dataFolderOf(dir.path);
    const file = join(dir.path, 'riff.brindlet');
    const { run: first, desk, main } = await startedAtHome(server(), dir.path);
    await desk.keys(main.id, '3', '5', '7');
    await desk.titled(`● Untitled${titleEnd}`, 60000);
    const copy = join(data, `work-${first.child.pid}.recovery`);
    await waitFor('the recovery copy of the three notes', 60000, () => (copiedFrets(copy)?.length === 3 ? true : undefined));
    await killHost(first);

    // The work is open again and offered: Cancel goes on with it.
    const { run: second, desk: again, main: back } = await startedAtHome(server(), dir.path, `● Untitled${titleEnd}`);
    assert.deepEqual(recoveryCopies(data), [`work-${second.child.pid}.recovery`], 'the copy was taken over, not copied');
    await answerUnsaved(again, back.id, 'Escape');
    await again.keys(back.id, 'ctrl+s');
    await again.answerFileDialog(back.id, file);
    await again.titled(`riff.brindlet${titleEnd}`, 60000);
    assert.deepEqual(fretsOf(readFileSync(file, 'utf8')), [[3], [5], [7]]);

    // Saved: the copy is emptied; a note after the save is copied again.
    const own = join(data, `work-${second.child.pid}.recovery`);
    await waitFor('the copy to be emptied', 60000, () => (readFileSync(own, 'utf8') === '' ? true : undefined));
    await again.keys(back.id, '9');
    await again.titled(`● riff.brindlet${titleEnd}`, 60000);
    await waitFor('the recovery copy of the note', 60000, () => (copiedFrets(own)?.length === 4 ? true : undefined));
    await killHost(second);

    // Discard: the file as it was saved, and the close, which does not ask,
    // removes the copy.
    const { run: third, desk: discarding, main: offered } = await startedAtHome(server(), dir.path, `● riff.brindlet${titleEnd}`);
    await answerUnsaved(discarding, offered.id, 'alt+d');
    await discarding.titled(`riff.brindlet${titleEnd}`, 60000);
    const last = join(data, `work-${third.child.pid}.recovery`);
    await waitFor('the copy to be emptied', 60000, () => (readFileSync(last, 'utf8') === '' ? true : undefined));
    discarding.requestClose();
    assert.equal(await third.exited(60000), 0);
    assert.deepEqual(recoveryCopies(data), []);
    assert.deepEqual(fretsOf(readFileSync(file, 'utf8')), [[3], [5], [7]]);

    // The next start is a fresh one.
    await startedAtHome(server(), dir.path);
  } finally {
    await stopAllAndWait();
    dir.remove();
  }
});

test('a save in place that the end of the host cut off leaves the file whole, and the work comes back', { timeout: 900000 }, async (t) => {
  const dir = tempFolder();
  const folder = join(dir.path, 'locked');
  try {
    const core = await loadCore();
    const count = 50000;
    const old = longDocument(core, count);
    mkdirSync(folder);
    const file = join(folder, 'long.brindlet');
    writeFileSync(file, old);
    // A folder that takes no new file; the superuser, who may write anywhere,
    // runs the program without that power.
    chmodSync(folder, 0o555);
    const unprivileged = process.getuid?.() === 0 ? ['setpriv', '--bounding-set=-dac_override,-dac_read_search', '--'] : [];
    const data = dataFolderOf(dir.path);

    const { run: first, desk, main } = await startedAtHome(server(), dir.path, `Untitled${titleEnd}`, { before: unprivileged });
    await desk.keys(main.id, 'ctrl+o');
    await desk.answerFileDialog(main.id, file);
    await desk.titled(`long.brindlet${titleEnd}`, 300000);
    const copy = join(data, `work-${first.child.pid}.recovery`);
    const record = join(data, `save-${first.child.pid}.json`);

    // Saves, each after a note of its own, until the host is killed while
    // one of them writes the file (its record of the write is in the data
    // folder meanwhile); a save that was done before its record was seen
    // gives way to the next.
    let notes = 0;
    let killed = false;
    while (!killed) {
      assert.ok(notes < 5, 'no save was caught writing the file');
      await desk.keys(main.id, '9');
      notes += 1;
      await desk.titled(`● long.brindlet${titleEnd}`, 120000);
      await waitFor('the note in the recovery copy', 120000, () => (copiedFrets(copy)?.length === count + notes ? true : undefined));
      await desk.keys(main.id, 'ctrl+s');
      // The record is looked for without a pause between two looks; the
      // title, which takes a process to read, a few times a second.
      const end = Date.now() + 120000;
      watch: while (Date.now() < end) {
        for (const look = Date.now() + 250; Date.now() < look; ) {
          if (existsSync(record)) {
            await killHost(first);
            killed = true;
            break watch;
          }
        }
        if (!first.alive()) throw new Error(`${first.ending()}; stderr:\n${first.stderr()}`);
        // The save was done before its record was seen: the window says so.
        if ((await desk.title(main.id)) === `long.brindlet${titleEnd}`) break;
      }
    }

    const { desk: again, main: back } = await startedAtHome(server(), dir.path, `● long.brindlet${titleEnd}`, { ms: 300000, before: unprivileged });
    await answerUnsaved(again, back.id, 'Escape');
    const left = readFileSync(file, 'utf8');
    const entries = fretsOf(left).length;
    t.diagnostic(`after ${notes} saves: the file holds ${entries === count + notes ? 'the new contents' : 'the old contents'}`);
    assert.ok(entries === count + notes - 1 || entries === count + notes, `the file is whole: ${entries} entries`);
    assert.deepEqual(readdirSync(folder), ['long.brindlet'], 'nothing else in the folder');
    assert.deepEqual(
      readdirSync(data).filter((name) => name.startsWith('save-')),
      [],
      'the copy aside and its record are gone',
    );

    // The work came back with every note: saved in place again, all of it.
    await again.keys(back.id, 'ctrl+s');
    await again.titled(`long.brindlet${titleEnd}`, 120000);
    assert.equal(fretsOf(readFileSync(file, 'utf8')).length, count + notes);
  } finally {
    await stopAllAndWait();
    chmodSync(folder, 0o755);
    dir.remove();
  }
});
