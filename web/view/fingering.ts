// Finger marks drawn by the editor over the rendered score (the library's own
// fingering is switched off): fretting-hand numbers in rows above the tab
// staff, plucking-hand letters in rows below it, each over the beat of its
// note and moved just far enough to keep clear of the library's ink.
import type { FingerMark, FingerStack } from '../core/types.ts';
import { tabBeatBounds, type Rendered } from './geometry.ts';

// The height of one row of marks; the view makes room for the rows with it.
export const rowPitch = 10;

// The padding above the tab staff and the extra padding below each system
// that the rows of `stack` need.
export function fingerRoom(stack: FingerStack): { top: number; bottom: number } {
  return {
    top: stack.above > 0 ? (stack.above * rowPitch + 6) / 2 : 0,
    bottom: stack.below > 0 ? stack.below * rowPitch + 6 : 0,
  };
}

// The extent of one drawn element, relative to its block's top left corner.
export interface InkBox {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
}

// What the row placement knows of one beat: how many marks of each hand it
// carries and the ink near it.
export interface BeatInk {
  lf: number;
  rf: number;
  near: readonly InkBox[];
}

// The one line on which every stack of fretting-hand numbers of a block ends:
// the lowest candidate at which no stack touches ink, else 2 px above the tab.
export function leftBaseline(beats: readonly BeatInk[], scoreBottom: number, tabTop: number): number {
  const highest = tabTop - 2;
  const candidates = [highest, ...beats.flatMap((b) => b.near.map((box) => box.y0 - 2))]
    .filter((c) => c <= highest && c > scoreBottom)
    .sort((a, b) => b - a);
  const clear = (c: number) =>
    beats.every((b) => b.lf === 0 || b.near.every((box) => box.y1 <= c - b.lf * rowPitch || box.y0 >= c));
  return candidates.find(clear) ?? highest;
}

// The top of the first row of plucking-hand letters of a block: 2 px below
// the tab staff, or below ink that reaches further down near such a beat.
export function rightTop(beats: readonly BeatInk[], tabTop: number, tabBottom: number): number {
  let bottom = tabBottom;
  for (const b of beats) {
    if (b.rf === 0) continue;
    for (const box of b.near) if (box.y0 > tabTop - 1 && box.y1 > tabBottom) bottom = Math.max(bottom, box.y1);
  }
  return bottom + 2;
}

interface BeatGroup {
  x: number;
  marks: FingerMark[];
}

interface BlockRecord {
  block: HTMLElement;
  scoreBottom: number;
  tabTop: number;
  tabBottom: number;
  groups: BeatGroup[];
}

const inkKinds = 'text, path, rect, line, polyline, polygon, circle, ellipse';

// Every drawn element of the block as a box relative to the block; a glyph of
// the music font counts only around its baseline, not its whole line box.
export function inkBoxes(block: HTMLElement): InkBox[] {
  const origin = block.getBoundingClientRect();
  const boxes: InkBox[] = [];
  for (const element of block.querySelectorAll<SVGGraphicsElement>(inkKinds)) {
    if (!(element instanceof SVGGraphicsElement)) continue;
    const r = element.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    const box = { x0: r.left - origin.left, x1: r.right - origin.left, y0: r.top - origin.top, y1: r.bottom - origin.top };
    if (element instanceof SVGTextElement && (element.textContent ?? '').length > 0) {
      const glyph = element.closest('.at');
      if (glyph && glyph !== block && block.contains(glyph)) {
        const matrix = element.getScreenCTM();
        const start = element.getStartPositionOfChar(0);
        const baseline = matrix ? new DOMPoint(start.x, start.y).matrixTransform(matrix).y - origin.top : box.y0;
        const size = parseFloat(getComputedStyle(element).fontSize) || 0;
        box.y0 = baseline - 0.3 * size;
        box.y1 = baseline + 0.3 * size;
      }
    }
    boxes.push(box);
  }
  return boxes;
}

function markElement(kind: 'lf' | 'rf', text: string, left: number, top: number): HTMLDivElement {
  const div = document.createElement('div');
  div.className = `brindlet-finger ${kind}`;
  div.textContent = text;
  div.style.left = `${left}px`;
  div.style.top = `${top}px`;
  return div;
}

// A block's offsets within the library's surface, as the library placed it,
// or measured where it did not.
function offsetsOf(root: Element, element: HTMLElement): { top: number; left: number; height: number } {
  const { top, left, height } = element.style;
  if (top && left && height) return { top: parseFloat(top), left: parseFloat(left), height: parseFloat(height) };
  const origin = root.getBoundingClientRect();
  const r = element.getBoundingClientRect();
  return { top: r.top - origin.top, left: r.left - origin.left, height: r.height };
}

// What was placed in a block: for its picture, the marks it was given.
const placed = new WeakMap<HTMLElement, { picture: Element | null; key: string; first: Element | null }>();

// The rows of a block's marks, from the bounds of their beats; null when
// none of their beats lies in the block (the bars it was told of moved).
function recordOf(root: Element, element: HTMLElement, marks: readonly FingerMark[], rendered: Rendered): BlockRecord | null {
  const block = offsetsOf(root, element);
  const byBeat = new Map<string, FingerMark[]>();
  for (const mark of marks) {
    const key = `${mark.ref.bar}:${mark.ref.beat}`;
    const group = byBeat.get(key);
    if (group) group.push(mark);
    else byBeat.set(key, [mark]);
  }
  let record: BlockRecord | null = null;
  for (const group of byBeat.values()) {
    const tab = tabBeatBounds(rendered, group[0].ref);
    if (!tab) continue;
    const tabBar = tab.barBounds.visualBounds;
    const notationBar = tab.barBounds.masterBarBounds.bars[0]?.visualBounds ?? tabBar;
    const middle = tabBar.y + tabBar.h / 2;
    if (middle < block.top || middle >= block.top + block.height) continue;
    record ??= {
      block: element,
      scoreBottom: notationBar.y + notationBar.h - block.top,
      tabTop: tabBar.y - block.top,
      tabBottom: tabBar.y + tabBar.h - block.top,
      groups: [],
    };
    record.groups.push({ x: tab.onNotesX - block.left, marks: group });
  }
  return record;
}

// Places `marks` on the blocks the library has drawn into `surface`, each
// mark on the block of its bar (`blockOf`, the library's own lookup). A
// block that shows the same picture and gets the same marks as at the last
// placement keeps the marks it has: nothing of it is looked up or measured
// again, so a placement costs what the blocks drawn anew cost.
export function placeFingerMarks(
  surface: HTMLElement,
  marks: readonly FingerMark[],
  rendered: Rendered,
  blockOf: (bar: number) => Element | undefined,
): void {
  const root = surface.querySelector('.at-surface');
  if (!root) return;
  const byBlock = new Map<Element, FingerMark[]>();
  for (const mark of marks) {
    const block = blockOf(mark.ref.bar);
    if (!block) continue;
    const own = byBlock.get(block);
    if (own) own.push(mark);
    else byBlock.set(block, [mark]);
  }
  for (const child of root.children) {
    if (!(child instanceof HTMLElement)) continue;
    // A block's picture is its first child, the marks come after it.
    const picture = child.firstElementChild;
    if (!(picture instanceof SVGSVGElement)) continue;
    const own = byBlock.get(child) ?? [];
    const key = JSON.stringify(own.map((m) => [m.ref.bar, m.ref.beat, m.string, m.lf ?? 0, m.rf ?? '']));
    const before = placed.get(child);
    // The library takes a block's children away while it is out of view and
    // gives back only its own: the marks must still be there to be kept.
    const kept = before && before.picture === picture && before.key === key;
    if (kept && (before.first === null || before.first.parentElement === child)) continue;
    for (const old of child.querySelectorAll('.brindlet-finger')) old.remove();
    const record = own.length > 0 ? recordOf(root, child, own, rendered) : null;
    if (record) placeInBlock(record);
    placed.set(child, { picture, key, first: child.querySelector('.brindlet-finger') });
  }
}

function placeInBlock(record: BlockRecord): void {
  const { scoreBottom, tabTop, tabBottom } = record;
  // Barlines and brackets that join the two staves are no obstacle.
  const boxes = inkBoxes(record.block).filter((b) => !(b.y0 <= scoreBottom + 1 && b.y1 >= tabTop - 1));
  const beats = record.groups.map((group) => {
    const ordered = [...group.marks].sort((a, b) => b.string - a.string);
    const lf = ordered.filter((m) => m.lf !== undefined);
    const rf = ordered.filter((m) => m.rf !== undefined);
    const near = boxes.filter((b) => b.x1 > group.x - 8 && b.x0 < group.x + 8);
    return { x: group.x, lfMarks: lf, rfMarks: rf, lf: lf.length, rf: rf.length, near };
  });
  const baseline = leftBaseline(beats, scoreBottom, tabTop);
  const rowsBelow = rightTop(beats, tabTop, tabBottom);
  const elements: HTMLDivElement[] = [];
  for (const beat of beats) {
    const n = beat.lfMarks.length;
    beat.lfMarks.forEach((m, i) => elements.push(markElement('lf', String(m.lf), beat.x, baseline - (n - i) * rowPitch)));
    beat.rfMarks.forEach((m, i) => elements.push(markElement('rf', String(m.rf), beat.x, rowsBelow + i * rowPitch)));
  }
  record.block.append(...elements);
}
