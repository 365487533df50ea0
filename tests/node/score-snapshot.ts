// Plain snapshots of what the notation library made of a score, for the
// differential test of the score view: the bounds the caret, the selection
// and the play cursor are placed by (every system, bar, beat and note head,
// and what the lookups find for each beat and bar), compared with a
// tolerance on numbers; and the score model itself, compared part by part
// (every value of every bar, beat and note the layout and the MIDI are made
// from).
import type * as AlphaTab from '@coderline/alphatab';

type Score = AlphaTab.model.Score;
type BoundsLookup = AlphaTab.rendering.BoundsLookup;
type Bounds = AlphaTab.rendering.Bounds;

export type Snapshot = null | boolean | number | string | Snapshot[] | { [key: string]: Snapshot };

const box = (b: Bounds | null | undefined): Snapshot => (b ? [b.x, b.y, b.w, b.h] : null);

// Where a beat stands in the score: bar, voice and beat index.
function beatPath(beat: AlphaTab.model.Beat): string {
  return `${beat.voice.bar.index}.${beat.voice.index}.${beat.index}`;
}

export function boundsSnapshot(lookup: BoundsLookup | null, score: Score | null): Snapshot {
  if (!lookup || !score) return null;
  const systems = lookup.staffSystems.map((system) => ({
    real: box(system.realBounds),
    visual: box(system.visualBounds),
    bars: system.bars.map((mb) => ({
      index: mb.index,
      line: box(mb.lineAlignedBounds),
      real: box(mb.realBounds),
      visual: box(mb.visualBounds),
      staves: mb.bars.map((bar) => ({
        real: box(bar.realBounds),
        visual: box(bar.visualBounds),
        beats: bar.beats.map((beat) => ({
          at: beatPath(beat.beat),
          real: box(beat.realBounds),
          visual: box(beat.visualBounds),
          x: beat.onNotesX,
          notes: (beat.notes ?? []).map((note) => box(note.noteHeadBounds)),
        })),
      })),
    })),
  }));
  // What the caret, the selection and the play cursor look up.
  const found: Snapshot[] = [];
  for (const staff of score.tracks[0]?.staves ?? [])
    for (const bar of staff.bars) {
      const master = lookup.findMasterBarByIndex(bar.index);
      found.push(`bar ${bar.index}`, master ? box(master.realBounds) : null);
      for (const voice of bar.voices)
        for (const beat of voice.beats) {
          const all = lookup.findBeats(beat) ?? [];
          found.push(beatPath(beat), all.map((b) => [b.barBounds.masterBarBounds.index, box(b.realBounds)]));
        }
    }
  return { systems, found };
}

// Members that are no part of what a score is: the ids the library keys its
// bounds and pictures by (kept bars keep theirs) and the links up to a
// part's owner.
const skipped = new Set(['id', 'score', 'staff', 'track', 'bar', 'voice', 'beat', 'masterBar']);

// The first place where two scores differ in any value of any master bar,
// track, staff, bar, voice, beat or note (links compared by where they
// lead, numbers within `tolerance`), or null.
export function modelDifference(at: { model: typeof AlphaTab.model }, a: Score | null, b: Score | null, tolerance = 0.01): string | null {
  if (!a || !b) return a === b ? null : 'one score is missing';
  const { MasterBar, Bar, Voice, Beat, Note, Track, Staff, Score: ScoreClass } = at.model;
  // A link to another part of the score is compared as where that part stands.
  const pathOf = (x: object): string | null => {
    if (x instanceof ScoreClass) return 'score';
    if (x instanceof MasterBar) return `masterBar ${x.index}`;
    if (x instanceof Track) return `track ${x.index}`;
    if (x instanceof Staff) return `staff ${x.track.index}.${x.index}`;
    if (x instanceof Bar) return `bar ${x.staff.index}.${x.index}`;
    if (x instanceof Voice) return `voice ${x.bar.index}.${x.index}`;
    if (x instanceof Beat) return `beat ${beatPath(x)}`;
    if (x instanceof Note) return `note ${beatPath(x.beat)}.${x.index}`;
    return null;
  };
  const show = (v: unknown) => (v !== null && typeof v === 'object' ? (pathOf(v) ?? v.constructor.name) : JSON.stringify(v));
  const value = (x: unknown, y: unknown, where: string, depth: number): string | null => {
    if (x === y) return null;
    if (typeof x === 'number' && typeof y === 'number') return Math.abs(x - y) < tolerance || (Number.isNaN(x) && Number.isNaN(y)) ? null : `${where}: ${x} instead of ${y}`;
    if (x === null || y === null || x === undefined || y === undefined || typeof x !== 'object' || typeof y !== 'object')
      return `${where}: ${show(x)} instead of ${show(y)}`;
    const px = pathOf(x);
    const py = pathOf(y);
    if (px !== null || py !== null) return px === py ? null : `${where}: ${px} instead of ${py}`;
    if (depth > 6) return null;
    if (Array.isArray(x) || Array.isArray(y)) {
      if (!Array.isArray(x) || !Array.isArray(y)) return `${where}: a list against a record`;
      if (x.length !== y.length) return `${where}: ${x.length} items instead of ${y.length}`;
      for (let i = 0; i < x.length; i++) {
        const found = value(x[i], y[i], `${where}[${i}]`, depth + 1);
        if (found) return found;
      }
      return null;
    }
    if (x instanceof Map || y instanceof Map) {
      if (!(x instanceof Map) || !(y instanceof Map)) return `${where}: a map against a record`;
      if (x.size !== y.size) return `${where}: ${x.size} entries instead of ${y.size}`;
      for (const [k, v] of x) {
        const found = value(v, y.get(k), `${where}[${String(k)}]`, depth + 1);
        if (found) return found;
      }
      return null;
    }
    if (x instanceof Set || y instanceof Set) return value([...(x as Set<unknown>)], [...(y as Set<unknown>)], where, depth);
    if (x.constructor !== y.constructor) return `${where}: ${x.constructor.name} instead of ${y.constructor.name}`;
    return members(x, y, where, depth + 1, []);
  };
  const members = (x: object, y: object, where: string, depth: number, children: string[]): string | null => {
    const ox = x as Record<string, unknown>;
    const oy = y as Record<string, unknown>;
    const keys = new Set([...Object.keys(ox), ...Object.keys(oy)]);
    for (const key of keys) {
      if (skipped.has(key) || children.includes(key) || typeof ox[key] === 'function' || typeof oy[key] === 'function') continue;
      const found = value(ox[key], oy[key], `${where}.${key}`, depth);
      if (found) return found;
    }
    return null;
  };
  const parts = <T extends object>(xs: T[], ys: T[], where: string, children: string[], inner?: (x: T, y: T, where: string) => string | null): string | null => {
    if (xs.length !== ys.length) return `${where}: ${xs.length} instead of ${ys.length}`;
    for (let i = 0; i < xs.length; i++) {
      const found = members(xs[i], ys[i], `${where}[${i}]`, 0, children) ?? inner?.(xs[i], ys[i], `${where}[${i}]`) ?? null;
      if (found) return found;
    }
    return null;
  };
  return (
    parts(a.masterBars, b.masterBars, 'masterBars', []) ??
    parts(a.tracks, b.tracks, 'tracks', ['staves'], (t, u, w) =>
      parts(t.staves, u.staves, `${w}.staves`, ['bars'], (s, r, w2) =>
        parts(s.bars, r.bars, `${w2}.bars`, ['voices'], (bar, other, w3) =>
          parts(bar.voices, other.voices, `${w3}.voices`, ['beats'], (voice, v2, w4) =>
            parts(voice.beats, v2.beats, `${w4}.beats`, ['notes'], (beat, b2, w5) => parts(beat.notes, b2.notes, `${w5}.notes`, [])),
          ),
        ),
      ),
    )
  );
}

// The first place where two snapshots differ (numbers within `tolerance`
// count as equal), or null.
export function firstDifference(a: Snapshot, b: Snapshot, tolerance = 0.01, path = ''): string | null {
  if (typeof a === 'number' && typeof b === 'number') return Math.abs(a - b) < tolerance || (Number.isNaN(a) && Number.isNaN(b)) ? null : `${path}: ${a} instead of ${b}`;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return a === b ? null : `${path}: ${JSON.stringify(a)?.slice(0, 200)} instead of ${JSON.stringify(b)?.slice(0, 200)}`;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b)) return `${path}: a list against a record`;
    for (let i = 0; i < Math.min(a.length, b.length); i++) {
      const found = firstDifference(a[i], b[i], tolerance, `${path}[${i}]`);
      if (found) return found;
    }
    return a.length === b.length ? null : `${path}: ${a.length} items instead of ${b.length}`;
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    const found = firstDifference(a[key] ?? null, b[key] ?? null, tolerance, path ? `${path}.${key}` : key);
    if (found) return found;
  }
  return null;
}

// The first place where two texts differ, numbers in them compared within
// `tolerance`, or null.
export function textDifference(a: string, b: string, tolerance = 0.01): string | null {
  if (a === b) return null;
  const number = /-?\d+(?:\.\d+)?(?:e-?\d+)?/g;
  const split = (s: string) => {
    const parts: Array<string | number> = [];
    let last = 0;
    for (const m of s.matchAll(number)) {
      parts.push(s.slice(last, m.index), Number(m[0]));
      last = m.index! + m[0].length;
    }
    parts.push(s.slice(last));
    return parts;
  };
  const x = split(a);
  const y = split(b);
  let offset = 0;
  for (let i = 0; i < Math.min(x.length, y.length); i++) {
    const p = x[i];
    const q = y[i];
    const same = typeof p === 'number' && typeof q === 'number' ? Math.abs(p - q) < tolerance : p === q;
    if (!same) {
      const around = a.slice(Math.max(0, offset - 80), offset + 120);
      return `${JSON.stringify(p)} instead of ${JSON.stringify(q)} near …${around}…`;
    }
    offset += String(p).length;
  }
  return x.length === y.length ? null : `${x.length} parts instead of ${y.length}`;
}
