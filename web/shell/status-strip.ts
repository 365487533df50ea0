// The status strip: a row of chips just above the caret with the note length
// and every mode that is on. Chip texts are set as plain text.
import type { StatusRecord } from '../core/types.ts';
import { stripRise } from '../view/caret.ts';

export type ChipKind = 'duration' | 'upper' | 'mode' | 'insert' | 'quiet' | 'field';

export interface Chip {
  text: string;
  kind: ChipKind;
}

// The caret as the score view reports it, in the score element's content pixels.
export interface CaretRect {
  x: number;
  y: number;
  h: number;
}

export const lengthNames: Readonly<Record<number, string>> = {
  1: 'whole',
  2: 'half',
  4: 'quarter',
  8: '8th',
  16: '16th',
  32: '32nd',
};

const tupletWords: Readonly<Record<number, string>> = { 5: ' quintuplet', 6: ' sextuplet', 7: ' septuplet' };

export const fieldLabels: Readonly<Record<string, string>> = {
  chord: 'chord',
  fingering: 'fingering',
  count: 'repeat ×',
  modifier: 'string modifier',
};

function lengthText(status: StatusRecord): string {
  const name = lengthNames[status.duration] ?? String(status.duration);
  if (status.triplet) return `${name} triplet`;
  return name + (status.tuplet === null ? '' : (tupletWords[status.tuplet] ?? ''));
}

function fieldText(field: NonNullable<StatusRecord['field']>): string {
  const label = fieldLabels[field.kind] ?? field.kind;
  if (field.kind === 'count') return label + field.text;
  return `${label}: ${field.text === '' ? '…' : field.text}`;
}

// The chips in strip order; the first and the insert chip are always there.
export function statusChips(status: StatusRecord): Chip[] {
  const chips: Chip[] = [{ text: lengthText(status), kind: 'duration' }];
  if (status.upperOctave) chips.push({ text: 'upper octave', kind: 'upper' });
  if (status.palmMute) chips.push({ text: 'P.M.', kind: 'mode' });
  if (status.letRing) chips.push({ text: 'let ring', kind: 'mode' });
  chips.push(status.insertMode ? { text: 'insert', kind: 'insert' } : { text: 'overwrite', kind: 'quiet' });
  if (status.metronome) chips.push({ text: 'metronome', kind: 'mode' });
  if (status.countIn) chips.push({ text: 'count-in', kind: 'mode' });
  if (status.stackPending) chips.push({ text: '+ stack next note', kind: 'field' });
  if (status.field) chips.push({ text: fieldText(status.field), kind: 'field' });
  if (status.pendingSection !== null)
    chips.push({ text: `section "${status.pendingSection}" starts at next note`, kind: 'field' });
  if (status.selection) chips.push({ text: `${status.selection[1] - status.selection[0]} selected`, kind: 'mode' });
  return chips;
}

export function showStatus(strip: HTMLElement, status: StatusRecord): void {
  const spans = statusChips(status).map((chip) => {
    const span = strip.ownerDocument.createElement('span');
    span.className = `chip ${chip.kind}`;
    span.textContent = chip.text;
    return span;
  });
  strip.replaceChildren(...spans);
}

// Left and top of the strip for a caret: 4 px left of the caret and 30 px
// above its top, kept 8 px inside the score's visible width and 4 px below
// its top; the left margin wins when the strip is wider than the space.
export function stripPosition(caret: CaretRect, scoreWidth: number, stripWidth: number): { left: number; top: number } {
  return {
    left: Math.max(8, Math.min(caret.x - 4, scoreWidth - stripWidth - 8)),
    top: Math.max(4, caret.y - stripRise),
  };
}

// Places the strip at the caret, or hides it without one. The strip is shown
// before it is measured, so the width is that of its current chips.
export function placeStatusStrip(strip: HTMLElement, score: HTMLElement, caret: CaretRect | null): void {
  if (!caret) {
    strip.hidden = true;
    return;
  }
  strip.hidden = false;
  const { left, top } = stripPosition(caret, score.clientWidth, strip.offsetWidth);
  strip.style.left = `${left}px`;
  strip.style.top = `${top}px`;
}
