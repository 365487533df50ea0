// The overlay over the rendered score: the caret between entries and the
// boxes of the selection. It only draws what it is given; the geometry comes
// from geometry.ts.
import type { Box, CaretRect } from './geometry.ts';

export interface Overlay {
  element: HTMLDivElement;
  selection: HTMLDivElement;
  caret: HTMLDivElement;
}

export function createOverlay(): Overlay {
  const element = document.createElement('div');
  element.className = 'overlay';
  const selection = document.createElement('div');
  selection.className = 'selection';
  const caret = document.createElement('div');
  caret.className = 'caret';
  caret.hidden = true;
  element.append(selection, caret);
  return { element, selection, caret };
}

// Draws the caret (hidden without a rectangle) and the selection boxes, and
// scrolls `scroller` so that the caret is in view (no scrolling without one).
export function drawOverlay(
  overlay: Overlay,
  rect: CaretRect | null,
  upper: boolean,
  boxes: readonly Box[],
  scroller: HTMLElement | null,
): void {
  const { caret, selection } = overlay;
  caret.classList.toggle('upper', upper);
  if (rect) {
    caret.hidden = false;
    caret.style.left = `${rect.x}px`;
    caret.style.top = `${rect.y}px`;
    caret.style.height = `${rect.h}px`;
  } else {
    caret.hidden = true;
  }
  const elements = boxes.map((box) => {
    const div = document.createElement('div');
    div.className = 'sel-box';
    div.style.left = `${box.x}px`;
    div.style.top = `${box.y}px`;
    div.style.width = `${box.w}px`;
    div.style.height = `${box.h}px`;
    return div;
  });
  selection.replaceChildren(...elements);
  if (rect && scroller) {
    const left = rect.x + overlay.element.offsetLeft;
    const top = rect.y + overlay.element.offsetTop;
    scrollIntoView(scroller, left, left + caret.offsetWidth, top, top + rect.h);
  }
}

// The least scroll that brings [from, to] into [start, start + size): none
// when it is in view already; a span longer than the view shows its start.
function nearest(start: number, size: number, from: number, to: number): number {
  if (from < start || to - from > size) return from;
  if (to > start + size) return to - size;
  return start;
}

function scrollIntoView(scroller: HTMLElement, left: number, right: number, top: number, bottom: number): void {
  const x = nearest(scroller.scrollLeft, scroller.clientWidth, left, right);
  const y = nearest(scroller.scrollTop, scroller.clientHeight, top, bottom);
  if (x !== scroller.scrollLeft) scroller.scrollLeft = x;
  if (y !== scroller.scrollTop) scroller.scrollTop = y;
}
