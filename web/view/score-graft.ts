// The score on screen made into a new score in place: the new score's changed
// bars (and their master bars) take the places of the old ones, and every
// other bar stays the object the library laid out, with its links to its
// neighbours and its context-derived values brought up to those of the new
// score. So the library can lay out again only from the first changed bar;
// the lines it keeps still show bars of the score it holds; and nothing of an
// older score stays alive through them.
import type * as AlphaTab from '@coderline/alphatab';

import type { ChangedBars } from './score-diff.ts';

type Model = typeof AlphaTab.model;
type Score = AlphaTab.model.Score;
type MasterBar = AlphaTab.model.MasterBar;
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

// Values that a bar takes from its neighbours (a tie's fret, whether a note
// is a tie's end, where the bar stands) can differ next to changed bars; the
// window of bars around them whose own values are brought up to the new
// score's. A tie is looked for up to three bars back.
const contextBars = 3;

// Members never copied: the identity the library's bounds and pictures are
// keyed by, and the structure and owned records a bar keeps.
const ownMembers = new Set(['id', 'staff', 'bar', 'voice', 'beat', 'voices', 'beats', 'notes', 'tupletGroup', 'graceGroup']);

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

// Copies the plain values (numbers, text, flags) in which `from` differs.
function copyValues(to: object, from: object): void {
  const target = to as Loose;
  for (const [key, value] of Object.entries(from)) {
    if (ownMembers.has(key) || (value !== null && typeof value === 'object') || typeof value === 'function') continue;
    if (target[key] !== value) target[key] = value;
  }
}

// Makes `rendered` the score `fresh` is, taking the bars `change` names from
// `fresh`. Answers false, with nothing changed, when the scores differ in
// anything else than those bars (tracks, staves, the shape of a bar).
export function graftChangedBars(model: Model, rendered: Score, fresh: Score, change: ChangedBars): boolean {
  const { first, last, oldLast } = change;
  const taken = last - first + 1;
  const dropped = oldLast - first + 1;
  if (taken < 0 || dropped < 0 || rendered.tracks.length !== fresh.tracks.length) return false;
  if (rendered.masterBars.length - dropped !== fresh.masterBars.length - taken) return false;
  const shift = fresh.masterBars.length - rendered.masterBars.length;
  // The old place of a new bar outside the change.
  const oldIndex = (i: number) => (i < first ? i : i - shift);
  for (let t = 0; t < fresh.tracks.length; t++) {
    const staves = fresh.tracks[t].staves;
    if (staves.length !== rendered.tracks[t].staves.length) return false;
    for (let s = 0; s < staves.length; s++) {
      const bars = staves[s].bars;
      const old = rendered.tracks[t].staves[s].bars;
      if (bars.length !== fresh.masterBars.length || old.length !== rendered.masterBars.length) return false;
      for (let i = 0; i < first; i++) if (!sameShape(old[i], bars[i])) return false;
      for (let i = last + 1; i < bars.length; i++) if (!sameShape(old[oldIndex(i)], bars[i])) return false;
    }
  }

  // The changed bars move in.
  const newMasterBars = fresh.masterBars.slice(first, last + 1);
  for (const mb of newMasterBars) mb.score = rendered;
  rendered.masterBars.splice(first, dropped, ...newMasterBars);
  for (let t = 0; t < fresh.tracks.length; t++) {
    for (let s = 0; s < fresh.tracks[t].staves.length; s++) {
      const staff = rendered.tracks[t].staves[s];
      const newBars = fresh.tracks[t].staves[s].bars.slice(first, last + 1);
      for (const bar of newBars) bar.staff = staff;
      staff.bars.splice(first, dropped, ...newBars);
    }
  }

  // A part of the new score, as it now stands in `rendered` (the same
  // object inside the change, its twin outside).
  const twin = (x: unknown): unknown => {
    if (x === null || typeof x !== 'object') return x;
    if (x instanceof model.MasterBar) return rendered.masterBars[x.index];
    if (x instanceof model.Bar) return rendered.tracks[x.staff.track.index].staves[x.staff.index].bars[x.index];
    if (x instanceof model.Voice) return (twin(x.bar) as Bar).voices[x.index];
    if (x instanceof model.Beat) return (twin(x.voice) as Voice).beats[x.index];
    if (x instanceof model.Note) return (twin(x.beat) as Beat).notes[x.index];
    return x;
  };
  const link = (to: object, from: object, keys: readonly string[]) => {
    const target = to as Loose;
    const source = from as Loose;
    for (const key of keys) {
      const value = twin(source[key] ?? null);
      if (target[key] !== value) target[key] = value;
    }
  };
  // Groups that list parts of the score: the new score's, pointing at the parts now in place.
  const repeatGroups = new Set<AlphaTab.model.RepeatGroup>();
  const slurs = new Set<Slur>();

  const lastContext = shift === 0 ? last + contextBars : Infinity;
  const inContext = (i: number) => i >= first - contextBars && i <= lastContext;
  for (let i = 0; i < fresh.masterBars.length; i++) {
    const mb = rendered.masterBars[i];
    const from = fresh.masterBars[i];
    link(mb, from, masterBarLinks);
    if (from.repeatGroup) repeatGroups.add(from.repeatGroup);
    if (mb !== from) {
      copyValues(mb, from);
      mb.repeatGroup = from.repeatGroup;
    }
  }
  for (let t = 0; t < fresh.tracks.length; t++) {
    for (let s = 0; s < fresh.tracks[t].staves.length; s++) {
      const bars = rendered.tracks[t].staves[s].bars;
      const freshBars = fresh.tracks[t].staves[s].bars;
      for (let i = 0; i < bars.length; i++) {
        const bar = bars[i];
        const from = freshBars[i];
        const context = bar !== from && inContext(i);
        link(bar, from, barLinks);
        if (context) copyValues(bar, from);
        for (let v = 0; v < bar.voices.length; v++) {
          const voice = bar.voices[v];
          const fromVoice = from.voices[v];
          if (context) copyValues(voice, fromVoice);
          for (let b = 0; b < voice.beats.length; b++) {
            const beat = voice.beats[b];
            const fromBeat = fromVoice.beats[b];
            link(beat, fromBeat, beatLinks);
            if (context) {
              copyValues(beat, fromBeat);
              link(beat, fromBeat, beatNoteLinks);
              const lookups = beat as unknown as Record<string, Map<unknown, unknown>>;
              for (const key of beatNoteLookups) {
                const from = (fromBeat as unknown as typeof lookups)[key];
                lookups[key] = new Map([...from].map(([k, note]) => [k, twin(note)]));
              }
            }
            for (let n = 0; n < beat.notes.length; n++) {
              const note = beat.notes[n];
              const fromNote = fromBeat.notes[n];
              link(note, fromNote, noteLinks);
              const slurred = note as unknown as { effectSlur: Slur | null };
              if (note !== fromNote) slurred.effectSlur = (fromNote as unknown as typeof slurred).effectSlur;
              if (slurred.effectSlur) slurs.add(slurred.effectSlur);
              if (context) copyValues(note, fromNote);
            }
          }
        }
      }
    }
  }
  for (const group of repeatGroups) {
    group.masterBars = group.masterBars.map((mb) => twin(mb) as MasterBar);
    group.closings = group.closings.map((mb) => twin(mb) as MasterBar);
    group.opening = twin(group.opening) as MasterBar;
  }
  for (const slur of slurs) {
    slur.originNote = twin(slur.originNote) as Note;
    slur.destinationNote = twin(slur.destinationNote) as Note;
    for (const segment of slur.segments) {
      segment.fromNote = twin(segment.fromNote) as Note;
      segment.toNote = twin(segment.toNote) as Note;
    }
  }

  // What the score, its tracks and staves hold of all their bars.
  copyValues(rendered, fresh);
  const state = rendered as unknown as Loose;
  const freshState = fresh as unknown as Loose;
  state._currentRepeatGroup = freshState._currentRepeatGroup;
  state._openedRepeatGroups = freshState._openedRepeatGroups;
  for (let t = 0; t < fresh.tracks.length; t++) {
    const track = rendered.tracks[t];
    copyValues(track, fresh.tracks[t]);
    track.lineBreaks = fresh.tracks[t].lineBreaks;
    for (let s = 0; s < track.staves.length; s++) {
      const staff = track.staves[s] as unknown as Loose;
      const freshStaff = fresh.tracks[t].staves[s] as unknown as Loose;
      copyValues(staff, freshStaff);
      staff._filledVoices = freshStaff._filledVoices;
    }
  }
  return true;
}
