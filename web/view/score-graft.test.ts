// A score on screen made into the next score in place must be that score:
// over random documents edited key by key anywhere in them, the score
// updated from stretches of the new score text and a fresh import of the
// whole text agree in every member of every bar, voice, beat and note (links
// compared by where they point, and pointing into the score itself), and
// they give the same MIDI events.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as alphaTab from '@coderline/alphatab';

import { core, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import { randomDocument, randomOf, strokes } from '../../tests/node/random-edits.ts';
import { e, n } from '../../tests/node/text-form-documents.ts';
import type { ScoreViewModel, TabEntry, Technique } from '../core/types.ts';
import { graftChangedBars } from './score-graft.ts';
import { prepareRender } from './score-update.ts';

useCore();

type Score = alphaTab.model.Score;
const { model } = alphaTab;

function importScore(view: ScoreViewModel): Score {
  const importer = new alphaTab.importer.AlphaTexImporter();
  importer.logErrors = false;
  importer.initFromString(view.tex, new alphaTab.Settings());
  const score = importer.readScore();
  for (const bar of view.lineBreaks) score.tracks[0].addLineBreaks(bar);
  return score;
}

// Where a part of a score stands, the same text for the same place in two scores.
function place(x: unknown): string | null {
  if (x instanceof model.Score) return 'score';
  if (x instanceof model.Track) return `t${x.index}`;
  if (x instanceof model.Staff) return `t${x.track.index}s${x.index}`;
  if (x instanceof model.MasterBar) return `mb${x.index}`;
  if (x instanceof model.Bar) return `${place(x.staff)}b${x.index}`;
  if (x instanceof model.Voice) return `${place(x.bar)}v${x.index}`;
  if (x instanceof model.Beat) return `${place(x.voice)}e${x.index}`;
  if (x instanceof model.Note) return `${place(x.beat)}n${x.index}`;
  return null;
}

// Whether a part is the one that stands at its place in `score` (and not a
// twin from another score).
function inScore(score: Score, x: unknown): boolean {
  if (x instanceof model.Score) return x === score;
  if (x instanceof model.Track) return score.tracks[x.index] === x;
  if (x instanceof model.Staff) return inScore(score, x.track) && x.track.staves[x.index] === x;
  if (x instanceof model.MasterBar) return score.masterBars[x.index] === x;
  if (x instanceof model.Bar) return inScore(score, x.staff) && x.staff.bars[x.index] === x;
  if (x instanceof model.Voice) return inScore(score, x.bar) && x.bar.voices[x.index] === x;
  if (x instanceof model.Beat) return inScore(score, x.voice) && x.voice.beats[x.index] === x;
  if (x instanceof model.Note) return inScore(score, x.beat) && x.beat.notes[x.index] === x;
  return true;
}

let grafted: Score;

// Compares two values member by member; parts of the score by place (the
// grafted side's must be its own), other records by their members, ids aside.
function same(a: unknown, b: unknown, where: string, seen = new Set<unknown>()): void {
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') {
    if (!(Number.isNaN(a) && Number.isNaN(b))) assert.equal(a, b, where);
    return;
  }
  const at = place(a);
  if (at !== null) {
    assert.equal(at, place(b), where);
    assert.ok(inScore(grafted, a), `${where}: ${at} is a part of the grafted score`);
    return;
  }
  if (seen.has(a)) return;
  seen.add(a);
  if (a instanceof Map && b instanceof Map) {
    assert.equal(a.size, b.size, `${where} size`);
    for (const [key, value] of a) same(value, b.get(key), `${where}[${String(key)}]`, seen);
    return;
  }
  if (a instanceof Set && b instanceof Set) {
    assert.deepEqual([...a].map((x) => place(x) ?? x), [...b].map((x) => place(x) ?? x), where);
    return;
  }
  assert.equal(a.constructor, b.constructor, `${where}: kind`);
  const keys = Object.keys(a).filter((k) => k !== 'id' && typeof (a as Record<string, unknown>)[k] !== 'function');
  assert.deepEqual(keys, Object.keys(b).filter((k) => k !== 'id' && typeof (b as Record<string, unknown>)[k] !== 'function'), `${where}: members`);
  for (const key of keys) same((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key], `${where}.${key}`, seen);
}

// Every member of every part of the score, walked part by part.
function sameScore(score: Score, fresh: Score, what: string): void {
  grafted = score;
  const shallow = (a: object, b: object, where: string) => {
    for (const key of Object.keys(a)) {
      if (key === 'id') continue;
      const x = (a as Record<string, unknown>)[key];
      const y = (b as Record<string, unknown>)[key];
      if (Array.isArray(x) && x.every((e) => place(e) !== null)) {
        assert.deepEqual(x.map(place), (y as unknown[]).map(place), `${where}.${key}`);
        assert.ok(x.every((e) => inScore(grafted, e)), `${where}.${key}: parts of the grafted score`);
      } else if (!Array.isArray(x) || !x.some((e) => place(e) !== null)) {
        same(x, y, `${where}.${key}`);
      }
    }
  };
  assert.equal(grafted.masterBars.length, fresh.masterBars.length, `${what}: master bars`);
  grafted.masterBars.forEach((mb, i) => shallow(mb, fresh.masterBars[i], `${what}: mb${i}`));
  const bars = grafted.tracks[0].staves[0].bars;
  const freshBars = fresh.tracks[0].staves[0].bars;
  assert.equal(bars.length, freshBars.length, `${what}: bars`);
  bars.forEach((bar, i) => {
    assert.equal(bar.staff, grafted.tracks[0].staves[0], `${what}: bar ${i} belongs to the score`);
    shallow(bar, freshBars[i], `${what}: bar ${i}`);
    bar.voices.forEach((voice, v) => {
      shallow(voice, freshBars[i].voices[v], `${what}: bar ${i} voice ${v}`);
      voice.beats.forEach((beat, e) => {
        const freshBeat = freshBars[i].voices[v].beats[e];
        shallow(beat, freshBeat, `${what}: bar ${i} beat ${e}`);
        beat.notes.forEach((note, n) => shallow(note, freshBeat.notes[n], `${what}: bar ${i} beat ${e} note ${n}`));
      });
    });
  });
  for (const key of ['tracks', 'masterBars']) assert.ok(key in grafted);
  assert.equal(grafted.tracks[0].lineBreaks?.size ?? 0, fresh.tracks[0].lineBreaks?.size ?? 0, `${what}: line breaks`);
}

function midiEvents(score: Score): string[] {
  const midi = new alphaTab.midi.MidiFile();
  const generator = new alphaTab.midi.MidiFileGenerator(score, new alphaTab.Settings(), new alphaTab.midi.AlphaSynthMidiFileHandler(midi));
  generator.generate();
  return midi.tracks.flatMap((track, t) =>
    track.events.map((event) => `${t}:${event.tick}:${event.constructor.name}:${JSON.stringify(Object.values(event))}`),
  );
}

// A document of some fifty bars: three random ones one after another.
function longDocument(below: (n: number) => number) {
  const doc = randomDocument(core, below);
  for (let i = 0; i < 2; i++) doc.tracks[0].entries.push(...randomDocument(core, below).tracks[0].entries);
  return doc;
}

test('a score updated in place is the imported score, member for member, edit after edit anywhere', () => {
  const settings = new alphaTab.Settings();
  let updates = 0;
  let stretches = 0;
  const lengths: number[] = [];
  const read = alphaTab.importer.AlphaTexImporter.prototype.initFromString;
  alphaTab.importer.AlphaTexImporter.prototype.initFromString = function (tex, s) {
    lengths.push(tex.length);
    return read.call(this, tex, s);
  };
  try {
    for (let seed = 1; seed <= 16; seed++) {
      const below = randomOf(seed);
      const engine = engineOf({ platform: 'linux' });
      engine.load(longDocument(below));
      let view = engine.viewModel();
      let shown = prepareRender(alphaTab, settings, null, view.tex, view.lineBreaks).shown;
      let revision = engine.revision;
      const trail: string[] = [];
      for (let i = 0; i < 30; i++) {
        if (below(3) === 0) {
          engine.cursor = below(engine.entryCount + 1);
          trail.push(`@${engine.cursor}`);
        }
        const stroke = strokes[below(strokes.length)];
        trail.push(JSON.stringify(stroke));
        if (engine.claims(stroke)) engine.key(stroke);
        if (engine.revision === revision) continue;
        revision = engine.revision;
        view = engine.viewModel();
        const what = `seed ${seed} after ${trail.join(' ')}`;
        lengths.length = 0;
        const prepared = prepareRender(alphaTab, settings, shown, view.tex, view.lineBreaks);
        if (prepared.hints) updates++;
        if (lengths.some((length) => length < view.tex.length)) stretches++;
        shown = prepared.shown;
        const expected = importScore(view);
        sameScore(shown.score, expected, what);
        assert.deepEqual(midiEvents(shown.score), midiEvents(expected), `${what}: MIDI`);
      }
    }
  } finally {
    alphaTab.importer.AlphaTexImporter.prototype.initFromString = read;
  }
  assert.ok(updates > 150, `${updates} updates`);
  assert.ok(stretches > 100, `${stretches} updates read a stretch of the text`);
});

test('runs over many bars (ties, legato, let ring, palm mute) edited in their middle update as a fresh import', () => {
  const settings = new alphaTab.Settings();
  const run = (tech: Technique[], tied = false): TabEntry[] =>
    Array.from({ length: 48 }, (_, i) => ({ notes: [{ string: 1, fret: tied ? 5 : 3 + (i % 5), tech, ...(tied && i > 0 ? { tied: true } : {}) }], duration: 4 }));
  const plain = (count: number): TabEntry[] => Array.from({ length: count }, (_, i) => ({ notes: [{ string: 0, fret: i % 7, tech: [] }], duration: 4 }));
  const cases: Array<[string, TabEntry[]]> = [
    ['a note tied through twelve bars', [...plain(40), ...run([], true), ...plain(40)]],
    ['a legato run of twelve bars', [...plain(40), ...run(['legato']), ...plain(40)]],
    ['let ring for twelve bars', [...plain(40), ...run(['letRing']), ...plain(40)]],
    ['palm mute for twelve bars', [...plain(40), ...run(['palmMute']), ...plain(40)]],
  ];
  for (const [what, entries] of cases) {
    for (const at of [44, 64, 84]) {
      const engine = engineOf({ platform: 'linux' });
      const doc = core.newDocument();
      doc.tracks[0].entries = entries;
      engine.load(doc);
      const before = engine.viewModel();
      const shown = prepareRender(alphaTab, settings, null, before.tex, before.lineBreaks).shown;
      engine.cursor = at;
      engine.key({ code: 'Digit9' });
      const after = engine.viewModel();
      const prepared = prepareRender(alphaTab, settings, shown, after.tex, after.lineBreaks);
      assert.ok(prepared.hints, `${what}, entry ${at}: an update`);
      const expected = importScore(after);
      sameScore(prepared.shown.score, expected, `${what}, a note at entry ${at}`);
      assert.deepEqual(midiEvents(prepared.shown.score), midiEvents(expected), `${what}, entry ${at}: MIDI`);
    }
  }
});

test('a score of other tracks or staves is not grafted, and is left as it was', () => {
  const engine = engineOf({ platform: 'linux' });
  engine.key({ code: 'Digit3' });
  const view = engine.viewModel();
  const rendered = importScore(view);
  const two = importScore({ ...view, tex: view.tex.replace('\\staff{score tabs}', '\\staff{score tabs}\n\\staff{tabs}') });
  const bars = rendered.tracks[0].staves[0].bars.slice();
  assert.equal(graftChangedBars(model, rendered, two, { from: 0, count: 1 }, { first: 0, last: 0, oldLast: 0 }), null);
  assert.deepEqual(rendered.tracks[0].staves[0].bars, bars);
});

test('a part an edit replaced leads to no part of an older score: who holds one holds only it', () => {
  const settings = new alphaTab.Settings();
  const doc = core.newDocument();
  doc.tracks[0].entries = Array.from({ length: 40 * 8 }, (_, i) => e(8, [n(i % 4, (i * 5) % 12)]));
  const engine = engineOf({ platform: 'linux', doc });
  engine.duration = 8;
  let view = engine.viewModel();
  let shown = prepareRender(alphaTab, settings, null, view.tex, view.lineBreaks).shown;
  // What the library's last full layout may hold on to: the first bar it had.
  const held = shown.score.tracks[0].staves[0].bars[0];
  const heldMaster = shown.score.masterBars[0];
  let updates = 0;
  for (let i = 0; i < 24; i++) {
    engine.cursor = (i * 5) % 40;
    engine.key({ code: `Digit${i % 10}` });
    view = engine.viewModel();
    const prepared = prepareRender(alphaTab, settings, shown, view.tex, view.lineBreaks);
    if (prepared.hints) updates++;
    shown = prepared.shown;
  }
  assert.ok(updates > 15, `${updates} updates`);
  const score = shown.score;
  assert.ok(!inScore(score, held), 'the first bar was replaced');
  const own = new Set<unknown>([held, heldMaster, ...held.voices, ...held.voices.flatMap((v) => v.beats), ...held.voices.flatMap((v) => v.beats.flatMap((b) => b.notes))]);
  const isPart = (x: unknown) => [model.MasterBar, model.Bar, model.Voice, model.Beat, model.Note].some((kind) => x instanceof kind);
  const older: string[] = [];
  const seen = new Set<unknown>();
  const next: unknown[] = [held, heldMaster];
  while (next.length > 0) {
    const x = next.pop();
    if (x === null || typeof x !== 'object' || seen.has(x)) continue;
    seen.add(x);
    if (isPart(x) && !own.has(x) && !inScore(score, x)) older.push(place(x) ?? '?');
    // Parts lead on through their own members; the score's own parts are
    // not followed (they hold what the score holds).
    if (isPart(x) && !own.has(x)) continue;
    const values = x instanceof Map ? [...x.values()] : Array.isArray(x) ? x : Object.values(x);
    next.push(...values.filter((v) => isPart(v) || Array.isArray(v) || v instanceof Map));
  }
  assert.deepEqual(older, []);
});
