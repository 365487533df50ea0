// Where the finger rows go, given the ink near each beat (boxes relative to
// the system's block): the room the rows need, the one fretting-hand baseline
// of a block and the top of its plucking-hand rows.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { fingerRoom, leftBaseline, rightTop, type InkBox } from './fingering.ts';

const box = (y0: number, y1: number): InkBox => ({ x0: 0, x1: 10, y0, y1 });
const scoreBottom = 100;
const tabTop = 150;
const tabBottom = 190;

test('the room for the rows', () => {
  for (const [above, below, top, bottom] of [
    [0, 0, 0, 0],
    [1, 0, 8, 0],
    [2, 1, 13, 16],
    [3, 2, 18, 26],
  ])
    assert.deepEqual(fingerRoom({ above, below }), { top, bottom }, `above ${above}, below ${below}`);
});

test('the fretting baseline', () => {
  const cases: [string, Parameters<typeof leftBaseline>[0], number][] = [
    ['nothing near: 2 px above the tab', [{ lf: 1, rf: 0, near: [] }], 148],
    ['ink clear of the stack stays', [{ lf: 1, rf: 0, near: [box(120, 137)] }], 148],
    ['ink in the way raises it to 2 px above its top', [{ lf: 1, rf: 0, near: [box(130, 145)] }], 128],
    [
      'the lowest clear line wins',
      [{ lf: 1, rf: 0, near: [box(140, 147), box(128, 131)] }],
      126,
    ],
    [
      'a beat without fretting marks is no obstacle',
      [
        { lf: 3, rf: 0, near: [] },
        { lf: 0, rf: 1, near: [box(141, 160)] },
      ],
      148,
    ],
    [
      'but its ink gives candidates too',
      [
        { lf: 1, rf: 0, near: [box(138, 149)] },
        { lf: 0, rf: 1, near: [box(139.5, 160)] },
      ],
      137.5,
    ],
    [
      'stacks of one and three share the line the taller one needs',
      [
        { lf: 1, rf: 0, near: [] },
        { lf: 3, rf: 0, near: [box(125, 140)] },
      ],
      123,
    ],
    ['candidates at or above the notation staff are dropped', [{ lf: 2, rf: 0, near: [box(102, 149)] }], 148],
    ['no clear line: 2 px above the tab even over ink', [{ lf: 3, rf: 0, near: [box(90, 149)] }], 148],
  ];
  for (const [what, beats, expected] of cases) assert.equal(leftBaseline(beats, scoreBottom, tabTop), expected, what);
});

test('the plucking rows', () => {
  const cases: [string, Parameters<typeof rightTop>[0], number][] = [
    ['nothing below: 2 px under the tab', [{ lf: 0, rf: 1, near: [box(150, 185)] }], 192],
    ['ink reaching below the tab', [{ lf: 0, rf: 2, near: [box(180, 197), box(185, 194)] }], 199],
    ['ink from above the tab does not count', [{ lf: 0, rf: 1, near: [box(120, 200)] }], 192],
    ['ink near a beat without letters does not count', [{ lf: 1, rf: 0, near: [box(180, 199)] }, { lf: 0, rf: 1, near: [] }], 192],
    ['one top for the block', [{ lf: 0, rf: 1, near: [] }, { lf: 0, rf: 1, near: [box(160, 196)] }], 198],
  ];
  for (const [what, beats, expected] of cases) assert.equal(rightTop(beats, tabTop, tabBottom), expected, what);
});
