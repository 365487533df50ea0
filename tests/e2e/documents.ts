// Documents the end-to-end tests write and read: a long one made with the
// core, the frets of a saved file and of the work in a recovery copy; and
// the program the tests of its crashes start at a home folder, with the
// question "Unsaved changes" they answer.
import { existsSync, readFileSync } from 'node:fs';

import type { Core } from '../../web/core/core.ts';
import { Desk, startAtHome, titleEnd, type Run, type Window, type XServer } from './harness.ts';

type Saved = { doc: { tracks: { entries: { notes: { fret: number }[] }[] }[] } };

export const fretsOf = (text: string): number[][] =>
  (JSON.parse(text) as Saved).doc.tracks[0].entries.map((e) => e.notes.map((n) => n.fret));

export const fretsIn = (path: string): number[][] => fretsOf(readFileSync(path, 'utf8'));

// The frets of the work in a recovery copy: its first line is the editing
// state, the rest the document; nothing for a missing or empty copy.
export function copiedFrets(copy: string): number[][] | undefined {
  if (!existsSync(copy)) return undefined;
  const text = readFileSync(copy, 'utf8');
  const line = text.indexOf('\n');
  return line < 0 ? undefined : fretsOf(text.slice(line + 1));
}

// A document of `count` entries, each a fret on the lowest string.
export function longDocument(core: Core, count: number): string {
  const doc = core.newDocument();
  doc.tracks[0].entries = Array.from({ length: count }, (_, i) => ({ notes: [{ string: 0, fret: i % 12, tech: [] }], duration: 8 }));
  return core.serializeDocument(doc);
}

// The program started at home in `home` (as startAtHome starts it), once its
// window shows `title`; `before` runs it in its place, as startAtHome says.
export async function startedAtHome(
  server: XServer,
  home: string,
  title = `Untitled${titleEnd}`,
  options: { ms?: number; before?: string[] } = {},
): Promise<{ run: Run; desk: Desk; main: Window }> {
  const run = startAtHome(server, home, {}, options.before);
  const desk = new Desk(server, run);
  return { run, desk, main: await desk.titled(title, options.ms ?? 120000) };
}

// Answers the question "Unsaved changes" (the close's, or the one that
// offers the work of an ended run) with a key: Escape is Cancel, Alt+D the
// Discard button.
export async function answerUnsaved(desk: Desk, main: string, key: string): Promise<void> {
  const question = await desk.window('the question "Unsaved changes"', 60000, (w) => w.id !== main && w.name === 'Unsaved changes');
  await desk.answer(question.id, key);
}
