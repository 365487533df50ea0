// The blocks the library renders into (one per system, and the header's): it
// lays every block out but draws a block's picture only once it comes into
// view, and takes the picture away again while it is far out of view. The
// view draws the blocks in view itself, at the end of each layout (so that
// what the user looks at is complete when the render is settled) and as the
// score is scrolled, rather than wait for the library to notice; and lets
// go of the pictures the library put away for blocks far from the view.
import type * as AlphaTab from '@coderline/alphatab';

// What the library keeps on a block's element.
interface Placeholder extends HTMLElement {
  layoutResultId?: string;
  renderedResultId?: string;
  // 0 laid out, 1 asked for, 2 shown, 3 taken away while out of view.
  resultState?: number;
  renderedResult?: Element[];
}

const laidOut = 0;
const asked = 1;
const shown = 2;
const putAway = 3;

// The library's surface inside the view's score surface, or null before the first render.
export function librarySurface(scoreSurface: HTMLElement): HTMLElement | null {
  return scoreSurface.querySelector<HTMLElement>('.at-surface');
}

// The block's place on the library's surface, as the library set it.
function extent(block: HTMLElement): [top: number, bottom: number] {
  const top = parseFloat(block.style.top) || 0;
  return [top, top + (parseFloat(block.style.height) || 0)];
}

// Whether the block shows the picture of the layout it belongs to.
export function isDrawn(block: HTMLElement): boolean {
  const p = block as Placeholder;
  return p.layoutResultId !== undefined && p.renderedResultId === p.layoutResultId && p.resultState === shown;
}

// The part of the library's surface that `scroller` shows, widened by
// `margin` pixels above and below.
function shownRange(root: HTMLElement, scroller: HTMLElement, margin: number): [from: number, to: number] {
  const offset = root.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
  return [scroller.scrollTop - offset - margin, scroller.scrollTop - offset + scroller.clientHeight + margin];
}

// Draws every block that lies within `margin` pixels of the part of the
// surface `scroller` shows, and answers those it drew.
export function drawBlocksInView(api: AlphaTab.AlphaTabApi, scroller: HTMLElement, margin: number): HTMLElement[] {
  const root = api.canvasElement ? librarySurface(scroller) : null;
  if (!root) return [];
  const [from, to] = shownRange(root, scroller, margin);
  const drawn: HTMLElement[] = [];
  const children = root.children;
  // The blocks stand in order down the page: the first one that reaches into
  // the range, by halving.
  let low = 0;
  let high = children.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (extent(children[middle] as HTMLElement)[1] < from) low = middle + 1;
    else high = middle;
  }
  for (let i = low; i < children.length; i++) {
    const block = children[i] as Placeholder;
    const [top, bottom] = extent(block);
    if (top > to) break;
    if (block.layoutResultId === undefined || bottom < from) continue;
    if (block.renderedResultId !== block.layoutResultId) {
      if (block.resultState === asked) continue;
      block.resultState = asked;
      api.renderer.renderResult(block.layoutResultId);
      drawn.push(block);
    } else if (block.resultState === putAway && block.renderedResult) {
      block.replaceChildren(...block.renderedResult);
      block.resultState = shown;
      drawn.push(block);
    }
  }
  return drawn;
}

// Empties the blocks that still show the picture of an earlier layout and
// lie out of view (they are drawn when they come into view), so that no old
// picture shows for a moment when they are scrolled to.
export function clearOldPictures(scoreSurface: HTMLElement): void {
  const root = librarySurface(scoreSurface);
  if (!root) return;
  for (const child of root.children) {
    const block = child as Placeholder;
    if (block.layoutResultId === undefined || block.renderedResultId === block.layoutResultId || block.resultState === asked) continue;
    if (block.firstChild) block.replaceChildren();
    block.renderedResult = undefined;
  }
}

// Empties the blocks from the given one on (the old lines a layout that
// goes on in later tasks has not reached), so that none shows an old
// picture in the meantime; the layout places and draws them again.
export function emptyBlocksFrom(scoreSurface: HTMLElement, first: number): void {
  const root = librarySurface(scoreSurface);
  if (!root) return;
  for (let i = first; i < root.children.length; i++) {
    const block = root.children[i] as Placeholder;
    if (block.firstChild) block.replaceChildren();
    block.renderedResultId = undefined;
    block.renderedResult = undefined;
  }
}

// Lets go of the pictures the library put away for blocks farther than
// `keep` pixels from the part of the surface `scroller` shows: such a block
// is drawn again from the layout when it comes into view. The library keeps
// the picture of every block that ever came into view (to show it again at
// once), so a long session would keep the pictures of all the score's lines.
export function letGoFarPictures(scroller: HTMLElement, keep: number): void {
  const root = librarySurface(scroller);
  if (!root) return;
  const [from, to] = shownRange(root, scroller, keep);
  for (const child of root.children) {
    const block = child as Placeholder;
    if (block.resultState !== putAway) continue;
    const [top, bottom] = extent(block);
    if (bottom >= from && top <= to) continue;
    block.renderedResult = undefined;
    block.renderedResultId = undefined;
    block.resultState = laidOut;
  }
}
