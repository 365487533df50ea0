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

// What the library shows: its score and the text it was made from. A score
// taken a piece at a time holds, from `pendingFrom` on, bars of the score
// before (`parts` says which texts): the next preparation takes them too.
export interface ShownScore {
  score: Score;
  parts: ScoreTextParts;
  lineBreaks: readonly number[];
  pendingFrom?: number;
}

// The library's render hints, with our layout's own: the first bar after the
// change whose line the re-layout may keep, and the last bar to lay out
// (the bars after it are not yet the new score's).
export interface UpdateHints {
  firstChangedMasterBar?: number;
  reuseViewport?: true;
  brindletUnchangedFrom?: number;
  brindletLayOutTo?: number;
  // A line laid out again that holds only bars before this one, as it held
  // them, draws what it drew.
  brindletSameBefore?: number;
}

export interface PreparedRender {
  score: Score;
  // Present for an update of the score on screen, or for a new score taken
  // a piece at a time.
  hints?: UpdateHints;
  shown: ShownScore;
}

export interface PrepareOptions {
  // The last bar that must be the new score's now (the bars in view and the
  // caret's): a change that reaches well past it is taken a piece at a
  // time, each piece at least `pieceBars` bars from where it begins, and
  // the rest by the next preparation of the same text. Without it, all at
  // once.
  limit?: number;
}

export const pieceBars = 32;
// A piece reaches at most this many bars past its first, however far below
// the bars in view and the caret's lie: a change near the top of a long
// score seen at its end is read a piece at a time, none holding the page
// for the whole score above the view.
export const atOnceBars = 48;

// The score to render for `tex` and `lineBreaks`: an update of `shown` when
// it may be one (the same header but for the tempo, the library still
// holding that score), else the new score. An update reads only a stretch
// of the new score text around the changed bars, longer where a slur or a
// tie runs over its edge. Throws when the text cannot be read.
export function prepareRender(
  at: ScoreModule,
  settings: AlphaTab.Settings,
  shown: ShownScore | null,
  tex: string,
  lineBreaks: readonly number[],
  options: PrepareOptions = {},
): PreparedRender {
  const parts = scoreTextParts(tex);
  const count = parts.bars.length;
  const { limit } = options;
  const pieceEnd = (first: number) =>
    limit === undefined ? Infinity : Math.max(Math.min(limit, first + atOnceBars) + contextBars, first + pieceBars);
  const asNew = (): PreparedRender => {
    const end = pieceEnd(0);
    if (end + 2 * contextBars >= count - 1) {
      const score = readScore(at, settings, tex, lineBreaks);
      return { score, shown: { score, parts, lineBreaks } };
    }
    // The first bars, read without the rest: the last of them may lack
    // what the bars after them give (a tie's other end), so the next piece
    // takes them again.
    const breaks = lineBreaks.filter((b) => b <= end);
    const score = readScore(at, settings, barsText(parts, 0, end + 1), breaks);
    const pieceParts = { header: parts.header, bars: parts.bars.slice(0, end + 1) };
    return {
      score,
      hints: { brindletLayOutTo: end - contextBars },
      shown: { score, parts: pieceParts, lineBreaks: breaks, pendingFrom: end + 1 - contextBars },
    };
  };
  if (!shown || withoutTempo(shown.parts.header) !== withoutTempo(parts.header)) return asNew();
  let change = changedBars(shown.parts.bars, parts.bars, shown.lineBreaks, lineBreaks);
  // The score's tempo is the first bar's (its tempo automation): a change
  // of it is a change of that bar.
  if (shown.parts.header !== parts.header) change = change ? { ...change, first: 0 } : { first: 0, last: 0, oldLast: 0 };
  // What a piece left is taken now.
  const pending = shown.pendingFrom;
  if (pending !== undefined) change = { first: Math.min(change?.first ?? pending, pending), last: count - 1, oldLast: shown.parts.bars.length - 1 };
  if (change === null) return asNew();
  const end = pieceEnd(change.first);
  let taken: ChangedBars | null = null;
  for (let around = 2 * contextBars; taken === null; around *= 4) {
    const from = Math.max(0, change.first - around);
    const to = Math.min(count - 1, Math.max(change.first, change.last) + around);
    if (to > end + 2 * contextBars) return asPiece(at, settings, shown, parts, lineBreaks, change, end);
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
  const hints: UpdateHints = {
    firstChangedMasterBar: Math.max(0, taken.first - 2),
    reuseViewport: true,
    // A bar's bar lines follow its neighbours' (a repeat that ends or
    // begins there, the score's end): a line laid out again as it was draws
    // what it drew only where none of its bars is next to a changed one.
    brindletSameBefore: Math.min(taken.first - 1, count - 1, shown.parts.bars.length - 1),
  };
  // A line after the change is kept only from the second bar after it on, so
  // that nothing it draws reaches into a changed bar (a tie, a slur).
  if (taken.last + 2 < count) hints.brindletUnchangedFrom = taken.last + 2;
  return { score: shown.score, hints, shown: { score: shown.score, parts, lineBreaks } };
}

// The change taken up to bar `end` only: the bars after it stay those of the
// score on screen (for insertions and deletions, the change's last bars),
// and are laid out once a later piece has taken them; the layout stops short
// of them, where nothing it draws reaches them.
function asPiece(
  at: ScoreModule,
  settings: AlphaTab.Settings,
  shown: ShownScore,
  parts: ScoreTextParts,
  lineBreaks: readonly number[],
  change: ChangedBars,
  end: number,
): PreparedRender {
  const oldBars = shown.parts.bars;
  const oldEnd = Math.min(end, change.oldLast);
  const shift = end - oldEnd;
  const bars = [...parts.bars.slice(0, end + 1), ...oldBars.slice(oldEnd + 1)];
  const breaks = [...lineBreaks.filter((b) => b <= end), ...shown.lineBreaks.filter((b) => b > oldEnd + 1).map((b) => b + shift)];
  const readTo = Math.min(parts.bars.length - 1, end + contextBars);
  for (let around = 2 * contextBars; ; around *= 4) {
    const from = Math.max(0, change.first - around);
    const fresh = readScore(at, settings, barsText(parts, from, readTo - from + 1), []);
    const taken = graftChangedBars(at.model, shown.score, fresh, { from, count: bars.length, piece: true }, { first: change.first, last: end, oldLast: oldEnd });
    if (taken) {
      shown.score.tracks[0].lineBreaks = breaks.length > 0 ? new Set(breaks) : undefined;
      return {
        score: shown.score,
        hints: { firstChangedMasterBar: Math.max(0, taken.first - 2), reuseViewport: true, brindletLayOutTo: end - contextBars },
        shown: { score: shown.score, parts: { header: parts.header, bars }, lineBreaks: breaks, pendingFrom: end + 1 },
      };
    }
    if (from === 0) throw new Error('a piece of the score could not be taken');
  }
}

// The header lines but the score's tempo.
function withoutTempo(header: string): string {
  return header.replace(/^\\tempo \d+\n/m, '');
}
