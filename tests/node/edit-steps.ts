// Seeded sequences of edits for the differential test of the score view:
// every kind of edit the engine offers, as key strokes and palette commands
// a user would give, with caret moves, selections and resizes between them.
// A step is plain data, so that a failing sequence can be printed, replayed
// and shrunk; it names its entries by index (clamped to the document), so
// that it still applies to a shorter document or after other steps went.
import type { EditorEngine } from '../../web/core/core.ts';
import type { CommandArgs, KeyStroke } from '../../web/core/types.ts';
import { randomOf } from './random-edits.ts';

export type Action =
  // The caret to entry `at` (clamped to the entry count), then a selection
  // of `select` entries to its right (to its left when negative).
  | { at: number; select?: number }
  | { keys: KeyStroke[] }
  | { command: string; args?: CommandArgs }
  // The score view's width in pixels.
  | { width: number };

export interface EditStep {
  kind: string;
  actions: Action[];
}

export type Random = (n: number) => number;

// What a step is made for: the document as it stands and the view's width.
export interface StepContext {
  entries: number;
  strings: number;
  width: number;
}

const pick = <T>(rand: Random, xs: readonly T[]): T => xs[rand(xs.length)];

const fretCodes = ['Backquote', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8', 'Digit9', 'Digit0', 'Minus', 'Equal'];
// The held modifiers that choose a string, lowest string first: the first
// four play every bass, the rest the strings of longer tunings.
const stringModifiers: Array<Pick<KeyStroke, 'shift' | 'ctrl' | 'alt'>> = [
  {},
  { shift: true },
  { ctrl: true },
  { alt: true },
  { shift: true, ctrl: true },
  { shift: true, alt: true },
  { ctrl: true, alt: true },
  { shift: true, ctrl: true, alt: true },
];

const stroke = (code: string, more: Partial<KeyStroke> = {}): KeyStroke => ({ code, ...more });
const mod = (code: string, more: Partial<KeyStroke> = {}): KeyStroke => ({ code, ctrl: true, ...more });

function fretKey(rand: Random, ctx: StepContext): KeyStroke {
  const modifiers = stringModifiers[rand(Math.min(stringModifiers.length, ctx.strings + (rand(8) === 0 ? 1 : 0)))];
  return { code: pick(rand, fretCodes), ...modifiers, ...(rand(12) === 0 ? { capsLock: true } : {}) };
}

const notes = (rand: Random, ctx: StepContext, count: number) => Array.from({ length: count }, () => fretKey(rand, ctx));

// A caret somewhere in the document, most often near its end, where
// notes are typed.
function somewhere(rand: Random, ctx: StepContext): Action {
  if (ctx.entries === 0 || rand(4) === 0) return { at: ctx.entries };
  return { at: rand(ctx.entries + 1) };
}

function selection(rand: Random, ctx: StepContext): Action {
  const at = rand(ctx.entries + 1);
  const length = 1 + rand(Math.min(12, Math.max(1, ctx.entries)));
  return { at, select: rand(3) === 0 ? -length : length };
}

// A caret after an entry, for the keys that change the entry before it.
function afterEntry(rand: Random, ctx: StepContext): Action {
  return { at: ctx.entries === 0 ? 0 : 1 + rand(ctx.entries) };
}

const timeSignatures = ['3/4', '4/4', '2/2', '8/8', '6/8', '7/8', '5/4', '2/4', '12/8', '3/8', '1/4'];
const keys = ['C', 'G', 'D', 'A', 'E', 'B', 'F#', 'C#', 'F', 'Bb', 'Eb', 'Ab', 'Db', 'Gb', 'Cb'];
const tempos = ['60', '90', '120', '121', '140', '200', '20', '400'];
const tunings = ['Bass EADG', 'Drop D', 'BEADG', 'EADGC', 'BEADGC', 'Guitar standard', 'Guitar Drop D', 'Bass half-step down'];
const techniqueKeys = ['KeyG', 'KeyB', 'KeyV', 'KeyN', 'KeyA', 'KeyT', 'KeyP'];

type Maker = (rand: Random, ctx: StepContext) => Action[];

// Every kind of step with its weight in a sequence.
export const stepKinds: ReadonlyArray<readonly [kind: string, weight: number, make: Maker]> = [
  ['note', 10, (r, c) => [somewhere(r, c), { keys: [fretKey(r, c)] }]],
  ['notes at the end', 4, (r, c) => [{ at: c.entries }, { keys: notes(r, c, 1 + r(6)) }]],
  ['chord by stacking', 3, (r, c) => [afterEntry(r, c), { keys: [stroke('Enter'), fretKey(r, c)] }]],
  ['chord field', 3, (r, c) => {
    const chars = Array.from({ length: 1 + r(c.strings) }, () => (r(5) === 0 ? stroke(pick(r, ['KeyX', 'Period'])) : stroke(pick(r, fretCodes), r(4) === 0 ? { shift: true } : {})));
    return [somewhere(r, c), { keys: [stroke('Slash'), ...chars, stroke('Enter')] }];
  }],
  ['rest', 3, (r, c) => [somewhere(r, c), { keys: [stroke('Space')] }]],
  ['length', 4, (r, c) => [somewhere(r, c), { keys: [stroke('Tab', r(2) ? { shift: true } : {}), ...(r(2) ? [stroke('Tab')] : []), fretKey(r, c)] }]],
  ['dot', 3, (r, c) => [afterEntry(r, c), { keys: [stroke('Period')] }]],
  ['triplet', 2, (r, c) => [somewhere(r, c), { keys: [stroke('Semicolon'), ...notes(r, c, 1 + r(4)), stroke('Semicolon')] }]],
  ['tuplet', 2, (r, c) => [somewhere(r, c), { command: 'tuplet', args: { size: pick(r, ['5', '6', '7']) } }, { keys: [...notes(r, c, 1 + r(7)), stroke('Semicolon')] }]],
  ['tie', 3, (r, c) => [afterEntry(r, c), { keys: [stroke('Quote')] }]],
  ['legato', 3, (r, c) => [afterEntry(r, c), { keys: [stroke('KeyH')] }]],
  ['legato chain', 2, (r, c) => [somewhere(r, c), { keys: notes(r, c, 2 + r(10)).flatMap((k) => [k, stroke('KeyH')]) }]],
  ['slide', 3, (r, c) => [afterEntry(r, c), { keys: [stroke('KeyS')] }]],
  ['dead note', 2, (r, c) => [afterEntry(r, c), { keys: [stroke('KeyX')] }]],
  ['technique', 4, (r, c) => [afterEntry(r, c), { keys: [stroke(pick(r, techniqueKeys))] }]],
  ['palm mute or let ring', 2, (r, c) => {
    const mode = stroke(pick(r, ['KeyM', 'KeyL']));
    return [somewhere(r, c), { keys: [mode, ...notes(r, c, 1 + r(5)), mode] }];
  }],
  ['respelling', 2, (r, c) => [afterEntry(r, c), { keys: [stroke('KeyE')] }]],
  ['string move', 2, (r, c) => [afterEntry(r, c), { keys: [stroke(r(2) ? 'ArrowUp' : 'ArrowDown')] }]],
  ['repeat of the last entry', 2, (r, c) => [afterEntry(r, c), { keys: [stroke('Enter', { shift: true })] }]],
  ['fingering', 3, (r, c) => {
    const chars = Array.from({ length: 1 + r(3) }, () => stroke(pick(r, ['Digit1', 'Digit2', 'Digit3', 'Digit4', 'KeyP', 'KeyI', 'KeyM', 'KeyA', 'KeyC', 'Period'])));
    return [afterEntry(r, c), { keys: [stroke('KeyF'), ...chars, stroke('Enter')] }];
  }],
  ['inserted notes', 4, (r, c) => [somewhere(r, c), { keys: [mod('KeyI'), ...notes(r, c, 1 + r(8)), mod('KeyI')] }]],
  ['delete', 4, (r, c) => [r(2) ? afterEntry(r, c) : selection(r, c), { keys: [stroke('Backspace')] }]],
  ['copy and paste', 3, (r, c) => [selection(r, c), { keys: [mod('KeyC')] }, somewhere(r, c), { keys: [mod('KeyV')] }]],
  ['duplicate', 2, (r, c) => [selection(r, c), { keys: [mod('KeyD')] }]],
  ['bar repeat', 2, (r, c) => [r(2) ? afterEntry(r, c) : selection(r, c), { keys: [mod('KeyD', { shift: true })] }]],
  ['repeat', 2, (r, c) => {
    const count = r(3) ? [stroke(pick(r, ['Digit2', 'Digit3', 'Digit4', 'Digit1']))] : [];
    return [r(2) ? afterEntry(r, c) : selection(r, c), { keys: [mod('KeyR'), ...count, stroke('Enter')] }];
  }],
  ['ending', 2, (r, c) => [r(2) ? afterEntry(r, c) : selection(r, c), { keys: [mod('KeyE')] }]],
  ['time signature', 3, (r, c) => [somewhere(r, c), { command: 'timeSignature', args: { time: pick(r, timeSignatures) } }]],
  ['key signature', 3, (r, c) => [somewhere(r, c), { command: 'keySignature', args: { keySig: pick(r, keys) } }]],
  ['tempo', 2, (r, c) => [somewhere(r, c), { command: 'tempo', args: { bpm: pick(r, tempos) } }]],
  ['section', 3, (r, c) => [somewhere(r, c), {
    command: 'section',
    args: {
      label: pick(r, ['Verse', 'Chorus', 'A "quoted" | bar', 'Ex 2']),
      time: r(3) === 0 ? pick(r, timeSignatures) : '',
      keySig: r(3) === 0 ? pick(r, keys) : '',
      tempo: r(4) === 0 ? pick(r, tempos) : '',
      newLine: r(2) ? 'yes' : 'no',
    },
  }]],
  ['section removed', 1, (r, c) => [somewhere(r, c), { command: 'removeSection' }]],
  ['pickup', 1, (r) => [{ command: 'pickup', args: { beats: pick(r, ['1', '2', '1.5', '0', '0.5']) } }]],
  ['tuning', 1, (r) => [{ command: 'tuning', args: { tuning: pick(r, tunings) } }]],
  ['one string tuned', 1, (r) => [{ command: 'tuneString', args: { string: pick(r, ['E', 'A', 'D', 'G']), pitch: pick(r, ['D', 'C#', 'F', 'Bb0']) } }]],
  // A capo keeps every note sounding, so it is refused while an open string
  // would go below it: the notes are raised first.
  ['capo', 1, (r): Action[] => [{ command: 'transpose', args: { semitones: '+5' } }, { command: 'capo', args: { fret: pick(r, ['2', '3', '5', 'none']) } }]],
  ['transpose', 1, (r, c) => [...(r(2) ? [selection(r, c)] : []), { command: 'transpose', args: { semitones: pick(r, ['2', '-3', '+12', '1']) } }]],
  ['plucking pattern', 1, (r, c) => [selection(r, c), { command: 'pluckPattern', args: { pattern: pick(r, ['pima', 'im', 'p, i, m']) } }]],
  ['bend amount', 1, (r, c) => [afterEntry(r, c), { keys: [stroke('KeyB')] }, { command: 'bendAmount', args: { amount: pick(r, ['1/4', '1/2', '1 1/2', '2']) } }]],
  ['undo', 5, (r) => [{ keys: Array.from({ length: 1 + r(3) }, () => mod('KeyZ')) }]],
  ['redo', 3, (r) => [{ keys: Array.from({ length: 1 + r(2) }, () => mod('KeyZ', { shift: true })) }]],
  ['caret move', 3, (r, c) => [r(3) ? somewhere(r, c) : selection(r, c)]],
  ['resize', 3, (r, c) => [{ width: pick(r, [700, 760, 860, 1000, 1130, 1300].filter((w) => w !== c.width)) }]],
];

const totalWeight = stepKinds.reduce((sum, [, weight]) => sum + weight, 0);

export function randomStep(rand: Random, ctx: StepContext): EditStep {
  let at = rand(totalWeight);
  for (const [kind, weight, make] of stepKinds) {
    if (at < weight) return { kind, actions: make(rand, ctx) };
    at -= weight;
  }
  throw new Error('no step kind');
}

export function contextOf(engine: EditorEngine, width: number): StepContext {
  return { entries: engine.entryCount, strings: engine.tuning.strings.length, width };
}

// Runs the step's actions on the engine as the shell would hand it the keys
// and the palette's commands, calling `refresh` after each key, command and
// caret move as the shell refreshes; a field a step left open is closed with
// Esc and queued effects are dropped. Answers the view width the step ends at.
export function applyStep(engine: EditorEngine, step: EditStep, width: number, refresh: () => void = () => {}): number {
  const key = (stroke: KeyStroke) => {
    if (!engine.claims(stroke)) return;
    engine.key(stroke);
    refresh();
  };
  for (const action of step.actions) {
    if ('width' in action) width = action.width;
    else if ('command' in action) {
      engine.runCommand(action.command, action.args ?? {});
      refresh();
    } else if ('keys' in action) {
      for (const stroke of action.keys) key(stroke);
    } else {
      key({ code: 'Escape' });
      engine.cursor = Math.min(Math.max(0, action.at), engine.entryCount);
      refresh();
      const select = action.select ?? 0;
      for (let i = 0; i < Math.abs(select); i++) key({ code: select > 0 ? 'ArrowRight' : 'ArrowLeft', shift: true });
    }
  }
  if (engine.status().field) key({ code: 'Escape' });
  engine.takeEffects();
  return width;
}

// The number of bars of the engine's document.
export function barCount(engine: EditorEngine): number {
  const beats = engine.viewModel().beats;
  return beats.length === 0 ? 1 : beats[beats.length - 1].bar + 1;
}

// Steps that build a document at its end: mostly notes, now and then
// everything else a piece holds.
const buildKinds = new Set(['notes at the end', 'chord by stacking', 'length', 'dot', 'triplet', 'tuplet', 'tie', 'legato chain', 'slide',
  'technique', 'palm mute or let ring', 'fingering', 'bar repeat', 'repeat', 'ending', 'time signature', 'key signature', 'tempo', 'section', 'rest']);

// Builds a document of at least `bars` bars in the engine from `seed`.
export function buildDocument(engine: EditorEngine, seed: number, bars: number): void {
  const rand = randomOf(seed * 7919 + bars);
  const width = 1000;
  for (let i = 0; ; i++) {
    if (i % 16 === 0 && barCount(engine) >= bars) break;
    const step = randomStep(rand, contextOf(engine, width));
    if (!buildKinds.has(step.kind)) continue;
    // Built at the end; marks at the last bars.
    const atEnd = step.actions.map((a): Action => ('at' in a && a.select === undefined ? { at: rand(3) ? engine.entryCount : Math.max(0, engine.entryCount - rand(8)) } : a));
    applyStep(engine, { kind: step.kind, actions: atEnd }, width);
  }
  engine.cursor = engine.entryCount;
}

// A step as one line for a report.
export function describeStep(step: EditStep): string {
  const key = (k: KeyStroke) => [k.ctrl && 'Ctrl', k.shift && 'Shift', k.alt && 'Alt', k.capsLock && 'Caps', k.code].filter(Boolean).join('+');
  const parts = step.actions.map((a) => {
    if ('width' in a) return `width ${a.width}`;
    if ('command' in a) return `${a.command} ${JSON.stringify(a.args ?? {})}`;
    if ('keys' in a) return a.keys.map(key).join(' ');
    return a.select ? `caret ${a.at} select ${a.select}` : `caret ${a.at}`;
  });
  return `${step.kind}: ${parts.join('; ')}`;
}
