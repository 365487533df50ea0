// An edit drawn as an update of the score on screen draws what a full render
// of the same document draws: laid out in node with the page's patched
// library, every line (its bars, place, size and picture) and every bound of
// the update equals a new render of the new score text, for a changed bar, a
// far bar, a moved line break, a time signature change, repeats, endings and
// sections, undo and runs of random keys; and a resize afterwards lays out
// every bar once, as it does after a new render.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { core, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import { LayoutPage } from '../../tests/node/layout-page.ts';
import { loadPatchedAlphaTab, type AlphaTab } from '../../tests/node/patched-alphatab.ts';
import { randomDocument, randomOf, strokes } from '../../tests/node/random-edits.ts';
import { e, n } from '../../tests/node/text-form-documents.ts';
import type { EditorEngine } from '../core/core.ts';
import type { KeyStroke, TabDocument, TabEntry } from '../core/types.ts';

useCore();
let at: AlphaTab;
before(async () => {
  at = await loadPatchedAlphaTab();
});

// The pictures and bounds of a page and of a new render of the same text
// (resized to `resized` when given).
function assertSameAsNew(page: LayoutPage, tex: string, lineBreaks: readonly number[], what: string, resized?: number) {
  const fresh = new LayoutPage(at);
  fresh.render(tex, lineBreaks, false);
  if (resized !== undefined) fresh.resize(resized);
  const mine = page.pictures();
  const theirs = fresh.pictures();
  assert.equal(mine.length, theirs.length, `${what}: the number of blocks`);
  mine.forEach((picture, i) => {
    const { svg, ...place } = picture;
    const { svg: expected, ...expectedPlace } = theirs[i];
    assert.deepEqual(place, expectedPlace, `${what}: block ${i}`);
    assert.equal(svg, expected, `${what}: the picture of block ${i}`);
  });
  assert.deepEqual(page.bounds(), fresh.bounds(), `${what}: bounds`);
}

function barsOf(count: number, shift = 0): TabEntry[] {
  return Array.from({ length: count * 4 }, (_, i) => e(4, [n(i % 4, (i + shift) % 12)]));
}

function docOf(entries: TabEntry[]): TabDocument {
  const doc = core.newDocument();
  doc.tracks[0].entries = entries;
  return doc;
}

// Shows the engine's document, then runs the steps, each an update of the
// page checked against a new render.
function checkSteps(page: LayoutPage, engine: EditorEngine, steps: Array<[string, () => void]>) {
  let view = engine.viewModel();
  page.render(view.tex, view.lineBreaks, false);
  for (const [what, step] of steps) {
    step();
    view = engine.viewModel();
    page.render(view.tex, view.lineBreaks, true);
    assertSameAsNew(page, view.tex, view.lineBreaks, what);
  }
}

const key = (engine: EditorEngine, ...codes: KeyStroke[]) => () => {
  for (const stroke of codes) engine.key(stroke);
};

test('a changed bar, a far bar, the end, a deleted note and undo draw as a new render would', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(40)) });
  const page = new LayoutPage(at);
  checkSteps(page, engine, [
    ['a note at the end', () => ((engine.cursor = engine.entries.length), engine.key({ code: 'Digit5' }))],
    ['bar 20 overwritten', () => ((engine.cursor = 80), engine.key({ code: 'Digit9', shift: true }))],
    ['bar 1 overwritten', () => ((engine.cursor = 4), engine.key({ code: 'Digit7' }))],
    ['bar 0 overwritten', () => ((engine.cursor = 0), engine.key({ code: 'Digit2', ctrl: true }))],
    ['a note inserted in bar 10', () => ((engine.cursor = 41), engine.key({ code: 'KeyI' }), engine.key({ code: 'Digit4' }))],
    ['a note deleted', () => ((engine.cursor = 30), engine.key({ code: 'Delete' }))],
    ['undo', key(engine, { code: 'KeyZ', ctrl: true })],
    ['redo', key(engine, { code: 'KeyY', ctrl: true })],
  ]);
});

test('a bar overwritten far from the end lays out only its own line and keeps the rest', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(60)) });
  const page = new LayoutPage(at);
  const view = engine.viewModel();
  page.render(view.tex, view.lineBreaks, false);
  const lines = page.pictures().length;
  engine.cursor = 41;
  engine.key({ code: 'Digit3', shift: true });
  const next = engine.viewModel();
  const hints = page.render(next.tex, next.lineBreaks, true);
  assert.deepEqual(hints, { firstChangedMasterBar: 8, reuseViewport: true, brindletSameBefore: 9, brindletUnchangedFrom: 12 });
  assert.ok(lines > 8, `a long score: ${lines} blocks`);
  assert.ok(page.newLines <= 3, `at most the changed line and the footer are new: ${page.newLines}`);
  assertSameAsNew(page, next.tex, next.lineBreaks, 'bar 10 changed');
});

test('lines after an edit that changes how many lines its bars take are kept', () => {
  const eighths = Array.from({ length: 60 * 8 }, (_, i) => e(8, [n(i % 4, (i * 5) % 12)]));
  const engine = engineOf({ platform: 'linux', doc: docOf(eighths) });
  const page = new LayoutPage(at);
  const view = engine.viewModel();
  page.render(view.tex, view.lineBreaks, false);
  const lines = page.pictures().length;
  // Bars 5 and 6 as whole notes: their line takes bars 3 and 4 as well, and
  // the next line begins at bar 7, as it did.
  const doc = engine.doc;
  doc.tracks[0].entries.splice(32, 16, e(1, [n(0, 3)]), e(1, [n(0, 5)]));
  engine.load(doc);
  const next = engine.viewModel();
  page.render(next.tex, next.lineBreaks, true);
  assert.equal(page.pictures().length, lines - 1, 'one line fewer');
  assert.ok(page.newLines <= 3, `the changed lines (and the footer) laid out again: ${page.newLines} new blocks`);
  assertSameAsNew(page, next.tex, next.lineBreaks, 'two bars of whole notes');
});

test('the layout holds the blocks of the score on screen only, and none of their pictures, after many updates', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(40)) });
  const page = new LayoutPage(at);
  const view = engine.viewModel();
  page.render(view.tex, view.lineBreaks, false);
  for (let i = 0; i < 30; i++) {
    engine.cursor = (i * 37) % engine.entryCount;
    engine.key({ code: `Digit${i % 10}` });
    const next = engine.viewModel();
    page.render(next.tex, next.lineBreaks, true);
  }
  const layout = (page.renderer as unknown as { layout: unknown }).layout as { _lazyPartials: Map<string, { args: { renderResult?: unknown } }> };
  assert.deepEqual([...layout._lazyPartials.keys()].sort(), page.blockIds().sort());
  // Every block drawn, none of the pictures kept by the layout.
  assert.ok(page.pictures().every((picture) => picture.svg.startsWith('<svg')));
  assert.deepEqual([...layout._lazyPartials.values()].filter((partial) => partial.args.renderResult !== undefined), []);
});

test('a note that makes its line taller moves the lines after it, kept as they were', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(60)) });
  const page = new LayoutPage(at);
  const view = engine.viewModel();
  page.render(view.tex, view.lineBreaks, false);
  const heights = () => page.renderer.boundsLookup!.staffSystems.map((s) => s.realBounds.h);
  const before = heights();
  // Palm mute draws its band over the tab staff, in its line alone.
  const doc = engine.doc;
  for (const entry of doc.tracks[0].entries.slice(40, 44)) for (const note of entry.notes) note.tech = ['palmMute'];
  engine.load(doc);
  const next = engine.viewModel();
  page.render(next.tex, next.lineBreaks, true);
  const after = heights();
  assert.ok(after.some((h, i) => h !== before[i]), `a line grew: ${before.slice(0, 6)} → ${after.slice(0, 6)}`);
  assert.ok(page.newLines <= 4, `the changed line (and the footer) laid out again: ${page.newLines} new blocks`);
  assertSameAsNew(page, next.tex, next.lineBreaks, 'a line grew');
});

test('line breaks, time signatures, repeats, endings and sections changed in the middle draw as a new render would', () => {
  const entries = barsOf(30);
  const engine = engineOf({ platform: 'linux', doc: docOf(entries) });
  const page = new LayoutPage(at);
  const mark = (entry: number, marks: TabEntry['marks']) => () => {
    const doc = engine.doc;
    doc.tracks[0].entries[entry].marks = { ...doc.tracks[0].entries[entry].marks, ...marks };
    engine.load(doc);
  };
  checkSteps(page, engine, [
    ['a section on a new line at bar 12', mark(48, { section: { label: 'Verse', newLine: true } })],
    ['the section moved to bar 13', () => {
      const doc = engine.doc;
      delete doc.tracks[0].entries[48].marks;
      doc.tracks[0].entries[52].marks = { section: { label: 'Verse', newLine: true } };
      engine.load(doc);
    }],
    ['a repeat from bar 5 to bar 7 with two endings', () => {
      const doc = engine.doc;
      doc.tracks[0].entries[20].marks = { repeatStart: true };
      doc.tracks[0].entries[28].marks = { repeatEnd: 2, ending: 'first' };
      doc.tracks[0].entries[32].marks = { ending: 'last' };
      engine.load(doc);
    }],
    ['3/4 from bar 18', mark(72, { change: { timeSignature: [3, 4] } })],
    ['a bar repeat in bar 25', () => {
      const doc = engine.doc;
      doc.tracks[0].entries.splice(96, 4, e(1, [], { barRepeat: 1 }));
      engine.load(doc);
    }],
  ]);
});

test('a resize after updates lays every bar out once, as the resize of a new render does', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(30)) });
  const page = new LayoutPage(at);
  checkSteps(page, engine, [
    ['bar 8 overwritten', () => ((engine.cursor = 33), engine.key({ code: 'Digit6' }))],
    ['a note at the end', () => ((engine.cursor = engine.entries.length), engine.key({ code: 'Digit1' }))],
  ]);
  const view = engine.viewModel();
  for (const width of [700, 1300]) {
    page.resize(width);
    assertSameAsNew(page, view.tex, view.lineBreaks, `resized to ${width} px`, width);
  }
});

test('runs of random keys over random documents draw as new renders would', () => {
  for (let seed = 1; seed <= 12; seed++) {
    const below = randomOf(seed);
    const engine = engineOf({ platform: 'linux' });
    engine.load(randomDocument(core, below));
    const page = new LayoutPage(at);
    const steps: Array<[string, () => void]> = [];
    const trail: string[] = [];
    for (let i = 0; i < 20; i++) {
      const stroke = strokes[below(strokes.length)];
      steps.push([`seed ${seed}: ${trail.concat(JSON.stringify(stroke)).join(' ')}`, () => {
        trail.push(JSON.stringify(stroke));
        if (engine.claims(stroke)) engine.key(stroke);
      }]);
    }
    checkSteps(page, engine, steps);
  }
});

test('a new tempo is an update of the first bar, another new header a new render', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(40)) });
  const page = new LayoutPage(at);
  const view = engine.viewModel();
  page.render(view.tex, view.lineBreaks, false);
  const first = page.shown!.score;
  const faster = view.tex.replace('\\tempo 120', '\\tempo 90');
  assert.notEqual(faster, view.tex);
  const hints = page.render(faster, view.lineBreaks, true);
  assert.equal(page.shown!.score, first, 'the score on screen is kept');
  assert.equal(hints?.firstChangedMasterBar, 0);
  assert.ok(page.newLines < 3, `${page.newLines} lines laid out again`);
  assert.equal(page.shown!.score.tempo, 90);
  assertSameAsNew(page, faster, view.lineBreaks, 'the new tempo');
  const retuned = faster.replace(/\\tuning\([^)]*\)/, '\\tuning(g2 d2 a1 d1)');
  assert.notEqual(retuned, faster);
  assert.equal(page.render(retuned, view.lineBreaks, true), undefined);
  assert.notEqual(page.shown!.score, first);
});

test('bars inserted or deleted keep the later lines that hold the same bars, moved and numbered on; a line whose numbers change size is laid out again', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(140)) });
  const page = new LayoutPage(at);
  checkSteps(page, engine, [['shown', () => {}]]);
  const lines = page.pictures().length;
  // Every line holds four bars: four bars in or out keep the lines after them.
  const fourBars = (from: number) => () => {
    engine.key({ code: 'Escape' });
    engine.cursor = from;
    for (let i = 0; i < 4; i++) engine.key({ code: 'ArrowRight', ctrl: true, shift: true });
  };
  const cases: Array<[string, () => void, number]> = [
    ['four bars duplicated in bar 40', () => (fourBars(160)(), engine.key({ code: 'KeyD', ctrl: true })), 6],
    ['four bars deleted in bar 40', () => (fourBars(160)(), engine.key({ code: 'Backspace' })), 6],
    // Bars 96 to 103 are numbered 93 to 100 now: the lines whose numbers
    // cross from two digits to three are laid out again, the rest kept.
    ['four bars deleted in bar 60', () => (fourBars(240)(), engine.key({ code: 'Backspace' })), 8],
    ['undo', () => engine.key({ code: 'KeyZ', ctrl: true }), 8],
    ['one bar duplicated (every later line changes)', () => (engine.key({ code: 'Escape' }), engine.key({ code: 'ArrowRight', ctrl: true, shift: true }), engine.key({ code: 'KeyD', ctrl: true })), lines],
  ];
  for (const [what, step, most] of cases) {
    step();
    const view = engine.viewModel();
    page.render(view.tex, view.lineBreaks, true);
    assert.ok(page.newLines <= most, `${what}: ${page.newLines} of ${lines} blocks laid out again`);
    assertSameAsNew(page, view.tex, view.lineBreaks, what);
  }
});

test('a layout that goes on lays out the lines in view and the caret line at once, the rest a line a task, and ends as a new render does', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(120)) });
  const page = new LayoutPage(at);
  page.sliced(500, 30);
  const view = engine.viewModel();
  page.render(view.tex, view.lineBreaks, false);
  assert.equal(page.pending, true);
  const first = page.blockIds().length;
  const barsLaidOut = () => {
    const renderer = page.renderer as unknown as { layout: { _systems: { lastBarIndex: number; y: number }[] } };
    return renderer.layout._systems;
  };
  const laid = barsLaidOut();
  assert.ok(laid[laid.length - 1].lastBarIndex >= 30 && laid[laid.length - 2].lastBarIndex < 30 + 8, 'past the caret bar, not much more');
  assert.ok(laid[laid.length - 1].y >= 0 && first < 40, `${first} blocks at once`);
  page.runTasks(1);
  assert.equal(page.blockIds().length, first + 1, 'one line a task');
  page.runTasks();
  assert.equal(page.pending, false);
  assertSameAsNew(page, view.tex, view.lineBreaks, 'the whole layout');
});

test('keys typed while a layout goes on end it where it stands, and every drawing ends as a new render draws it', () => {
  const edits: Array<[string, (engine: EditorEngine) => void]> = [
    ['a note inserted in bar 3', (x) => ((x.cursor = 9), x.key({ code: 'KeyI', ctrl: true }), x.key({ code: 'Digit4' }), x.key({ code: 'KeyI', ctrl: true }))],
    ['a note far below what was laid out', (x) => ((x.cursor = 400), x.key({ code: 'Digit7' }))],
    ['a note near the top', (x) => ((x.cursor = 2), x.key({ code: 'Digit9', shift: true }))],
    ['a bar deleted', (x) => ((x.cursor = 40), x.key({ code: 'ArrowRight', ctrl: true, shift: true }), x.key({ code: 'Backspace' }))],
    ['a note of another length in bar 5', (x) => ((x.cursor = 17), x.key({ code: 'Tab' }), x.key({ code: 'Digit2' }))],
    ['undo', (x) => x.key({ code: 'KeyZ', ctrl: true })],
    ['redo', (x) => x.key({ code: 'KeyZ', ctrl: true, shift: true })],
  ];
  // How many tasks of the layout run between two edits: none, a few, all.
  for (const between of [0, 1, 3, Infinity]) {
    const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(120)) });
    const page = new LayoutPage(at);
    page.sliced(300, 4);
    let view = engine.viewModel();
    page.render(view.tex, view.lineBreaks, false);
    for (const [, edit] of edits) {
      page.runTasks(between);
      edit(engine);
      view = engine.viewModel();
      page.show(view);
    }
    page.runTasks();
    assertSameAsNew(page, view.tex, view.lineBreaks, `${between} tasks between the edits`);
    page.resize(1130);
    page.runTasks(2);
    engine.cursor = 100;
    engine.key({ code: 'Digit5' });
    view = engine.viewModel();
    page.show(view);
    page.runTasks();
    assertSameAsNew(page, view.tex, view.lineBreaks, `${between} tasks between: after a resize`, 1130);
  }
});

test('a line after a change that cannot be kept as it is (its numbers change size) is laid out again with the slurs it starts', () => {
  // Lines of four bars. A legato from the last note of bar 15 to the first
  // of bar 16 runs over a line break; with bars 4 to 7 deleted, the line of
  // bars 12 to 15 (numbered 13 to 16) would begin at bar 8, numbered 9 to 12:
  // it is laid out again, and its slur with it.
  const entries = barsOf(40).map((entry, i) => (i === 63 || i === 64 ? e(4, [n(entry.notes[0].string, entry.notes[0].fret, ['legato'])]) : entry));
  const engine = engineOf({ platform: 'linux', doc: docOf(entries) });
  const page = new LayoutPage(at);
  checkSteps(page, engine, [
    [
      'bars 4 to 7 deleted',
      () => {
        engine.cursor = 16;
        for (let i = 0; i < 4; i++) engine.key({ code: 'ArrowRight', ctrl: true, shift: true });
        engine.key({ code: 'Backspace' });
      },
    ],
    ['undo', key(engine, { code: 'KeyZ', ctrl: true })],
  ]);
});

test('a change that reaches far is taken a piece at a time: the first piece holds the bars in view, the rest come in later tasks, and the whole draws as a new render does', () => {
  const cases: Array<[string, (engine: EditorEngine) => void]> = [
    ['a note inserted in bar 3', (x) => ((x.cursor = 9), x.key({ code: 'KeyI', ctrl: true }), x.key({ code: 'Digit4' }), x.key({ code: 'KeyI', ctrl: true }))],
    ['a note deleted in bar 3', (x) => ((x.cursor = 10), x.key({ code: 'Backspace' }))],
    ['a time signature at bar 1', (x) => ((x.cursor = 0), x.runCommand('timeSignature', { time: '3/4' }))],
    ['a key signature at bar 1', (x) => ((x.cursor = 0), x.runCommand('keySignature', { keySig: 'A' }))],
  ];
  for (const [what, edit] of cases) {
    const engine = engineOf({ platform: 'linux', doc: docOf(barsOf(300)) });
    const page = new LayoutPage(at);
    page.sliced(400, 6);
    let view = engine.viewModel();
    page.render(view.tex, view.lineBreaks, false);
    page.runTasks();
    assert.equal(page.pending, false, `${what}: the new score is whole`);
    edit(engine);
    view = engine.viewModel();
    page.show(view);
    const pendingFrom = page.shown?.pendingFrom;
    assert.ok(pendingFrom !== undefined && pendingFrom < 80, `${what}: a first piece of the bars in view (${pendingFrom})`);
    // A key between two pieces: the newest score takes the rest with it.
    page.runTasks(2);
    engine.cursor = 40;
    engine.key({ code: 'Digit7' });
    view = engine.viewModel();
    page.show(view);
    page.runTasks();
    assert.equal(page.pending, false, `${what}: every piece taken`);
    assertSameAsNew(page, view.tex, view.lineBreaks, what);
  }
});
