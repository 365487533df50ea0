// The score on screen made into a new score in place: the bars that differ
// from the new score (and their master bars) are taken from a score read
// from a stretch of the new score text, and every other bar stays the
// object the library laid out, with its links to its neighbours brought up
// to the new score. A bar differs when any value of it, its voices, beats
// and notes differs, links compared by where they lead: so a change that
// reaches further than its own bars (a key or a time signature in force up
// to the next change, a tie's fret, a slide's target) takes every bar it
// reaches. So the library can lay out again only from the first bar that
// differs, the lines it keeps show bars equal to those of the new score,
// nothing of an older score stays alive through them, and an edit reads
// only the bars around it.
import type * as AlphaTab from '@coderline/alphatab';

import type { ChangedBars } from './score-diff.ts';

type Model = typeof AlphaTab.model;
type Score = AlphaTab.model.Score;
type Bar = AlphaTab.model.Bar;
type Voice = AlphaTab.model.Voice;
type Beat = AlphaTab.model.Beat;
type Note = AlphaTab.model.Note;
type Loose = Record<string, unknown>;
// The library's record of a slur drawn over several beats (not exported).
interface Slur {
  originNote: Note;
  destinationNote: Note;
  segments: { fromNote: Note; toNote: Note }[];
}

// The members that point at another part of the score, by kind. Everything
// else a bar holds is its own.
const masterBarLinks = ['nextMasterBar', 'previousMasterBar'] as const;
const barLinks = ['nextBar', 'previousBar'] as const;
const beatLinks = ['previousBeat', 'nextBeat', 'effectSlurOrigin', 'effectSlurDestination'] as const;
const noteLinks = [
  'bendOrigin',
  'hammerPullOrigin',
  'hammerPullDestination',
  'slurOrigin',
  'slurDestination',
  'letRingDestination',
  'palmMuteDestination',
  'slideTarget',
  'slideOrigin',
  'tieOrigin',
  'tieDestination',
  'effectSlurOrigin',
  'effectSlurDestination',
] as const;
// Links that run on to a later note and back to an earlier one: a stretch of
// the score text cuts them where they cross its edge.
const onwardLinks = ['hammerPullDestination', 'slideTarget', 'effectSlurDestination', 'tieDestination', 'slurDestination', 'letRingDestination', 'palmMuteDestination'] as const;
const backLinks = ['hammerPullOrigin', 'slideOrigin', 'effectSlurOrigin', 'tieOrigin', 'slurOrigin', 'bendOrigin'] as const;
// Those a stretch may not cut. A tie may: the bars at a stretch's edges are
// never taken (only their links are brought up to the new score, and a link
// the stretch has none of stays), and a tie's notes are read alike whether
// its other end was read or not; a slur's record, say, would be cut short.
const uncutOnward = onwardLinks.filter((key) => key !== 'tieDestination');
const uncutBack = backLinks.filter((key) => key !== 'tieOrigin');

// How far a bar's values reach: a tie's origin is looked for up to three
// bars back, the next note on a string up to three bars on. A stretch of the
// new score is read with this many bars around what it brings in, and only
// the bars that far inside it are taken as the new score has them.
export const contextBars = 3;

// Members that say where a part stands or what it holds rather than what it
// is: the identity the library's bounds and pictures are keyed by, the
// structure (walked part by part), the neighbours (linked afresh), where a
// bar stands in the whole score, which a stretch does not know, and the
// repeat groups (built again for the whole score).
const notCompared = new Set([
  'id', 'index', 'start', 'score', 'staff', 'bar', 'voice', 'beat', 'voices', 'beats', 'notes',
  'nextMasterBar', 'previousMasterBar', 'nextBar', 'previousBar', 'previousBeat', 'nextBeat', 'repeatGroup',
]);

// Where a part of a score stands, by the bar numbering of the new score;
// null for what is no part of a score, '' for a bar that goes.
type Places = (x: object) => string | null;

function placesOf(model: Model, barAt: (index: number) => number | null): Places {
  const within = (owner: string | null, part: string) => (owner ? `${owner}${part}` : '');
  const place: Places = (x) => {
    if (x instanceof model.MasterBar) {
      const at = barAt(x.index);
      return at === null ? '' : `m${at}`;
    }
    if (x instanceof model.Bar) {
      const at = barAt(x.index);
      return at === null ? '' : `b${x.staff.track.index}.${x.staff.index}.${at}`;
    }
    if (x instanceof model.Voice) return within(place(x.bar), `v${x.index}`);
    if (x instanceof model.Beat) return within(place(x.voice), `e${x.index}`);
    if (x instanceof model.Note) return within(place(x.beat), `n${x.index}`);
    if (x instanceof model.Score || x instanceof model.Track || x instanceof model.Staff) return 'score';
    return null;
  };
  return place;
}

// Whether two values are the same: plain values alike, parts of a score at
// the same place, records (automations, tuplet groups, slurs, lookups) with
// the same members.
function sameValue(a: unknown, b: unknown, pa: Places, pb: Places, depth: number): boolean {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return Number.isNaN(a) && Number.isNaN(b);
  const x = pa(a);
  const y = pb(b);
  if (x !== null || y !== null) return x === y && x !== '';
  if (depth > 6) return true;
  if (Array.isArray(a)) return Array.isArray(b) && a.length === b.length && a.every((v, i) => sameValue(v, b[i], pa, pb, depth + 1));
  if (a instanceof Map)
    return b instanceof Map && a.size === b.size && [...a].every(([k, v]) => b.has(k) && sameValue(v, b.get(k), pa, pb, depth + 1));
  if (a instanceof Set) return b instanceof Set && sameValue([...a], [...b], pa, pb, depth + 1);
  return a.constructor === b.constructor && sameMembers(a, b, pa, pb, depth + 1);
}

function sameMembers(a: object, b: object, pa: Places, pb: Places, depth: number): boolean {
  const x = a as Loose;
  const y = b as Loose;
  const keys = Object.keys(x);
  if (keys.length !== Object.keys(y).length) return false;
  for (const key of keys) {
    if (notCompared.has(key) || typeof x[key] === 'function') continue;
    if (!(key in y) || !sameValue(x[key], y[key], pa, pb, depth)) return false;
  }
  return true;
}

function sameBar(a: Bar, b: Bar, pa: Places, pb: Places): boolean {
  if (!sameMembers(a, b, pa, pb, 0) || a.voices.length !== b.voices.length) return false;
  return a.voices.every((voice, v) => {
    const other = b.voices[v];
    if (!sameMembers(voice, other, pa, pb, 0) || voice.beats.length !== other.beats.length) return false;
    return voice.beats.every((beat, i) => {
      const twin = other.beats[i];
      if (!sameMembers(beat, twin, pa, pb, 0) || beat.notes.length !== twin.notes.length) return false;
      return beat.notes.every((note, n) => sameMembers(note, twin.notes[n], pa, pb, 0));
    });
  });
}

// Whether a note of `bar` links (through `keys`) to a note whose bar index
// `over` picks.
function linksTo(bar: Bar | undefined, keys: readonly string[], over: (index: number) => boolean): boolean {
  if (!bar) return false;
  for (const voice of bar.voices)
    for (const beat of voice.beats)
      for (const note of beat.notes)
        for (const key of keys) {
          const target = (note as unknown as Loose)[key] as Note | null;
          if (target && over(target.beat.voice.bar.index)) return true;
        }
  return false;
}

// Whether a beat of `bar` begins or ends a legato slur whose other end's
// bar index `into` picks.
function beatLinksInto(bar: Bar, into: (index: number) => boolean): boolean {
  for (const voice of bar.voices)
    for (const beat of voice.beats)
      for (const target of [beat.effectSlurOrigin, beat.effectSlurDestination]) if (target && into(target.voice.bar.index)) return true;
  return false;
}

// The part of the new score that `fresh` holds: its bars stand for the new
// score's bars `from` on; the new score has `count` bars. A piece (`piece`
// true) is taken only up to the change's last bar: the bars after it in
// `rendered` stay as they were for a later piece to take, `fresh` holds
// bars after it only so that the last ones were read as the whole text
// reads them, and `count` is the bar count of the score the piece makes.
export interface Stretch {
  from: number;
  count: number;
  piece?: boolean;
}

// Makes `rendered` the new score, taking every bar that differs from
// `fresh`, a score read from the stretch of the new score text that
// `stretch` gives (the whole text, or the changed bars with bars around
// them), and answers the bars to lay out again: `change` (the bars whose
// text changed) widened to every bar that differs or is drawn otherwise.
// Answers null, with nothing changed, when that cannot be done exactly: the
// scores differ in tracks or staves, or what differs, or a slur or tie,
// reaches the stretch's edge (read a longer stretch then).
export function graftChangedBars(model: Model, rendered: Score, fresh: Score, stretch: Stretch, change: ChangedBars): ChangedBars | null {
  const { from, count } = stretch;
  const piece = stretch.piece ?? false;
  if (piece && from + fresh.masterBars.length - 1 < change.last) return null;
  const to = piece ? change.last : from + fresh.masterBars.length - 1;
  const shift = change.last - change.oldLast;
  if (change.last - change.first + 1 < 0 || change.oldLast - change.first + 1 < 0 || rendered.tracks.length !== fresh.tracks.length) return null;
  if (rendered.masterBars.length + shift !== count || to >= count) return null;
  for (let t = 0; t < fresh.tracks.length; t++) {
    const staves = fresh.tracks[t].staves;
    if (staves.length !== rendered.tracks[t].staves.length) return null;
    for (let s = 0; s < staves.length; s++)
      if (staves[s].bars.length !== fresh.masterBars.length || rendered.tracks[t].staves[s].bars.length !== rendered.masterBars.length) return null;
  }
  // Where the new score's values are known: the stretch less its edges,
  // which are read without what lies beyond them (a piece was read with
  // the bars after its end).
  const keepFrom = from === 0 ? 0 : from + contextBars;
  const keepTo = to === count - 1 || piece ? to : to - contextBars;
  if (change.first < keepFrom || change.last > keepTo) return null;
  // The old place of a new bar outside the change, and the new place of an old bar.
  const oldIndex = (i: number) => (i < change.first ? i : i - shift);
  const oldPlaces = placesOf(model, (i) => (i < change.first ? i : i > change.oldLast ? i + shift : null));
  const freshPlaces = placesOf(model, (i) => from + i);
  const differs = (i: number): boolean => {
    if (!sameMembers(rendered.masterBars[oldIndex(i)], fresh.masterBars[i - from], oldPlaces, freshPlaces, 0)) return true;
    return fresh.tracks.some((track, t) =>
      track.staves.some((staff, s) => !sameBar(rendered.tracks[t].staves[s].bars[oldIndex(i)], staff.bars[i - from], oldPlaces, freshPlaces)),
    );
  };
  let first = change.first;
  let last = change.last;
  for (let i = keepFrom; i < change.first; i++)
    if (differs(i)) {
      first = i;
      break;
    }
  for (let i = keepTo; i > change.last; i--)
    if (differs(i)) {
      last = i;
      break;
    }
  // A bar links to notes up to three bars away: every bar that might link
  // into what differs must be known (after a piece, the bars of the next
  // piece are taken with it).
  if (first - contextBars < keepFrom && keepFrom > 0) return null;
  if (!piece && last + contextBars > keepTo && keepTo < count - 1) return null;
  const oldLast = last - shift;
  for (let t = 0; t < fresh.tracks.length; t++)
    for (let s = 0; s < fresh.tracks[t].staves.length; s++) {
      // Nothing may link over the stretch's edges: a note ties, slurs or
      // slides to one up to three bars away, a legato run further.
      const old = rendered.tracks[t].staves[s].bars;
      const oldTo = oldIndex(to);
      for (let j = Math.max(0, from - contextBars); j < from + contextBars; j++) {
        if (j < from && linksTo(old[j], uncutOnward, (index) => index >= from)) return null;
        if (j >= from && linksTo(old[j], uncutBack, (index) => index < from)) return null;
      }
      if (!piece)
        for (let j = oldTo - contextBars + 1; j <= oldTo + contextBars; j++) {
          if (j <= oldTo && linksTo(old[j], uncutOnward, (index) => index > oldTo)) return null;
          if (j > oldTo && linksTo(old[j], uncutBack, (index) => index <= oldTo)) return null;
        }
    }

  // Whether each bar's ending is drawn closed at its right: that depends on
  // where its repeat closes, which may be far from the change.
  const endingCloses = (mb: AlphaTab.model.MasterBar) => mb.alternateEndings !== 0 && mb.repeatGroup.closings.some((c) => c.index >= mb.index);
  const closedBefore = rendered.masterBars.map(endingCloses);

  // The bars that differ move in; the old ones go.
  const takenCount = last - first + 1;
  const dropped = oldLast - first + 1;
  const gone = new Set<object>(rendered.masterBars.slice(first, oldLast + 1));
  for (const track of rendered.tracks) for (const staff of track.staves) for (const bar of staff.bars.slice(first, oldLast + 1)) gone.add(bar);
  const newMasterBars = fresh.masterBars.slice(first - from, first - from + takenCount);
  for (const mb of newMasterBars) mb.score = rendered;
  rendered.masterBars.splice(first, dropped, ...newMasterBars);
  for (let t = 0; t < fresh.tracks.length; t++) {
    for (let s = 0; s < fresh.tracks[t].staves.length; s++) {
      const staff = rendered.tracks[t].staves[s];
      const newBars = fresh.tracks[t].staves[s].bars.slice(first - from, first - from + takenCount);
      for (const bar of newBars) bar.staff = staff;
      staff.bars.splice(first, dropped, ...newBars);
    }
  }

  const barOfPart = (x: object): Bar | null =>
    x instanceof model.Note ? x.beat.voice.bar : x instanceof model.Beat ? x.voice.bar : x instanceof model.Bar ? x : null;
  // A part of the stretch, as it now stands in `rendered` (the same object
  // where it was taken, its twin elsewhere). Indices of the stretch's bars
  // still count from its start here: they are set below.
  const beyond = (x: object): boolean => {
    const bar = x instanceof model.MasterBar ? x : barOfPart(x);
    return bar !== null && from + bar.index > to;
  };
  const twin = (x: unknown): unknown => {
    if (x === null || typeof x !== 'object') return x;
    // What lies after a piece is no part of the score yet.
    if (piece && beyond(x)) return null;
    if (x instanceof model.MasterBar) return rendered.masterBars[from + x.index];
    if (x instanceof model.Bar) return rendered.tracks[x.staff.track.index].staves[x.staff.index].bars[from + x.index];
    if (x instanceof model.Voice) return (twin(x.bar) as Bar).voices[x.index];
    if (x instanceof model.Beat) return (twin(x.voice) as Voice).beats[x.index];
    if (x instanceof model.Note) return (twin(x.beat) as Beat).notes[x.index];
    return x;
  };
  // The bars of the stretch as they now stand, whose parts the stretch knows.
  const inStretch = new Set<Bar>();
  for (const track of rendered.tracks) for (const staff of track.staves) for (let i = from; i <= to; i++) inStretch.add(staff.bars[i]);
  // A link the stretch has none of while the bar links beyond the stretch
  // (the beat before its first, the bar after its last, not a bar that went)
  // stays as it is.
  const link = (part: object, freshPart: object, keys: readonly string[]) => {
    const target = part as Loose;
    const source = freshPart as Loose;
    for (const key of keys) {
      const value = twin(source[key] ?? null);
      const now = target[key];
      if (now === value) continue;
      if (value === null && now !== null && typeof now === 'object') {
        const bar = barOfPart(now);
        // A piece's link to a part read after its end goes: that part is no
        // part of the score (yet).
        const readAfter = piece && bar !== null && bar.staff.track.score !== rendered;
        if (!readAfter && bar !== null && !inStretch.has(bar) && !gone.has(bar)) continue;
        if (now instanceof model.MasterBar && !gone.has(now) && (now.index < from || now.index > to)) continue;
      }
      target[key] = value;
    }
  };
  const slurs = new Set<Slur>();

  // The links of every bar of the stretch are the new score's.
  for (let i = from; i <= to; i++) link(rendered.masterBars[i], fresh.masterBars[i - from], masterBarLinks);
  for (let t = 0; t < fresh.tracks.length; t++) {
    for (let s = 0; s < fresh.tracks[t].staves.length; s++) {
      const bars = rendered.tracks[t].staves[s].bars;
      const freshBars = fresh.tracks[t].staves[s].bars;
      for (let i = from; i <= to; i++) {
        const bar = bars[i];
        const fromBar = freshBars[i - from];
        link(bar, fromBar, barLinks);
        for (let v = 0; v < bar.voices.length; v++) {
          const voice = bar.voices[v];
          const fromVoice = fromBar.voices[v];
          for (let b = 0; b < voice.beats.length; b++) {
            const beat = voice.beats[b];
            const fromBeat = fromVoice.beats[b];
            link(beat, fromBeat, beatLinks);
            for (let n = 0; n < beat.notes.length; n++) {
              const note = beat.notes[n];
              const fromNote = fromBeat.notes[n];
              link(note, fromNote, noteLinks);
              const slurred = note as unknown as { effectSlur: Slur | null };
              if (note !== fromNote) slurred.effectSlur = (fromNote as unknown as typeof slurred).effectSlur;
              if (slurred.effectSlur) slurs.add(slurred.effectSlur);
            }
          }
        }
      }
    }
  }
  // A slur that runs on past a piece keeps the notes read after it, for its
  // labels, until the next piece takes them.
  const slurTwin = (note: Note) => (twin(note) ?? note) as Note;
  for (const slur of slurs) {
    slur.originNote = slurTwin(slur.originNote);
    slur.destinationNote = slurTwin(slur.destinationNote);
    for (const segment of slur.segments) {
      segment.fromNote = slurTwin(segment.fromNote);
      segment.toNote = slurTwin(segment.toNote);
    }
  }
  // After a piece, its last bar is followed by the first bar it left.
  if (piece)
    for (const track of rendered.tracks)
      for (const staff of track.staves) {
        const lastTaken = staff.bars[to];
        const next = staff.bars[to + 1] ?? null;
        lastTaken.nextBar = next;
        if (next) next.previousBar = lastTaken;
      }

  // Where each bar from the first taken on stands in the whole score, its
  // start as the library's own reading gives it (a pickup bar lasts as long
  // as its notes).
  // Past the bars taken, with no bars come or gone, a bar that starts where
  // it did is followed by bars that do too.
  const masterBars = rendered.masterBars;
  for (let i = first; i < masterBars.length; i++) {
    const mb = masterBars[i];
    mb.index = i;
    const previous = i > 0 ? masterBars[i - 1] : null;
    mb.previousMasterBar = previous;
    if (previous) previous.nextMasterBar = mb;
    if (i === masterBars.length - 1) mb.nextMasterBar = null;
    const start = previous ? previous.start + previous.calculateDuration() : 0;
    if (shift === 0 && i > last && start === mb.start) break;
    mb.start = start;
  }
  for (const track of rendered.tracks)
    for (const staff of track.staves) {
      for (let i = first; i < staff.bars.length; i++) staff.bars[i].index = i;
      const filled = (staff as unknown as { _filledVoices: Set<number> })._filledVoices;
      for (const voice of (fresh.tracks[track.index].staves[staff.index] as unknown as { _filledVoices: Set<number> })._filledVoices)
        filled.add(voice);
    }
  rendered.rebuildRepeatGroups();
  // Laid out again too: bars whose notes link into a bar taken (what the
  // library drew of a tie or slur between them holds the old bar's notes),
  // and bars whose ending now closes otherwise.
  let layoutFirst = first;
  let layoutLast = last;
  const layOut = (i: number) => {
    layoutFirst = Math.min(layoutFirst, i);
    layoutLast = Math.max(layoutLast, i);
  };
  const taken = (index: number) => index >= first && index <= last;
  for (const track of rendered.tracks)
    for (const staff of track.staves)
      for (let i = from; i <= to; i++)
        if (!taken(i) && (linksTo(staff.bars[i], noteLinks, taken) || beatLinksInto(staff.bars[i], taken))) layOut(i);
  masterBars.forEach((mb, i) => {
    if (!taken(i) && endingCloses(mb) !== closedBefore[i < first ? i : i - shift]) layOut(i);
  });
  cutLinks(model, gone);
  return { first: layoutFirst, last: layoutLast, oldLast: layoutLast - shift };
}

// The parts that went keep no link to their neighbours: whatever still
// holds one of them (a glyph of the library's last full layout holds the
// first bar it had) would otherwise keep every part of every older score
// alive through the links from one to the next.
function cutLinks(model: Model, gone: ReadonlySet<object>): void {
  const cut = (part: object, keys: readonly string[]) => {
    for (const key of keys) (part as Loose)[key] = null;
  };
  for (const part of gone) {
    if (part instanceof model.MasterBar) {
      cut(part, masterBarLinks);
      continue;
    }
    cut(part, barLinks);
    for (const voice of (part as Bar).voices)
      for (const beat of voice.beats) {
        cut(beat, beatLinks);
        for (const note of beat.notes) cut(note, noteLinks);
      }
  }
}
