// Edits that were once drawn otherwise than a fresh render of the same
// document draws, each a small case replayed through the engine in node as
// the score view drives the page's patched library, and compared after
// every step with a fresh render (every block's place and picture, the
// bounds, the score model, the caret and the selection boxes).
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import type { EditStep } from '../../tests/node/edit-steps.ts';
import { core, useCore } from '../../tests/node/engine-fixture.ts';
import { runSteps } from '../../tests/node/exact-check.ts';
import { nodeChecker } from '../../tests/node/node-checker.ts';
import { loadPatchedAlphaTab, type AlphaTab } from '../../tests/node/patched-alphatab.ts';
import { e, n } from '../../tests/node/text-form-documents.ts';
import type { KeyStroke, TabDocument, TabEntry, Technique } from '../core/types.ts';

useCore();
let at: AlphaTab;
before(async () => {
  at = await loadPatchedAlphaTab();
});

// `count` notes of one length, on the strings and frets in turn.
function notes(count: number, duration: number, tech: Technique[] = []): TabEntry[] {
  return Array.from({ length: count }, (_, i) => e(duration, [n(i % 4, (i * 3) % 10, tech)]));
}

function textOf(entries: TabEntry[], more: Partial<TabDocument> = {}): string {
  const doc = { ...core.newDocument(), ...more };
  doc.tracks[0].entries = entries;
  const engine = core.createEngine({ platform: 'linux', doc });
  try {
    return engine.keptText();
  } finally {
    engine.dispose();
  }
}

const caret = (at: number) => ({ at });
const keys = (...strokes: KeyStroke[]) => ({ keys: strokes });
const command = (id: string, args: Record<string, string>) => ({ command: id, args });
const step = (kind: string, ...actions: EditStep['actions']): EditStep => ({ kind, actions });

// Notes from [string, fret, length] rows, a rest where the string is null.
const rows = (...list: Array<[number | null, number, number]>) => list.map(([string, fret, length]) => e(length, string === null ? [] : [n(string, fret)]));
const marked = (entry: TabEntry, marks: TabEntry['marks']): TabEntry => ({ ...entry, marks });

const cases: Array<[what: string, text: () => string, steps: EditStep[], options?: { sliced: boolean }]> = [
  ['a key signature from bar 2 of six, in force to the end', () => textOf(notes(24, 4)), [step('key', caret(4), command('keySignature', { keySig: 'A' }))]],
  ['a time signature of the same length from bar 2 (8/8)', () => textOf(notes(36, 4)), [step('time', caret(4), command('timeSignature', { time: '8/8' }))]],
  ['a time signature of the same length from bar 2 (2/2)', () => textOf(notes(36, 4)), [step('time', caret(4), command('timeSignature', { time: '2/2' }))]],
  ['a wider view for one bar', () => textOf(notes(4, 4)), [step('resize', { width: 1130 })]],
  ['a wider, then a narrower view for eighty bars', () => textOf(notes(320, 4)), [step('resize', { width: 1130 }), step('resize', { width: 700 })]],
  ['a note in a hammer-on and pull-off run on one string over line breaks',
    () => textOf(Array.from({ length: 112 }, (_, i) => e(8, [n(0, [5, 3, 7, 2][i % 4], ['legato'])]))),
    [step('note', caret(60), keys({ code: 'Digit7', ctrl: true }))]],
  ['a pickup bar: the bars after it start where it ends', () => textOf(notes(32, 4)), [step('pickup', command('pickup', { beats: '1' }))]],
  // In C# major bar 1 does not fit beside bar 0: the note split over their
  // bar line is tied into the next line, whose bar was tried on the first.
  ['a hammer-on on a note tied into a bar carried to the next line',
    () => textOf(rows([0, 8, 16], [1, 12, 8], [0, 7, 8], [3, 1, 8], [1, 2, 8], [1, 7, 8], [3, 9, 8], [3, 9, 8], [1, 24, 8],
      [1, 0, 8], [3, 7, 8], [3, 2, 8], [2, 10, 8], [0, 2, 8], [3, 5, 8], [1, 10, 8], [1, 19, 8], [3, 1, 8]), { timeSignature: [2, 2], keySignature: 7 }),
    [step('legato', caret(9), keys({ code: 'KeyH' }))]],
  // The bars of the last ending move when notes go into the repeat before:
  // an ending closes at its right where its repeat has a later end.
  ['a repeat, an ending and notes that move the bars of the repeats',
    () => textOf([
      ...rows([3, 8, 4]),
      marked(e(4, [n(2, 22)], { dotted: true }), { change: { timeSignature: [8, 8] }, repeatStart: true, repeatEnd: 4 }),
      ...rows([2, 4, 4], [0, 4, 4], [3, 4, 4], [1, 6, 4], [3, 0, 4], [0, 6, 4], [3, 11, 4], [3, 7, 4], [null, 0, 4]),
      marked(e(16, [n(0, 3)]), { change: { keySignature: 0 }, repeatStart: true, repeatEnd: 2 }),
      ...rows([3, 5, 16], [null, 0, 16], [3, 7, 16], [1, 1, 16], [null, 0, 8], [null, 0, 16], [2, 8, 16], [3, 10, 16], [1, 4, 16], [1, 21, 16], [3, 0, 16], [null, 0, 8]),
      marked(e(16, [n(3, 7)]), { repeatStart: true }),
      marked(e(32), { repeatEnd: 2 }),
    ]),
    [
      step('repeat', caret(26), keys({ code: 'KeyR', ctrl: true }, { code: 'Enter' })),
      step('ending', { at: 5, select: 4 }, keys({ code: 'KeyE', ctrl: true })),
      step('notes', caret(14), keys({ code: 'Equal' }, { code: 'Digit0', shift: true })),
    ]],
  // The last bar, alone on its line with the final bar line, is drawn
  // narrower once a note follows it and moves up to the line before.
  ['a note after the last bar, which began a line of its own', () => textOf(notes(24, 8)), [step('note', caret(24), keys({ code: 'Digit3' }))]],
  // The palm mute runs on from the tied note into the note typed: the
  // tie's start, on the line before the forced break, is laid out again.
  ['a note after a palm-muted note tied over a forced line break',
    () => textOf([
      e(4, [n(0, 5)]), marked(e(4, [n(3, 5)]), { section: { label: 'Chorus', newLine: true } }), e(4, [n(3, 3)]),
      e(32, [n(0, 5, ['palmMute'], { tied: true })]), marked(e(32, [n(0, 4, ['palmMute'])]), { change: { keySignature: 7 } }),
    ], { timeSignature: [1, 4] }),
    [step('note', caret(5), keys({ code: 'Digit2' }))]],
  // A line laid out again as it was keeps the picture its block shows;
  // kept and numbered on by a later edit, it is drawn anew (it showed the
  // numbers of the bars it held two edits before). Laid out a line a task.
  ['a line laid out again as it was, then kept and numbered on',
    () => textOf(JSON.parse('[{"notes": [{"string": 2, "fret": 1, "tech": []}], "duration": 4}, {"notes": [{"string": 1, "fret": 3, "tech": []}], "duration": 4}, {"notes": [{"string": 0, "fret": 0, "tech": []}], "duration": 4}, {"notes": [{"string": 1, "fret": 9, "tech": []}], "duration": 4}, {"notes": [{"string": 0, "fret": 2, "tech": []}], "duration": 4}, {"notes": [{"string": 0, "fret": 1, "tech": []}], "duration": 4, "tuplet": 7}, {"notes": [{"string": 3, "fret": 6, "tech": []}], "duration": 4, "tuplet": 7}, {"notes": [{"string": 0, "fret": 11, "tech": []}], "duration": 4, "tuplet": 7}, {"notes": [{"string": 2, "fret": 6, "tech": []}], "duration": 4, "tuplet": 7}, {"notes": [{"string": 2, "fret": 8, "tech": []}], "duration": 4, "tuplet": 7}, {"notes": [{"string": 2, "fret": 5, "tech": []}], "duration": 4}, {"notes": [], "duration": 4, "tuplet": 7}, {"notes": [{"string": 2, "fret": 9, "tech": []}], "duration": 4}, {"notes": [{"string": 3, "fret": 6, "tech": []}], "duration": 4}, {"notes": [{"string": 0, "fret": 4, "tech": []}], "duration": 4}, {"notes": [{"string": 0, "fret": 8, "tech": []}], "duration": 16}, {"notes": [{"string": 3, "fret": 9, "tech": []}], "duration": 16}, {"notes": [{"string": 3, "fret": 1, "tech": []}], "duration": 16}, {"notes": [{"string": 0, "fret": 10, "tech": []}, {"string": 1, "fret": 5, "tech": []}, {"string": 3, "fret": 6, "tech": []}], "duration": 16}, {"notes": [{"string": 3, "fret": 1, "tech": []}], "duration": 16, "triplet": true, "marks": {"section": {"label": "Ex 2", "newLine": false, "tempo": 121}}}, {"notes": [{"string": 1, "fret": 3, "tech": []}], "duration": 16}, {"notes": [], "duration": 4}, {"notes": [{"string": 0, "fret": 20, "tech": []}], "duration": 8}, {"notes": [{"string": 0, "fret": 20, "tech": [], "tied": true}], "duration": 8, "marks": {"section": {"label": "Chorus", "newLine": false, "tempo": 90}}}, {"notes": [{"string": 0, "fret": 9, "tech": []}], "duration": 8}, {"notes": [{"string": 0, "fret": 3, "tech": []}], "duration": 8}, {"notes": [{"string": 0, "fret": 11, "tech": []}], "duration": 8}, {"notes": [{"string": 0, "fret": 4, "tech": []}], "duration": 8}, {"notes": [{"string": 1, "fret": 0, "tech": []}], "duration": 16}, {"notes": [{"string": 1, "fret": 11, "tech": []}], "duration": 8}, {"notes": [{"string": 3, "fret": 7, "tech": []}], "duration": 8}, {"notes": [{"string": 1, "fret": 9, "tech": []}], "duration": 8}]') as TabEntry[], { timeSignature: [8, 8] }),
    JSON.parse('[{"kind": "note", "actions": [{"at": 22}, {"keys": [{"code": "Digit8"}]}]}, {"kind": "time signature", "actions": [{"at": 32}, {"command": "timeSignature", "args": {"time": "1/4"}}]}, {"kind": "key signature", "actions": [{"at": 21}, {"command": "keySignature", "args": {"keySig": "Cb"}}]}, {"kind": "tuplet", "actions": [{"at": 32}, {"command": "tuplet", "args": {"size": "5"}}, {"keys": [{"code": "Digit3", "shift": true}]}]}, {"kind": "bar repeat", "actions": [{"at": 2, "select": -2}, {"keys": [{"code": "KeyD", "ctrl": true, "shift": true}]}]}]') as EditStep[],
    { sliced: true }],
];

for (const [what, text, steps, options] of cases)
  test(what, async () => {
    const found = await runSteps(core, nodeChecker(core, at, options), text(), steps);
    assert.equal(found && `after step ${found.step + 1}: ${found.difference}`, null);
  });
