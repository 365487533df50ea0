// Random documents and editing keys for the property tests, from a small
// deterministic generator so that a failure can be replayed by its seed.
import type { Core } from '../../web/core/core.ts';
import type { KeyStroke, TabDocument, TabEntry, TabNote, Technique } from '../../web/core/types.ts';

export function randomOf(seed: number): (n: number) => number {
  let state = seed >>> 0 || 1;
  return (n) => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state % n;
  };
}

const techniques: Technique[] = ['accent', 'dead', 'ghost', 'harmonic', 'legato', 'palmMute', 'slide', 'vibrato'];
const plucking = ['p', 'i', 'm', 'a', 'c'] as const;

export function randomDocument(core: Core, below: (n: number) => number): TabDocument {
  const doc = core.newDocument();
  const entries: TabEntry[] = [];
  const count = below(60);
  for (let i = 0; i < count; i++) {
    if (below(25) === 0) {
      entries.push({ notes: [], duration: 1, barRepeat: 1 + below(2) });
      continue;
    }
    const notes: TabNote[] = [];
    for (let string = 0; string < 4; string++) {
      if (below(3) !== 0) continue;
      const note: TabNote = { string, fret: below(25), tech: [] };
      if (below(4) === 0) note.tech = [techniques[below(techniques.length)]];
      if (below(3) === 0) note.lf = 1 + below(4);
      if (below(3) === 0) note.rf = plucking[below(plucking.length)];
      notes.push(note);
    }
    const entry: TabEntry = { notes, duration: [1, 2, 4, 8, 16, 32][below(6)] };
    if (below(5) === 0) entry.dotted = true;
    if (below(8) === 0) entry.triplet = true;
    else if (below(12) === 0) entry.tuplet = 5 + below(3);
    if (below(10) === 0) entry.marks = { section: { label: `S${i}`, newLine: below(2) === 0 } };
    else if (below(10) === 0) entry.marks = { repeatStart: true };
    else if (below(12) === 0) entry.marks = { repeatEnd: 2 + below(3), ending: below(2) ? 'first' : 'last' };
    entries.push(entry);
  }
  doc.tracks[0].entries = entries;
  return doc;
}

// Keys that edit (notes, rests, dots, fingers, deletions, undo and redo) and
// keys that only move or select.
export const strokes: KeyStroke[] = [
  { code: 'Digit3' },
  { code: 'Digit7', shift: true },
  { code: 'Backquote', ctrl: true },
  { code: 'Equal', alt: true },
  { code: 'KeyR' },
  { code: 'Period' },
  { code: 'Tab' },
  { code: 'Backspace' },
  { code: 'KeyZ', ctrl: true },
  { code: 'KeyY', ctrl: true },
  { code: 'ArrowLeft' },
  { code: 'ArrowRight' },
  { code: 'ArrowLeft', shift: true },
  { code: 'KeyF' },
  { code: 'Digit2' },
  { code: 'KeyI' },
  { code: 'Enter' },
  { code: 'Escape' },
];

