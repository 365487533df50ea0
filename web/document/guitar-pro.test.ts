import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import * as alphaTab from '@coderline/alphatab';

import { loadCore } from '../../tests/node/load-core.ts';
import { textFormDocuments } from '../../tests/node/text-form-documents.ts';
import type { Core } from '../core/core.ts';
import { exportGuitarPro } from './guitar-pro.ts';

let core: Core;
before(async () => {
  core = await loadCore();
});

// The names in a zip archive's central directory.
function zipEntries(bytes: Uint8Array): string[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) end--;
  assert.ok(end >= 0, 'no end of central directory');
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const names: string[] = [];
  for (let i = 0; i < count; i++) {
    assert.equal(view.getUint32(at, true), 0x02014b50, 'central directory entry');
    const nameLength = view.getUint16(at + 28, true);
    const extra = view.getUint16(at + 30, true);
    const comment = view.getUint16(at + 32, true);
    names.push(new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength)));
    at += 46 + nameLength + extra + comment;
  }
  return names;
}

// What a score holds that the export must keep: per bar, per beat, the
// duration and the notes as string, fret and kind.
function content(score: alphaTab.model.Score) {
  const staff = score.tracks[0].staves[0];
  return {
    tuning: staff.tuning,
    capo: staff.capo,
    bars: staff.bars.map((bar) =>
      bar.voices[0].beats
        .filter((b) => !b.isEmpty)
        .map((b) => ({
          duration: b.duration,
          dots: b.dots,
          notes: b.notes.map((n) => `${n.string}:${n.fret}${n.isDead ? 'x' : ''}${n.isTieDestination ? '-' : ''}`),
        })),
    ),
    timeSignatures: score.masterBars.map((m) => `${m.timeSignatureNumerator}/${m.timeSignatureDenominator}`),
    repeats: score.masterBars.map((m) => [m.isRepeatStart, m.repeatCount]),
  };
}

function fromTex(tex: string): alphaTab.model.Score {
  const importer = new alphaTab.importer.AlphaTexImporter();
  importer.initFromString(tex, new alphaTab.Settings());
  return importer.readScore();
}

test('the Guitar Pro file is a zip that the library reads back with the same bars, strings, frets and tuning', () => {
  for (const [name, doc] of textFormDocuments(core)) {
    const tex = core.writeAlphaTex(doc);
    const breaks = core.layoutBars(doc).bars.filter((b) => b.lineBreak).map((b) => b.index);
    const bytes = exportGuitarPro(alphaTab, tex, breaks, `Song ${name}`);
    assert.ok(bytes instanceof Uint8Array, name);
    assert.deepEqual([...bytes.subarray(0, 4)], [0x50, 0x4b, 0x03, 0x04], name);
    assert.ok(zipEntries(bytes).includes('Content/score.gpif'), name);

    const back = alphaTab.importer.ScoreLoader.loadScoreFromBytes(bytes, new alphaTab.Settings());
    assert.equal(back.title, `Song ${name}`);
    assert.equal(back.masterBars.length, core.layoutBars(doc).bars.length, name);
    assert.deepEqual(content(back), content(fromTex(tex)), name);
    assert.deepEqual(back.tracks[0].staves[0].tuning, doc.tracks[0].tuning.strings.map((s) => s.pitch).reverse(), name);
  }
});

test('the exported score carries the forced line breaks and the title', () => {
  // The file format keeps no forced line breaks, so look at the score the exporter is given.
  let exported: alphaTab.model.Score | undefined;
  class WatchedExporter extends alphaTab.exporter.Gp7Exporter {
    override export(score: alphaTab.model.Score, settings?: alphaTab.Settings | null): Uint8Array {
      exported = score;
      return super.export(score, settings);
    }
  }
  const watched = { ...alphaTab, exporter: { ...alphaTab.exporter, Gp7Exporter: WatchedExporter } };
  const [, doc] = textFormDocuments(core).find(([name]) => name.startsWith('repeats'))!;
  const breaks = core.layoutBars(doc).bars.filter((b) => b.lineBreak).map((b) => b.index);
  assert.deepEqual(breaks, [14]);
  exportGuitarPro(watched, core.writeAlphaTex(doc), breaks, 'Take five');
  assert.equal(exported?.title, 'Take five');
  assert.deepEqual([...(exported?.tracks[0].lineBreaks ?? [])], breaks);
});

test('an import failure reaches the caller', () => {
  assert.throws(() => exportGuitarPro(alphaTab, '\\tempo "fast', [], 'x'));
});
