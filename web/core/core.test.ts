import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { loadCore } from '../../tests/node/load-core.ts';
import type { Core } from './core.ts';
import type { TabDocument } from './types.ts';

let core: Core;
before(async () => {
  core = await loadCore();
});

test('a new document is a four-string bass in 4/4', () => {
  const doc = core.newDocument();
  assert.equal(doc.version, 1);
  assert.deepEqual(doc.timeSignature, [4, 4]);
  assert.equal(doc.pickupTicks, 0);
  assert.equal(doc.tracks[0].name, 'Bass');
  assert.deepEqual(doc.tracks[0].tuning.strings.map((s) => s.pitch), [28, 33, 38, 43]);
  assert.deepEqual(doc.tracks[0].entries, []);
});

test('the layout splits a half note across the barline and ties it', () => {
  const doc: TabDocument = core.newDocument();
  doc.tracks[0].entries = [
    { notes: [{ string: 0, fret: 3, tech: [] }], duration: 2, dotted: true },
    { notes: [{ string: 1, fret: 5, tech: [] }], duration: 2 },
  ];
  const layout = core.layoutBars(doc);
  assert.equal(layout.bars.length, 2);
  assert.deepEqual(layout.entryBar, [0, 0]);
  assert.deepEqual(
    layout.pieces.map((p) => [p.entry, p.bar, p.duration, p.dotted, p.carried]),
    [
      [0, 0, 2, true, false],
      [1, 0, 4, false, false],
      [1, 1, 4, false, true],
    ],
  );
  assert.equal(layout.bars[1].firstEntry, -1);
});

test('a guitar tuning names the track Guitar', () => {
  const tuning = { id: 'custom', name: 'Custom', instrument: 'guitar' as const, family: 'Guitar 6',
    strings: [40, 45, 50, 55, 59, 64].map((pitch, i) => ({ slot: ['E', 'A', 'D', 'G', 'B', 'e'][i], pitch })) };
  assert.equal(core.newDocument(tuning).tracks[0].name, 'Guitar');
});

test('a malformed document is refused with the reason', () => {
  const doc = core.newDocument();
  doc.tracks[0].entries = [{ notes: [{ string: 9, fret: 0, tech: [] }], duration: 4 }];
  assert.throws(() => core.layoutBars(doc), /string is out of range/);
});
