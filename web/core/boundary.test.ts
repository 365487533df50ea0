// The core boundary's bulk forms and file texts: the view model that crosses
// as flat arrays is the one the JSON form gives, the engine's revision tells
// a changed document from an unchanged one, and open and save hand file texts
// to the engine and back.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { core, docOf, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import { randomDocument, randomOf, strokes } from '../../tests/node/random-edits.ts';
import type { SavedAudio } from './types.ts';

useCore();

test('the view model in bulk form is the JSON form, value for value and member for member', () => {
  for (let seed = 1; seed <= 40; seed++) {
    const below = randomOf(seed);
    const doc = randomDocument(core, below);
    const engine = engineOf({ platform: 'linux' });
    engine.load(doc);
    const check = (what: string) => {
      const reference = core.buildViewModel(engine.doc);
      const model = engine.viewModel();
      assert.deepStrictEqual(model, reference, `seed ${seed}: ${what}`);
      assert.equal(JSON.stringify(model), JSON.stringify(reference), `seed ${seed}: ${what}`);
    };
    check('loaded');
    // Each key's model is built with the one before it, whose equal beat
    // references and finger marks it takes over.
    const trail: string[] = [];
    for (let i = 0; i < 30; i++) {
      const stroke = strokes[below(strokes.length)];
      trail.push(JSON.stringify(stroke));
      if (engine.claims(stroke)) engine.key(stroke);
      check(trail.join(' '));
    }
  }
});

test('the view model is built again only when the document changed', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf([3, 5, 7]) });
  const first = engine.viewModel();
  const revision = engine.revision;
  for (const stroke of [{ code: 'ArrowRight' }, { code: 'ArrowRight', shift: true }, { code: 'KeyM' }, { code: 'Tab' }]) {
    engine.key(stroke);
    assert.equal(engine.revision, revision, JSON.stringify(stroke));
    assert.equal(engine.viewModel(), first, JSON.stringify(stroke));
  }
  const changes: Array<[string, () => unknown]> = [
    ['a fret key', () => engine.key({ code: 'Digit9' })],
    ['undo', () => engine.undo()],
    ['redo', () => engine.redo()],
    ['a palette command', () => engine.runCommand('tempo', { bpm: '90' })],
    ['load', () => engine.load(docOf([1]))],
    ['open', () => engine.openFile(core.serializeDocument(docOf([2, 2])))],
  ];
  let before = engine.viewModel();
  for (const [what, change] of changes) {
    const revision = engine.revision;
    change();
    assert.notEqual(engine.revision, revision, what);
    const model = engine.viewModel();
    assert.notEqual(model, before, what);
    assert.deepStrictEqual(model, core.buildViewModel(engine.doc), what);
    before = model;
  }
  assert.deepEqual(engine.runCommand('tempo', { bpm: '9' }), ['Tempo must be a whole number from 20 to 400']);
  assert.equal(engine.viewModel(), before, 'a refusal changes no document');
});

test('open and save hand the file text to the engine and back', () => {
  const doc = docOf([3, 5]);
  doc.tracks[0].name = 'Bäss "1" ✓';
  doc.tracks[0].entries[1].marks = { section: { label: 'Ünïcode – ok', newLine: false } };
  const link: SavedAudio = { path: '/home/me/Täkë 1.mp3', loopStart: 1.25, loopEnd: 4.5, speed: 80 };
  const text = core.serializeDocument(doc, link);
  const engine = engineOf({ platform: 'linux' });
  engine.key({ code: 'Digit1' });
  assert.deepEqual(engine.openFile(text), link);
  assert.deepEqual(engine.doc, doc);
  assert.equal(engine.cursor, 2, 'the document is loaded as load does');
  assert.equal(engine.dirty, false);
  assert.deepEqual(engine.undo(), ['Nothing to undo']);
  assert.equal(engine.fileText(), core.serializeDocument(doc), 'no song is loaded until the shell loads it');
  engine.audioLoaded(link.path, 60, link);
  assert.equal(engine.fileText(), text);
  assert.equal(engine.textTab(), core.textTab(doc));
  assert.equal(engine.openFile(core.serializeDocument(core.newDocument())), null);
  // White space longer than the start that is looked at first still opens.
  assert.equal(engine.openFile(' \n'.repeat(5000) + core.serializeDocument(docOf([1]))), null);
  assert.equal(engine.entryCount, 1);
});

test('a text with one character past ASCII anywhere in it crosses whole', () => {
  const engine = engineOf({ platform: 'linux' });
  for (let pad = 0; pad < 16; pad++) {
    const doc = docOf([3, 5, 7, 9]);
    doc.tracks[0].entries[3].marks = { section: { label: `${'x'.repeat(pad)}é`, newLine: false } };
    engine.load(doc);
    assert.deepStrictEqual(engine.viewModel(), core.buildViewModel(doc), `pad ${pad}`);
    assert.equal(engine.fileText(), core.serializeDocument(doc), `pad ${pad}`);
  }
});

test('a key keeps the beat and finger objects of the bars before it', () => {
  const doc = docOf([3, 5, 7, 9, 3, 5, 7, 9, 3, 5]);
  for (const entry of doc.tracks[0].entries) Object.assign(entry.notes[0], { lf: 2, rf: 'm' });
  const engine = engineOf({ platform: 'linux', doc });
  engine.cursor = 10;
  const before = engine.viewModel();
  engine.key({ code: 'Digit4' });
  const after = engine.viewModel();
  assert.deepStrictEqual(after, core.buildViewModel(engine.doc));
  assert.equal(after.beats.length, 11);
  for (let i = 0; i < 10; i++) {
    assert.equal(after.beats[i], before.beats[i], `beat ${i}`);
    assert.equal(after.fingers[i], before.fingers[i], `finger mark ${i}`);
  }
});

test('a refused file throws the reader\'s refusal and changes nothing', () => {
  const doc = core.newDocument();
  const cases: Array<[string, string]> = [
    ['', "This isn't a Brindlet file"],
    ['{"format": "other"}', "This isn't a Brindlet file"],
    [JSON.stringify({ format: 'brindlet', version: 3, doc }), 'This file was saved by a newer version of Brindlet'],
    [JSON.stringify({ format: 'brindlet', version: 2, doc: { ...doc, tracks: [] } }), 'This Brindlet file is damaged'],
    // Large texts that can't be documents, refused from their start.
    ['\0'.repeat(1 << 20), "This isn't a Brindlet file"],
    [`\uFEFF${core.serializeDocument(doc)}${' '.repeat(5000)}`, "This isn't a Brindlet file"],
    [`${' '.repeat(5000)}[${core.serializeDocument(doc)}]`, "This isn't a Brindlet file"],
  ];
  const engine = engineOf({ platform: 'linux', doc: docOf([4, 4]) });
  engine.key({ code: 'Digit6' });
  const before = { doc: engine.doc, cursor: engine.cursor, revision: engine.revision, dirty: engine.dirty };
  for (const [text, message] of cases) {
    assert.throws(() => engine.openFile(text), { message });
    assert.deepEqual({ doc: engine.doc, cursor: engine.cursor, revision: engine.revision, dirty: engine.dirty }, before);
  }
});

test('a reconnect writes back the editing state in one call, by the engine\'s rules', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf([0, 0, 0]) });
  engine.restoreEditing({ cursor: 99, duration: 16, metronome: true, countIn: true, tuplet: 6, dirty: true });
  assert.equal(engine.cursor, 3);
  assert.deepEqual(
    { ...engine.status(), selection: null },
    {
      duration: 16, upperOctave: false, triplet: false, tuplet: 6, palmMute: false, letRing: false, insertMode: false,
      stackPending: false, field: null, selection: null, metronome: true, countIn: true, pendingSection: null,
      dirty: true,
    },
  );
  const refusals: Array<[Parameters<typeof engine.restoreEditing>[0], RegExp]> = [
    [{ duration: 3, cursor: 0 }, /^Error: duration: 3 is not a note value/],
    [{ tuplet: 4 as 5 }, /^Error: tuplet: 4 is not 5, 6 or 7$/],
    [{ triplet: true, tuplet: 5 }, /^Error: triplet and tuplet modes exclude each other$/],
    [{ cursor: NaN }, /^Error: cursor: not a whole number$/],
    [{ cursor: 1.5 }, /^Error: cursor: not a whole number$/],
    [{ metronome: 'yes' as unknown as boolean }, /^Error: metronome: not true or false$/],
  ];
  for (const [state, reason] of refusals) {
    assert.throws(() => engine.restoreEditing(state), reason, JSON.stringify(state));
    assert.equal(engine.cursor, 3, 'a refusal writes nothing');
    assert.equal(engine.duration, 16);
    assert.equal(engine.tuplet, 6);
  }
  engine.restoreEditing({ triplet: true });
  assert.equal(engine.tuplet, null, 'triplet mode ends the tuplet mode');
});

test('a song link the document file would drop is refused by the engine too', () => {
  const engine = engineOf({ platform: 'linux' });
  const good: SavedAudio = { path: '/songs/a.mp3', loopStart: null, loopEnd: 12.5, speed: 90 };
  assert.deepEqual(engine.audioLoaded('/songs/a.mp3', 60, good), ['Loaded a.mp3 (1:00.0)']);
  for (const bad of [{ ...good, path: '' }, { ...good, loopStart: -1 }, { ...good, loopEnd: -0.5 }]) {
    assert.throws(() => engine.audioLoaded('/songs/a.mp3', 60, bad), /^Error: song link: /, JSON.stringify(bad));
  }
  assert.deepEqual(engine.savedAudio(), { ...good, loopStart: null, loopEnd: null });
});
