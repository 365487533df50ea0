// Where the editor's marks go, read from the notation library's bounds of the
// rendered score: the box of an entry, the caret, the beat on the tab staff
// and the vertical extents the self-test reports.
import type * as AlphaTab from '@coderline/alphatab';

import type { BeatRef } from '../core/types.ts';

type Score = AlphaTab.model.Score;
type Beat = AlphaTab.model.Beat;
type Bar = AlphaTab.model.Bar;
type Bounds = AlphaTab.rendering.Bounds;
type BoundsLookup = AlphaTab.rendering.BoundsLookup;
type BeatBounds = AlphaTab.rendering.BeatBounds;
type MasterBarBounds = AlphaTab.rendering.MasterBarBounds;
type MidiTickLookup = AlphaTab.midi.MidiTickLookup;

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

// The caret's left edge, top and height in the rendered score's coordinates.
export interface CaretRect {
  x: number;
  y: number;
  h: number;
}

// What the geometry reads: the score the library rendered and its bounds.
export interface Rendered {
  score: Score | null;
  lookup: BoundsLookup | null;
}

// A bar-repeat entry's box keeps this far inside its bar on each side.
const barRepeatInset = 6;

export function scoreBar(score: Score | null, index: number): Bar | null {
  return score?.tracks[0]?.staves[0]?.bars[index] ?? null;
}

// The library's beat for a reference: first track, staff and voice.
export function scoreBeat(score: Score | null, ref: BeatRef): Beat | null {
  if (ref.beat === null) return null;
  return scoreBar(score, ref.bar)?.voices[0]?.beats[ref.beat] ?? null;
}

// From the top line of the notation staff to the bottom line of the tab staff.
function lineBounds(master: MasterBarBounds): Bounds {
  return master.lineAlignedBounds ?? master.realBounds;
}

export function entryBox(r: Rendered, ref: BeatRef): Box | null {
  if (!r.lookup) return null;
  const beat = scoreBeat(r.score, ref);
  if (beat) {
    const bounds = r.lookup.findBeat(beat);
    if (!bounds) return null;
    const line = lineBounds(bounds.barBounds.masterBarBounds);
    return { x: bounds.realBounds.x, w: bounds.realBounds.w, y: line.y, h: line.h };
  }
  const master = r.lookup.findMasterBarByIndex(ref.bar);
  if (!master) return null;
  const line = lineBounds(master);
  return {
    x: master.realBounds.x + barRepeatInset,
    w: master.realBounds.w - 2 * barRepeatInset,
    y: line.y,
    h: line.h,
  };
}

// The caret before entry `cursor` of `beats`, or after the last one.
export function caretRect(
  r: Rendered,
  beats: readonly BeatRef[],
  cursor: number,
  simileNone: number,
): CaretRect | null {
  const lookup = r.lookup;
  if (!lookup || !r.score) return null;
  if (beats.length === 0) {
    const first = lookup.findMasterBarByIndex(0);
    if (!first) return null;
    const line = lineBounds(first);
    return { x: first.realBounds.x + 8, y: line.y, h: line.h };
  }
  if (cursor < beats.length) {
    const box = entryBox(r, beats[Math.max(0, cursor)]);
    return box ? { x: box.x - 2, y: box.y, h: box.h } : null;
  }
  const bars = r.score.tracks[0]?.staves[0]?.bars ?? [];
  const lastIndex = bars.length - 1;
  const last = bars[lastIndex];
  if (!last) return null;
  const voiceBeats = last.voices[0]?.beats ?? [];
  if (last.simileMark !== simileNone || voiceBeats.length === 0) {
    const master = lookup.findMasterBarByIndex(lastIndex);
    if (!master) return null;
    const line = lineBounds(master);
    return { x: master.realBounds.x + master.realBounds.w - 4, y: line.y, h: line.h };
  }
  const bounds = lookup.findBeat(voiceBeats[voiceBeats.length - 1]);
  if (!bounds) return null;
  const line = lineBounds(bounds.barBounds.masterBarBounds);
  return { x: bounds.realBounds.x + bounds.realBounds.w, y: line.y, h: line.h };
}

// The beat's bounds on the tab staff: of its bounds on all staves, the one
// lowest on the page.
export function tabBeatBounds(r: Rendered, ref: BeatRef): BeatBounds | null {
  const beat = scoreBeat(r.score, ref);
  if (!beat || !r.lookup) return null;
  const all = r.lookup.findBeats(beat);
  if (!all || all.length === 0) return null;
  return all.reduce((low, b) => (b.realBounds.y > low.realBounds.y ? b : low));
}

export type Extent = [top: number, bottom: number];

export interface FirstBeatBounds {
  beatReal: Extent;
  beatVisual: Extent;
  barReal: Extent;
  barVisual: Extent;
  masterReal: Extent;
  masterVisual: Extent;
  masterLine: Extent;
  system: Extent | null;
  bars: { real: Extent; visual: Extent }[];
}

function extent(b: Bounds): Extent {
  return [Math.round(b.y), Math.round(b.y + b.h)];
}

export function firstBeatBounds(r: Rendered, beats: readonly BeatRef[]): FirstBeatBounds | null {
  const first = beats[0];
  const tab = first ? tabBeatBounds(r, first) : null;
  if (!tab) return null;
  const master = tab.barBounds.masterBarBounds;
  return {
    beatReal: extent(tab.realBounds),
    beatVisual: extent(tab.visualBounds),
    barReal: extent(tab.barBounds.realBounds),
    barVisual: extent(tab.barBounds.visualBounds),
    masterReal: extent(master.realBounds),
    masterVisual: extent(master.visualBounds),
    masterLine: extent(lineBounds(master)),
    system: master.staffSystemBounds ? extent(master.staffSystemBounds.realBounds) : null,
    bars: master.bars.map((bar) => ({ real: extent(bar.realBounds), visual: extent(bar.visualBounds) })),
  };
}

// The tick at which playback of an entry starts: where the MIDI plays its
// beat the first time (a repeat before it is played twice, so the written
// position is not the played one), or for an entry without a rendered beat
// (a bar-repeat sign) where its master bar is first played; 0 when the entry
// or its bar is not in the rendered score. Without the MIDI's tick lookup the
// written position.
export function startTick(score: Score | null, ticks: MidiTickLookup | null, beats: readonly BeatRef[], entry: number): number {
  const ref = beats[entry];
  if (!ref || !score) return 0;
  const beat = scoreBeat(score, ref);
  if (beat) return ticks ? ticks.getBeatStart(beat) : beat.absolutePlaybackStart;
  const master = score.masterBars[ref.bar];
  if (!master) return 0;
  return ticks ? ticks.getMasterBarStart(master) : master.start;
}
