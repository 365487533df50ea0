// A long score is shown a window of bars at a time: which window, how it
// follows the caret, and that the window's score text reads as those bars of
// the whole score text (time and key signatures, clef and tempo in force
// written out at its start), with references counted from its first bar.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as alphaTab from '@coderline/alphatab';

import { core, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import type { TabEntry } from '../core/types.ts';
import { scoreTextParts } from './score-diff.ts';
import { chooseWindow, createScoreWindow, windowBars, windowModel } from './score-window.ts';

useCore();

test('the window: none for a score laid out whole, around the caret for a longer one, moving only near its edges', () => {
  const total = 5000;
  const cases: Array<[string, number, number, Parameters<typeof chooseWindow>[2], ReturnType<typeof chooseWindow>]> = [
    ['a score of the window\'s size', windowBars, 10, null, null],
    ['the caret in the middle', total, 2500, null, { first: 2500 - windowBars / 2, count: windowBars, toEnd: false }],
    ['the caret near the start', total, 30, null, { first: 0, count: windowBars, toEnd: false }],
    ['the caret near the end: to the end, from half a window before it', total, 4990, null, { first: 4990 - windowBars / 2, count: total - 4990 + windowBars / 2, toEnd: true }],
    ['a window that just reaches the end', total, total - windowBars / 2, null, { first: total - windowBars, count: windowBars, toEnd: true }],
    ['a move inside the window', total, 2700, { first: 1900, count: windowBars, toEnd: false }, { first: 1900, count: windowBars, toEnd: false }],
    ['near its upper edge', total, 1900 + windowBars - 50, { first: 1900, count: windowBars, toEnd: false }, { first: 1900 + windowBars - 50 - windowBars / 2, count: windowBars, toEnd: false }],
    ['near its lower edge', total, 1950, { first: 1900, count: windowBars, toEnd: false }, { first: 1950 - windowBars / 2, count: windowBars, toEnd: false }],
    ['at the start, the lower edge is no edge', total, 0, { first: 0, count: windowBars, toEnd: false }, { first: 0, count: windowBars, toEnd: false }],
    ['a window to the end grows with the score', total + 40, total + 39, { first: total - windowBars, count: windowBars, toEnd: true }, { first: total - windowBars, count: windowBars + 40, toEnd: true }],
    ['until it is too long', total + 300, total + 299, { first: total - windowBars, count: windowBars, toEnd: true }, { first: total + 299 - windowBars / 2, count: windowBars / 2 + 1, toEnd: true }],
    ['a score a little longer than a window, seen at its end', windowBars + 1, windowBars, null, { first: windowBars / 2, count: windowBars / 2 + 1, toEnd: true }],
  ];
  for (const [what, bars, caret, current, expected] of cases) assert.deepEqual(chooseWindow(bars, caret, current), expected, what);
});

function importTex(tex: string) {
  const importer = new alphaTab.importer.AlphaTexImporter();
  importer.initFromString(tex, new alphaTab.Settings());
  return importer.readScore();
}

// What a bar holds, as the library read it.
function barFacts(score: alphaTab.model.Score, bar: number) {
  const mb = score.masterBars[bar];
  const staffBar = score.tracks[0].staves[0].bars[bar];
  return {
    time: [mb.timeSignatureNumerator, mb.timeSignatureDenominator],
    key: mb.keySignature,
    clef: staffBar.clef,
    tempo: mb.tempoAutomations.map((a) => a.value),
    repeat: [mb.isRepeatStart, mb.repeatCount, mb.alternateEndings],
    beats: staffBar.voices[0].beats.map((b) => [b.duration, b.dots, b.notes.map((n) => [n.string, n.fret, n.isTieDestination])]),
  };
}

test('a window of a long score reads as those bars of the whole, with its references counted from its first bar', () => {
  const entries: TabEntry[] = Array.from({ length: 4 * (windowBars + 300) }, (_, i) => ({ notes: [{ string: i % 4, fret: i % 11, tech: [], ...(i % 7 === 0 ? { lf: 2 } : {}) }], duration: 4 }));
  entries[400] = { ...entries[400], marks: { change: { timeSignature: [3, 4], keySignature: 2, tempo: 150 } } };
  entries[4 * windowBars] = { ...entries[4 * windowBars], marks: { section: { label: 'B', newLine: true } } };
  const doc = core.newDocument();
  doc.tracks[0].entries = entries;
  const engine = engineOf({ platform: 'linux', doc });
  const model = engine.viewModel();
  const parts = scoreTextParts(model.tex);
  const total = parts.bars.length;
  const window = chooseWindow(total, total - 1, null)!;
  assert.ok(window.toEnd && window.first > 200, JSON.stringify(window));
  const shown = windowModel(model, parts, window);
  const whole = importTex(model.tex);
  const part = importTex(shown.tex);
  assert.equal(part.masterBars.length, window.count);
  // The window's first bar holds its score's tempo, as every score's does.
  assert.deepEqual({ ...barFacts(part, 0), tempo: [] }, barFacts(whole, window.first), 'the first bar');
  for (let bar = 1; bar < window.count; bar += 7) assert.deepEqual(barFacts(part, bar), barFacts(whole, window.first + bar), `bar ${window.first + bar}`);
  assert.equal(part.tempo, 150, 'the window starts at the tempo in force');
  assert.equal(whole.tempo, 120);

  const inside = model.beats.findIndex((b) => b.bar === window.first + 5);
  assert.deepEqual(shown.beats[inside], { bar: 5, beat: model.beats[inside].beat });
  assert.deepEqual(shown.beats[0], { bar: -1, beat: null }, 'an entry before the window has no bar in it');
  assert.ok(shown.fingers.every((f) => f.ref.bar >= 0 && f.ref.bar < window.count));
  assert.equal(shown.fingers.length, model.fingers.filter((f) => f.ref.bar >= window.first).length);
  assert.deepEqual(shown.lineBreaks, model.lineBreaks.filter((b) => b > window.first).map((b) => b - window.first));
  assert.ok(shown.lineBreaks.length > 0, 'the section\'s line break is in the window');
});

test('the bars a window shows, which print and play: none for a score shown whole', () => {
  const doc = core.newDocument();
  doc.tracks[0].entries = Array.from({ length: 4 * (windowBars + 500) }, () => ({ notes: [{ string: 0, fret: 3, tech: [] }], duration: 4 }));
  const model = engineOf({ platform: 'linux', doc }).viewModel();
  const scoreWindow = createScoreWindow();
  scoreWindow.view(model, 0);
  assert.deepEqual(scoreWindow.bars, { first: 0, count: windowBars, total: windowBars + 500 });
  scoreWindow.view(model, model.beats.length);
  // The caret after the last entry is in the last bar.
  const last = windowBars + 500 - 1;
  assert.deepEqual(scoreWindow.bars, { first: last - windowBars / 2, count: windowBars / 2 + 1, total: windowBars + 500 }, 'at the end');
  const short = core.newDocument();
  short.tracks[0].entries = doc.tracks[0].entries.slice(0, 40);
  scoreWindow.view(engineOf({ platform: 'linux', doc: short }).viewModel(), 0);
  assert.equal(scoreWindow.bars, null);
});
