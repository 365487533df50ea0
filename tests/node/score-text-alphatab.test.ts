// The notation library must read every score text the core writes, with the
// layout's bars and pieces one for one, so that each beat reference points at
// the beat of its entry.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import * as alphaTab from '@coderline/alphatab';

import type { Core } from '../../web/core/core.ts';
import type { TabDocument } from '../../web/core/types.ts';
import { loadCore } from './load-core.ts';
import { textFormDocuments } from './text-form-documents.ts';

let core: Core;
before(async () => {
  core = await loadCore();
});

function importTex(tex: string): alphaTab.model.Score {
  const importer = new alphaTab.importer.AlphaTexImporter();
  importer.logErrors = false;
  importer.initFromString(tex, new alphaTab.Settings());
  const score = importer.readScore();
  const problems = [...importer.lexerDiagnostics, ...importer.parserDiagnostics, ...importer.semanticDiagnostics];
  assert.deepEqual(problems.map((d) => d.message), [], tex);
  return score;
}

const simileMarks: Record<string, alphaTab.model.SimileMark> = {
  simple: alphaTab.model.SimileMark.Simple,
  firstOfDouble: alphaTab.model.SimileMark.FirstOfDouble,
  secondOfDouble: alphaTab.model.SimileMark.SecondOfDouble,
};

function checkDocument(name: string, doc: TabDocument) {
  const tex = core.writeAlphaTex(doc);
  const layout = core.layoutBars(doc);
  const { beats: refs } = core.texBody(doc);
  const score = importTex(tex);
  const track = doc.tracks[0];
  const staff = score.tracks[0].staves[0];

  assert.equal(score.tempo, doc.tempo, name);
  assert.deepEqual(staff.tuning, track.tuning.strings.map((s) => s.pitch).reverse(), name);
  assert.equal(staff.capo, track.capo, name);
  assert.equal(score.masterBars.length, layout.bars.length, name);

  layout.bars.forEach((bar, i) => {
    const where = `${name}, bar ${i}`;
    const master = score.masterBars[i];
    assert.deepEqual([master.timeSignatureNumerator, master.timeSignatureDenominator], bar.timeSignature, where);
    assert.equal(master.keySignature, bar.keySignature, where);
    assert.equal(master.isRepeatStart, bar.repeatStart, where);
    assert.equal(master.repeatCount, bar.repeatEnd, where);
    assert.equal(master.isAnacrusis, bar.isPickup, where);
    assert.equal(master.section?.text, bar.section?.label.replace(/["\\]/g, "'"), where);
    assert.equal(master.isDoubleBar, Boolean(layout.bars[i + 1]?.section), where);
    if (bar.ending === undefined) assert.equal(master.alternateEndings, 0, where);
    const scoreBar = staff.bars[i];
    assert.equal(scoreBar.simileMark, bar.simile ? simileMarks[bar.simile] : alphaTab.model.SimileMark.None, where);
    const written = scoreBar.voices[0].beats.filter((b) => !b.isEmpty);
    const pieces = layout.pieces.filter((p) => p.bar === i);
    if (pieces.length > 0) {
      assert.equal(written.length, pieces.length, where);
      pieces.forEach((p, k) => {
        assert.equal(written[k].duration as number, p.duration, `${where}, beat ${k}`);
        assert.equal(written[k].dots, p.dotted ? 1 : 0, `${where}, beat ${k}`);
      });
    } else if (bar.simile) {
      assert.equal(written.length, 0, where);
    } else {
      assert.equal(written.length, 1, where);
      assert.ok(written[0].isRest, where);
    }
  });

  assert.equal(refs.length, track.entries.length, name);
  track.entries.forEach((entry, i) => {
    const ref = refs[i];
    const where = `${name}, entry ${i}`;
    assert.equal(ref.bar, layout.entryBar[i], where);
    if (entry.barRepeat) {
      assert.equal(ref.beat, null, where);
      return;
    }
    assert.notEqual(ref.beat, null, where);
    const beat = staff.bars[ref.bar].voices[0].beats[ref.beat ?? -1];
    assert.equal(beat.isRest, entry.notes.length === 0, where);
    const tuplet = entry.triplet ? 3 : (entry.tuplet ?? 1);
    assert.equal(beat.tupletNumerator === -1 ? 1 : beat.tupletNumerator, tuplet, where);
    const notes = beat.notes.map((note) => [note.string - 1, note.isDead ? 'x' : note.isTieDestination ? '-' : note.fret]);
    const expected = entry.notes.map((note) => [
      note.string,
      note.tied ? '-' : note.tech.includes('dead') ? 'x' : note.fret,
    ]);
    assert.deepEqual(notes.sort(), expected.sort(), where);
  });
}

test('the notation library reads every score text with the layout bar for bar and piece for beat', () => {
  for (const [name, doc] of textFormDocuments(core)) checkDocument(name, doc);
});

test('endings reach the notation library with their numbers', () => {
  const [, doc] = textFormDocuments(core).find(([name]) => name.startsWith('repeats'))!;
  const score = importTex(core.writeAlphaTex(doc));
  // Bits of the ending numbers: 1 2 | 3 inside the first repeat, 1 2 3 | 4 after
  // the end sign without a start, 1 before the last one.
  const endings = score.masterBars.map((m) => m.alternateEndings);
  assert.deepEqual(endings, [0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 0, 0, 1, 0]);
});

test('techniques reach the notation library as note and beat effects', () => {
  const [, doc] = textFormDocuments(core).find(([name]) => name === 'every technique')!;
  const score = importTex(core.writeAlphaTex(doc));
  const beats = score.tracks[0].staves[0].bars.flatMap((bar) => bar.voices[0].beats);
  const first = (i: number) => beats[i].notes[0];
  assert.ok(first(0).isHammerPullOrigin);
  assert.notEqual(first(1).slideOutType, alphaTab.model.SlideOutType.None);
  assert.ok(first(2).isGhost);
  assert.notEqual(first(3).vibrato, alphaTab.model.VibratoType.None);
  assert.equal(first(4).harmonicType, alphaTab.model.HarmonicType.Natural);
  assert.notEqual(first(5).accentuated, alphaTab.model.AccentuationType.None);
  assert.ok(first(6).isPalmMute);
  assert.ok(first(7).isLetRing);
  assert.deepEqual(beats.slice(8, 13).map((b) => b.notes[0].maxBendPoint?.value), [4, 1, 2, 6, 8]);
  assert.ok(first(13).isDead);
  assert.equal(beats[14].slap, true);
  assert.equal(beats[15].pop, true);
  assert.deepEqual(beats[16].notes.map((n) => [n.leftHandFinger, n.rightHandFinger]).sort(), [
    [alphaTab.model.Fingers.IndexFinger, alphaTab.model.Fingers.Thumb],
    [alphaTab.model.Fingers.AnnularFinger, alphaTab.model.Fingers.IndexFinger],
  ].sort());
  assert.equal(first(20).accidentalMode, alphaTab.model.NoteAccidentalMode.ForceFlat);
});
