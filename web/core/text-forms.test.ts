import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { loadCore } from '../../tests/node/load-core.ts';
import { textFormDocuments } from '../../tests/node/text-form-documents.ts';
import type { Core } from './core.ts';
import type { SavedAudio } from './types.ts';

let core: Core;
before(async () => {
  core = await loadCore();
});

test('the document file is what JSON.stringify writes, and reads back', () => {
  const audio: SavedAudio = { path: '/home/me/Songs/Täkë 1.mp3', loopStart: 12.25, loopEnd: null, speed: 75 };
  for (const [name, doc] of textFormDocuments(core)) {
    for (const song of [undefined, audio]) {
      const text = core.serializeDocument(doc, song);
      const wrapper = { format: 'brindlet', version: 2, doc, ...(song ? { audio: song } : {}) };
      assert.equal(text, JSON.stringify(wrapper, null, 2) + '\n', name);
      const back = core.parseDocument(text);
      assert.deepEqual(back.doc, doc, name);
      assert.deepEqual(back.audio, song, name);
    }
  }
});

test('a refused file throws the refusal as it is shown', () => {
  const doc = core.newDocument();
  const cases: Array<[string, string]> = [
    ['{"format": "other"}', "This isn't a Brindlet file"],
    [JSON.stringify({ format: 'brindlet', version: 3, doc }), 'This file was saved by a newer version of Brindlet'],
    [JSON.stringify({ format: 'brindlet', version: 2, doc: { ...doc, tracks: [] } }), 'This Brindlet file is damaged'],
  ];
  for (const [text, message] of cases) assert.throws(() => core.parseDocument(text), { message });
});

test('score text and text tab cross the boundary whole', () => {
  const doc = core.newDocument();
  doc.tracks[0].name = 'Bäss "1"';
  assert.equal(
    core.writeAlphaTex(doc),
    '\\tempo 120\n\\track "Bäss \'1\'"\n\\instrument 33\n\\tuning(g2 d2 a1 e1)\n\\staff{score tabs}\n\\ts(4 4) \\ks C \\clef F4 r.1\n',
  );
  doc.tracks[0].entries = [{ notes: [], duration: 1, barRepeat: 1 }];
  assert.deepEqual(core.texBody(doc), { bars: '\\ts(4 4) \\ks C \\clef F4 \\simile simple', beats: [{ bar: 0, beat: null }] });
  assert.equal(
    core.textTab(core.newDocument()),
    'Bass EADG (E A D G) · 4/4 · 120 bpm\n\nG|---------|\nD|---------|\nA|---------|\nE|---------|\n',
  );
});

test('the score view model is built in the core, from a document or the engine\'s own', () => {
  const doc = core.newDocument();
  doc.tracks[0].entries = [
    { notes: [{ string: 0, fret: 3, tech: [], lf: 1 }, { string: 1, fret: 5, tech: [], lf: 3, rf: 'i' }], duration: 2 },
    { notes: [], duration: 1, barRepeat: 1 },
    { notes: [{ string: 2, fret: 0, tech: [], rf: 'm' }], duration: 4, marks: { section: { label: 'B', newLine: true } } },
  ];
  const model = core.buildViewModel(doc);
  assert.equal(model.tex, core.writeAlphaTex(doc));
  assert.deepEqual(model.beats, core.texBody(doc).beats);
  assert.deepEqual(model.lineBreaks, [2]);
  assert.deepEqual(model.fingers, [
    { ref: { bar: 0, beat: 0 }, string: 0, lf: 1 },
    { ref: { bar: 0, beat: 0 }, string: 1, lf: 3, rf: 'i' },
    { ref: { bar: 2, beat: 0 }, string: 2, rf: 'm' },
  ]);
  assert.deepEqual(model.fingerStack, { above: 2, below: 1 });

  const engine = core.createEngine({ platform: 'linux', doc });
  try {
    assert.deepEqual(engine.viewModel(), model);
    engine.key({ code: 'Digit7' });
    assert.deepEqual(engine.viewModel(), core.buildViewModel(engine.doc));
  } finally {
    engine.dispose();
  }
  assert.throws(() => core.buildViewModel({ ...doc, tracks: [] }), /at least one track/);
});
