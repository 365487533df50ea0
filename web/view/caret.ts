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
// scrolls `scroller` so that the caret is in view with what stands around it
// (no scrolling without one).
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
    scrollToCaret(scroller, { left, right: left + caret.offsetWidth, top, bottom: top + rect.h });
  }
}

// What a scroll to the caret keeps in view besides the caret box, in pixels:
// the status strip, which floats this far above the caret's top (the bar
// number of the caret's line stands between them); the digits of the
// lowest string, which hang half their height below the tab staff's bottom
// line where the caret ends; the digits on either side of the caret; and a
// margin around all of it.
export const stripRise = 30;
const digitsBelow = 8;
const digitsBeside = 20;
const margin = 8;

interface Span {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

// The least scroll that brings [from, to] into [start, start + size), or
// null when the span is longer than the view.
function nearest(start: number, size: number, from: number, to: number): number | null {
  if (to - from > size) return null;
  if (from < start) return from;
  if (to > start + size) return to - size;
  return start;
}

// The least scroll that shows the caret with what stands around it; in a
// view too small for that, the least that shows the caret box itself (its
// start when even that does not fit).
function scrollToCaret(scroller: HTMLElement, caret: Span): void {
  const axis = (start: number, size: number, from: number, to: number, before: number, after: number) =>
    nearest(start, size, from - before, to + after) ?? nearest(start, size, from, to) ?? from;
  const x = axis(scroller.scrollLeft, scroller.clientWidth, caret.left, caret.right, digitsBeside + margin, digitsBeside + margin);
  const y = axis(scroller.scrollTop, scroller.clientHeight, caret.top, caret.bottom, stripRise + margin, digitsBelow + margin);
  const maxX = Math.max(0, scroller.scrollWidth - scroller.clientWidth);
  const maxY = Math.max(0, scroller.scrollHeight - scroller.clientHeight);
  const [toX, toY] = [Math.min(maxX, Math.max(0, x)), Math.min(maxY, Math.max(0, y))];
  if (toX !== scroller.scrollLeft) scroller.scrollLeft = toX;
  if (toY !== scroller.scrollTop) scroller.scrollTop = toY;
}
