// How the score view hands a new score text to the library: as an update of
// the score on screen when only bars or the score's tempo changed (the bars
// that differ, which may reach past those whose text changed, grafted into
// it, laid out again from the line before the first of them, the lines
// after them kept, moved and numbered on), else as a new score.
import type * as AlphaTab from '@coderline/alphatab';

import { readScore } from '../document/read-score.ts';
import { barsText, changedBars, scoreTextParts, type ChangedBars, type ScoreTextParts } from './score-diff.ts';
import { contextBars, graftChangedBars } from './score-graft.ts';

type Score = AlphaTab.model.Score;

export interface ScoreModule {
  model: typeof AlphaTab.model;
  importer: typeof AlphaTab.importer;
}

// What the library shows: its score and the text it was made from.
export interface ShownScore {
  score: Score;
  parts: ScoreTextParts;
  lineBreaks: readonly number[];
}

// The library's render hints, with our layout's own: the first bar after the
// change whose line the re-layout may keep.
export interface UpdateHints {
  firstChangedMasterBar: number;
  reuseViewport: true;
  brindletUnchangedFrom?: number;
}

export interface PreparedRender {
  score: Score;
  // Present for an update of the score on screen; a new score has none.
  hints?: UpdateHints;
  shown: ShownScore;
}

// The score to render for `tex` and `lineBreaks`: an update of `shown` when
// it may be one (the same header, the library still holding that score),
// else the new score. An update reads only a stretch of the new score text
// around the changed bars, longer where a slur or a tie runs over its edge.
// Throws when the text cannot be read.
export function prepareRender(
  at: ScoreModule,
  settings: AlphaTab.Settings,
  shown: ShownScore | null,
  tex: string,
  lineBreaks: readonly number[],
): PreparedRender {
  const parts = scoreTextParts(tex);
  const asNew = (): PreparedRender => {
    const score = readScore(at, settings, tex, lineBreaks);
    return { score, shown: { score, parts, lineBreaks } };
  };
  if (!shown || withoutTempo(shown.parts.header) !== withoutTempo(parts.header)) return asNew();
  let change = changedBars(shown.parts.bars, parts.bars, shown.lineBreaks, lineBreaks);
  // The score's tempo is the first bar's (its tempo automation): a change
  // of it is a change of that bar.
  if (shown.parts.header !== parts.header) change = change ? { ...change, first: 0 } : { first: 0, last: 0, oldLast: 0 };
  if (change === null) return asNew();
  const count = parts.bars.length;
  let taken: ChangedBars | null = null;
  for (let around = 2 * contextBars; taken === null; around *= 4) {
    const from = Math.max(0, change.first - around);
    const to = Math.min(count - 1, Math.max(change.first, change.last) + around);
    const whole = from === 0 && to === count - 1;
    const fresh = readScore(at, settings, whole ? tex : barsText(parts, from, to - from + 1), []);
    taken = graftChangedBars(at.model, shown.score, fresh, { from, count }, change);
    if (taken === null && whole) return asNew();
  }
  const track = shown.score.tracks[0];
  track.lineBreaks = lineBreaks.length > 0 ? new Set(lineBreaks) : undefined;
  // Laid out again from the line of the second bar before the change: the
  // bar just before it may be drawn narrower now (it is no longer the last
  // one, say) and fit on the line before its own.
  const hints: UpdateHints = { firstChangedMasterBar: Math.max(0, taken.first - 2), reuseViewport: true };
  // A line after the change is kept only from the second bar after it on, so
  // that nothing it draws reaches into a changed bar (a tie, a slur).
  if (taken.last + 2 < count) hints.brindletUnchangedFrom = taken.last + 2;
  return { score: shown.score, hints, shown: { score: shown.score, parts, lineBreaks } };
}

// The header lines but the score's tempo.
function withoutTempo(header: string): string {
  return header.replace(/^\\tempo \d+\n/m, '');
}

