// The score on screen made into a new score in place: the changed bars (and
// their master bars) of a score read from a stretch of the new score text
// take the places of the old ones, and every other bar stays the object the
// library laid out, with its links to its neighbours and its context-derived
// values near the change brought up to those of the new score. So the
// library can lay out again only from the first changed bar, the lines it
// keeps still show bars of the score it holds, nothing of an older score
// stays alive through them, and an edit reads only the bars around it.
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
// A beat's own notes picked by their values, which a tie can change.
const beatNoteLinks = ['minNote', 'maxNote', 'maxStringNote', 'minStringNote'] as const;
const beatNoteLookups = ['noteStringLookup', 'noteValueLookup'] as const;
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

// How far a bar's values reach: a tie's origin is looked for up to three
// bars back, the next note on a string up to three bars on. A stretch of the
// new score is read with this many bars around what it brings in, and only
// the bars that far inside it are taken as the new score has them.
export const contextBars = 3;

// Members never copied: the identity the library's bounds and pictures are
// keyed by, the structure and owned records of a bar, and where a bar
// stands in the whole score, which a stretch does not know.
const ownMembers = new Set(['id', 'staff', 'bar', 'voice', 'beat', 'voices', 'beats', 'notes', 'tupletGroup', 'graceGroup']);
const placeMembers = new Set([...ownMembers, 'index', 'start']);

function sameShape(a: Bar, b: Bar): boolean {
  if (a.voices.length !== b.voices.length) return false;
  for (let v = 0; v < a.voices.length; v++) {
    const x = a.voices[v].beats;
    const y = b.voices[v].beats;
    if (x.length !== y.length) return false;
    for (let i = 0; i < x.length; i++) if (x[i].notes.length !== y[i].notes.length) return false;
  }
  return true;
}

// Copies the plain values (numbers, text, flags) in which `from` differs;
// links and records (objects, or none) are not values.
function copyValues(to: object, from: object, skip: ReadonlySet<string>): void {
  const target = to as Loose;
  for (const [key, value] of Object.entries(from)) {
    if (skip.has(key) || value === null || typeof value === 'object' || typeof value === 'function') continue;
    if (target[key] !== value) target[key] = value;
  }
}

// Whether a note of `bar` links (through `keys`) to a note whose bar lies on
// the far side of `edge`.
function linksOver(bar: Bar | undefined, keys: readonly string[], over: (index: number) => boolean): boolean {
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

// The part of the new score that `fresh` holds: its bars stand for the new
// score's bars `from` on; the new score has `count` bars.
export interface Stretch {
  from: number;
  count: number;
}

// Makes `rendered` the new score, taking the bars `change` names from
// `fresh`, a score read from the stretch of the new score text that
// `stretch` gives (the whole text, or the changed bars with
// `contextBars` × 2 bars around them where there are). Answers false, with
// nothing changed, when that cannot be done exactly: the scores differ in
// anything else than those bars (tracks, staves, the shape of a bar), or a
// slur or tie runs over the stretch's edge (read a longer stretch then).
export function graftChangedBars(model: Model, rendered: Score, fresh: Score, stretch: Stretch, change: ChangedBars): boolean {
  const { first, last, oldLast } = change;
  const { from, count } = stretch;
  const to = from + fresh.masterBars.length - 1;
  const shift = last - oldLast;
  const taken = last - first + 1;
  const dropped = oldLast - first + 1;
  if (taken < 0 || dropped < 0 || rendered.tracks.length !== fresh.tracks.length) return false;
  if (rendered.masterBars.length + shift !== count || to >= count) return false;
  // Where the new score's values are taken: the stretch less its edges,
  // which are read without what lies beyond them.
  const keepFrom = from === 0 ? 0 : from + contextBars;
  const keepTo = to === count - 1 ? to : to - contextBars;
  if (first - contextBars < keepFrom && keepFrom > 0) return false;
  if (last + contextBars > keepTo && keepTo < count - 1) return false;
  // The old place of a new bar outside the change.
  const oldIndex = (i: number) => (i < first ? i : i - shift);
  for (let t = 0; t < fresh.tracks.length; t++) {
    const staves = fresh.tracks[t].staves;
    if (staves.length !== rendered.tracks[t].staves.length) return false;
    for (let s = 0; s < staves.length; s++) {
      const bars = staves[s].bars;
      const old = rendered.tracks[t].staves[s].bars;
      if (bars.length !== fresh.masterBars.length || old.length !== rendered.masterBars.length) return false;
      for (let i = from; i < first; i++) if (!sameShape(old[i], bars[i - from])) return false;
      for (let i = last + 1; i <= to; i++) if (!sameShape(old[oldIndex(i)], bars[i - from])) return false;
      // Nothing may link over the stretch's edges: a note ties, slurs or
      // slides to one up to three bars away.
      const oldTo = oldIndex(to);
      for (let j = Math.max(0, from - contextBars); j < from + contextBars; j++) {
        if (j < from && linksOver(old[j], onwardLinks, (index) => index >= from)) return false;
        if (j >= from && linksOver(old[j], backLinks, (index) => index < from)) return false;
      }
      for (let j = oldTo - contextBars + 1; j <= oldTo + contextBars; j++) {
        if (j <= oldTo && linksOver(old[j], onwardLinks, (index) => index > oldTo)) return false;
        if (j > oldTo && linksOver(old[j], backLinks, (index) => index <= oldTo)) return false;
      }
    }
  }

  // The changed bars move in; the old ones go.
  const gone = new Set<object>(rendered.masterBars.slice(first, oldLast + 1));
  for (const track of rendered.tracks) for (const staff of track.staves) for (const bar of staff.bars.slice(first, oldLast + 1)) gone.add(bar);
  const newMasterBars = fresh.masterBars.slice(first - from, last - from + 1);
  for (const mb of newMasterBars) mb.score = rendered;
  rendered.masterBars.splice(first, dropped, ...newMasterBars);
  for (let t = 0; t < fresh.tracks.length; t++) {
    for (let s = 0; s < fresh.tracks[t].staves.length; s++) {
      const staff = rendered.tracks[t].staves[s];
      const newBars = fresh.tracks[t].staves[s].bars.slice(first - from, last - from + 1);
      for (const bar of newBars) bar.staff = staff;
      staff.bars.splice(first, dropped, ...newBars);
    }
  }

  // A part of the stretch, as it now stands in `rendered` (the same object
  // inside the change, its twin outside). Indices of the stretch's bars
  // still count from its start here: they are set below.
  const twin = (x: unknown): unknown => {
    if (x === null || typeof x !== 'object') return x;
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
  const barOfPart = (x: object): Bar | null =>
    x instanceof model.Note ? x.beat.voice.bar : x instanceof model.Beat ? x.voice.bar : x instanceof model.Bar ? x : null;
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
        if (bar !== null && !inStretch.has(bar) && !gone.has(bar)) continue;
        if (now instanceof model.MasterBar && !gone.has(now) && (now.index < from || now.index > to)) continue;
      }
      target[key] = value;
    }
  };
  const slurs = new Set<Slur>();

  // Context-derived values differ only near the change, unless bars moved;
  // the links of every bar of the stretch are the new score's.
  const valuesTo = shift === 0 ? Math.min(keepTo, last + contextBars) : keepTo;
  const valuesFrom = Math.max(keepFrom, first - contextBars);
  for (let i = from; i <= to; i++) {
    const mb = rendered.masterBars[i];
    const fromMb = fresh.masterBars[i - from];
    link(mb, fromMb, masterBarLinks);
    if (mb !== fromMb) copyValues(mb, fromMb, placeMembers);
  }
  for (let t = 0; t < fresh.tracks.length; t++) {
    for (let s = 0; s < fresh.tracks[t].staves.length; s++) {
      const bars = rendered.tracks[t].staves[s].bars;
      const freshBars = fresh.tracks[t].staves[s].bars;
      for (let i = from; i <= to; i++) {
        const bar = bars[i];
        const fromBar = freshBars[i - from];
        const context = bar !== fromBar && i >= valuesFrom && i <= valuesTo;
        link(bar, fromBar, barLinks);
        if (context) copyValues(bar, fromBar, placeMembers);
        for (let v = 0; v < bar.voices.length; v++) {
          const voice = bar.voices[v];
          const fromVoice = fromBar.voices[v];
          if (context) copyValues(voice, fromVoice, ownMembers);
          for (let b = 0; b < voice.beats.length; b++) {
            const beat = voice.beats[b];
            const fromBeat = fromVoice.beats[b];
            link(beat, fromBeat, beatLinks);
            if (context) {
              copyValues(beat, fromBeat, ownMembers);
              link(beat, fromBeat, beatNoteLinks);
              const lookups = beat as unknown as Record<string, Map<unknown, unknown>>;
              for (const key of beatNoteLookups) {
                const map = (fromBeat as unknown as typeof lookups)[key];
                lookups[key] = new Map([...map].map(([k, note]) => [k, twin(note)]));
              }
            }
            for (let n = 0; n < beat.notes.length; n++) {
              const note = beat.notes[n];
              const fromNote = fromBeat.notes[n];
              link(note, fromNote, noteLinks);
              const slurred = note as unknown as { effectSlur: Slur | null };
              if (note !== fromNote) slurred.effectSlur = (fromNote as unknown as typeof slurred).effectSlur;
              if (slurred.effectSlur) slurs.add(slurred.effectSlur);
              if (context) copyValues(note, fromNote, ownMembers);
            }
          }
        }
      }
    }
  }
  for (const slur of slurs) {
    slur.originNote = twin(slur.originNote) as Note;
    slur.destinationNote = twin(slur.destinationNote) as Note;
    for (const segment of slur.segments) {
      segment.fromNote = twin(segment.fromNote) as Note;
      segment.toNote = twin(segment.toNote) as Note;
    }
  }

  // Where each bar from the change on stands in the whole score.
  const masterBars = rendered.masterBars;
  for (let i = first; i < masterBars.length; i++) {
    const mb = masterBars[i];
    mb.index = i;
    const previous = i > 0 ? masterBars[i - 1] : null;
    mb.previousMasterBar = previous;
    if (previous) previous.nextMasterBar = mb;
    if (i === masterBars.length - 1) mb.nextMasterBar = null;
    mb.start = previous ? previous.start + (previous.isAnacrusis ? 0 : previous.calculateDuration()) : 0;
  }
  for (const track of rendered.tracks)
    for (const staff of track.staves) {
      for (let i = first; i < staff.bars.length; i++) staff.bars[i].index = i;
      const filled = (staff as unknown as { _filledVoices: Set<number> })._filledVoices;
      for (const voice of (fresh.tracks[track.index].staves[staff.index] as unknown as { _filledVoices: Set<number> })._filledVoices)
        filled.add(voice);
    }
  rendered.rebuildRepeatGroups();
  cutLinks(model, gone);
  return true;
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
