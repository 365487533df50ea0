import assert from 'node:assert/strict';
import { test } from 'node:test';

import { quietStatus } from '../../tests/node/selftest-report.ts';
import type { StatusRecord } from '../core/types.ts';
import { statusChips, stripPosition } from './status-strip.ts';

const texts = (status: Partial<StatusRecord>) => statusChips({ ...quietStatus, ...status }).map((c) => `${c.kind}:${c.text}`);

test('with no mode on the strip shows the length and the quiet overwrite chip', () => {
  assert.deepEqual(texts({}), ['duration:quarter', 'quiet:overwrite']);
  assert.deepEqual(texts({ dirty: true }), ['duration:quarter', 'quiet:overwrite'], 'the unsaved flag is not shown');
});

test('length names with triplets and tuplets', () => {
  const cases: [Partial<StatusRecord>, string][] = [
    [{ duration: 1 }, 'whole'],
    [{ duration: 2 }, 'half'],
    [{ duration: 8 }, '8th'],
    [{ duration: 16 }, '16th'],
    [{ duration: 32 }, '32nd'],
    [{ duration: 4, triplet: true }, 'quarter triplet'],
    [{ duration: 16, tuplet: 5 }, '16th quintuplet'],
    [{ duration: 8, tuplet: 6 }, '8th sextuplet'],
    [{ duration: 8, tuplet: 7 }, '8th septuplet'],
  ];
  for (const [status, text] of cases) assert.equal(statusChips({ ...quietStatus, ...status })[0].text, text);
});

test('every mode on gives every chip in strip order', () => {
  assert.deepEqual(
    texts({
      upperOctave: true,
      palmMute: true,
      letRing: true,
      insertMode: true,
      metronome: true,
      countIn: true,
      stackPending: true,
      field: { kind: 'chord', text: '32' },
      pendingSection: 'Verse',
      selection: [2, 5],
    }),
    [
      'duration:quarter',
      'upper:upper octave',
      'mode:P.M.',
      'mode:let ring',
      'insert:insert',
      'mode:metronome',
      'mode:count-in',
      'field:+ stack next note',
      'field:chord: 32',
      'field:section "Verse" starts at next note',
      'mode:3 selected',
    ],
  );
});

test('field chips by kind', () => {
  const cases: [NonNullable<StatusRecord['field']>, string][] = [
    [{ kind: 'chord', text: '' }, 'chord: …'],
    [{ kind: 'fingering', text: '2i' }, 'fingering: 2i'],
    [{ kind: 'count', text: '2' }, 'repeat ×2'],
    [{ kind: 'count', text: '' }, 'repeat ×'],
    [{ kind: 'modifier', text: '' }, 'string modifier: …'],
  ];
  for (const [field, text] of cases) assert.equal(statusChips({ ...quietStatus, field }).at(-1)!.text, text);
});

test('the strip sits 4 px left of and 30 px above the caret, kept inside the score', () => {
  assert.deepEqual(stripPosition({ x: 100, y: 200, h: 80 }, 1000, 150), { left: 96, top: 170 });
  // Near the right edge the strip's right edge stays 8 px inside.
  assert.deepEqual(stripPosition({ x: 998, y: 200, h: 80 }, 1000, 150), { left: 842, top: 170 });
  // At the top it stays 4 px down; at the left 8 px in.
  assert.deepEqual(stripPosition({ x: 2, y: 10, h: 80 }, 1000, 150), { left: 8, top: 4 });
  // Wider than the score: starts 8 px from the left edge.
  assert.deepEqual(stripPosition({ x: 300, y: 100, h: 80 }, 200, 400), { left: 8, top: 70 });
});
