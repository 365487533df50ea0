// The pictures of the blocks out of view, over a long session that scrolls
// the whole score by: the blocks near the view keep the pictures the
// library put away (shown again without drawing), the blocks far from it
// let theirs go and are drawn again from the layout when they come back, so
// the pictures kept stay as many as the blocks near the view however many
// places the session visited. Blocks and the scroller are plain stand-ins
// with the members these functions read.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type * as AlphaTab from '@coderline/alphatab';

import { clearOldPictures, drawBlocksInView, letGoFarPictures } from './blocks.ts';

interface Block {
  style: { top: string; height: string };
  layoutResultId?: string;
  renderedResultId?: string;
  resultState?: number;
  renderedResult?: object[];
  firstChild: object | null;
  replaceChildren(...nodes: object[]): void;
}

const blockHeight = 150;
const viewHeight = 800;

// A score of `count` blocks laid out, none drawn, in a scroller at the top;
// the library's part: drawing a block on request, and putting away the
// picture of a block that left the view (as its visibility watcher does).
function scoreOf(count: number) {
  const blocks: Block[] = Array.from({ length: count }, (_, i) => {
    const block: Block = {
      style: { top: `${i * blockHeight}px`, height: `${blockHeight}px` },
      layoutResultId: `line${i}`,
      resultState: 0,
      firstChild: null,
      replaceChildren(...nodes) {
        block.firstChild = nodes[0] ?? null;
      },
    };
    return block;
  });
  const root = { children: blocks, getBoundingClientRect: () => ({ top: -scroller.scrollTop }) };
  const scroller = {
    scrollTop: 0,
    clientHeight: viewHeight,
    getBoundingClientRect: () => ({ top: 0 }),
    querySelector: () => root,
  };
  let draws = 0;
  const api = {
    canvasElement: {},
    renderer: {
      renderResult(id: string) {
        const block = blocks.find((b) => b.layoutResultId === id)!;
        const picture = { of: id };
        block.replaceChildren(picture);
        block.renderedResult = [picture];
        block.renderedResultId = id;
        block.resultState = 2;
        draws++;
      },
    },
  };
  const inView = (b: Block) => {
    const top = parseFloat(b.style.top);
    return top + blockHeight > scroller.scrollTop && top < scroller.scrollTop + viewHeight;
  };
  return {
    blocks,
    draws: () => draws,
    // The view scrolled to `top`, drawn as the score view draws it.
    scrollTo(top: number) {
      scroller.scrollTop = top;
      for (const b of blocks)
        if (b.resultState === 2 && !inView(b)) {
          b.resultState = 3;
          b.replaceChildren();
        }
      const el = scroller as unknown as HTMLElement;
      drawBlocksInView(api as unknown as AlphaTab.AlphaTabApi, el, 200);
      clearOldPictures(el);
      letGoFarPictures(el, 2000);
    },
    keptPictures: () => blocks.filter((b) => b.renderedResult !== undefined).length,
  };
}

test('a session that scrolls the whole score by keeps the pictures of the blocks near the view only', () => {
  const score = scoreOf(500);
  const kept: number[] = [];
  for (let top = 0; top < 500 * blockHeight; top += 600) {
    score.scrollTo(top);
    kept.push(score.keptPictures());
  }
  // The view and 2,000 px above and below it: at most 4,800 px of blocks.
  const near = Math.ceil((viewHeight + 2 * 2000) / blockHeight) + 1;
  assert.ok(Math.max(...kept) <= near, `pictures kept: at most ${Math.max(...kept)}, not above ${near}`);
  assert.ok(score.blocks.slice(0, 400).every((b) => b.renderedResult === undefined && b.resultState === 0), 'far blocks have no picture');
});

test('a block near the view shows its picture again without drawing; a far one is drawn again', () => {
  const score = scoreOf(100);
  score.scrollTo(0);
  score.scrollTo(1500);
  const drawn = score.draws();
  score.scrollTo(0);
  assert.equal(score.draws(), drawn, 'back from 1,500 px: nothing drawn again');
  assert.equal(score.blocks[0].firstChild, score.blocks[0].renderedResult![0], 'the picture it had');
  score.scrollTo(9000);
  const far = score.draws();
  score.scrollTo(0);
  assert.ok(score.draws() > far, 'back from 9,000 px: drawn again');
  assert.deepEqual(score.blocks[0].firstChild, { of: 'line0' });
});
