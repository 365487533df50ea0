// A score too long to lay out whole is shown a window of its bars at a time,
// around the caret: the library holds and lays out only those bars, so that
// any document the reader takes opens and takes notes in bounded memory.
// The window moves when the caret comes near its edge. Within it everything
// is as for a whole score; bar numbers are the document's own.
import type { BeatRef, ScoreViewModel } from '../core/types.ts';
import { barsText, scoreTextParts, type ScoreTextParts } from './score-diff.ts';

// The most bars laid out at once, and how near its edge the caret may come
// before the window moves to have it in its middle again.
export const windowBars = 2000;
export const edgeBars = 100;
// A window that reaches the score's end begins half a window before the
// caret and grows with bars added there, up to this many, before it moves:
// a score typed at its end is laid out from there to the caret's line when
// the window moves, not a whole window, and far less often.
export const longestWindow = windowBars + 2 * edgeBars;

export interface BarWindow {
  first: number;
  count: number;
  // The window runs to the end of the score and grows with it.
  toEnd: boolean;
}

// The window to show for a score of `total` bars with the caret in bar
// `caretBar`: none for a score that is laid out whole, else `current` while
// the caret stays well inside it.
export function chooseWindow(total: number, caretBar: number, current: BarWindow | null): BarWindow | null {
  if (total <= windowBars) return null;
  if (current) {
    const end = current.toEnd ? total : current.first + current.count;
    const low = current.first + (current.first > 0 ? edgeBars : 0);
    const high = end - (end < total ? edgeBars : 0);
    const size = end - current.first;
    if (caretBar >= low && caretBar < high && size <= longestWindow) return { ...current, count: size };
  }
  const first = Math.max(0, caretBar - windowBars / 2);
  const toEnd = first + windowBars >= total;
  return { first, count: toEnd ? total - first : windowBars, toEnd };
}

function shifted(ref: BeatRef, first: number, count: number): BeatRef {
  const bar = ref.bar - first;
  return bar >= 0 && bar < count ? { bar, beat: ref.beat } : { bar: -1, beat: null };
}

// The document's bar that a model shown by the view begins with.
const firstBars = new WeakMap<ScoreViewModel, number>();
export function firstBarOf(model: ScoreViewModel): number {
  return firstBars.get(model) ?? 0;
}

// The model of the window's bars: their score text, read on its own, and the
// references of entries and finger marks counted from the window's first
// bar (an entry outside the window has none: bar -1).
export function windowModel(model: ScoreViewModel, parts: ScoreTextParts, window: BarWindow): ScoreViewModel {
  const { first, count } = window;
  const windowed: ScoreViewModel = {
    tex: barsText(parts, first, count),
    lineBreaks: model.lineBreaks.filter((bar) => bar > first && bar < first + count).map((bar) => bar - first),
    beats: model.beats.map((ref) => shifted(ref, first, count)),
    fingers: model.fingers.filter((f) => f.ref.bar >= first && f.ref.bar < first + count).map((f) => ({ ...f, ref: shifted(f.ref, first, count) })),
    fingerStack: model.fingerStack,
  };
  firstBars.set(windowed, first);
  return windowed;
}

// The document's bars in a window of a longer score: what print and tab
// playback cover.
export interface ShownBars {
  first: number;
  count: number;
  total: number;
}

// Keeps the window of the models shown one after another: the model the
// view should draw for a model of the whole score and the caret.
export function createScoreWindow(): {
  view(model: ScoreViewModel, cursor: number): ScoreViewModel;
  readonly window: BarWindow | null;
  readonly bars: ShownBars | null;
} {
  let window: BarWindow | null = null;
  let last: { model: ScoreViewModel; parts: ScoreTextParts } | null = null;
  let shown: { model: ScoreViewModel; window: BarWindow; windowed: ScoreViewModel } | null = null;
  return {
    get window() {
      return window;
    },
    get bars() {
      return window && last ? { first: window.first, count: window.count, total: last.parts.bars.length } : null;
    },
    view(model, cursor) {
      // The last entry's bar tells a score far shorter than the window
      // without reading its text.
      if (window === null && (model.beats.at(-1)?.bar ?? 0) < windowBars - edgeBars) return model;
      if (last?.model !== model) last = { model, parts: scoreTextParts(model.tex) };
      const total = last.parts.bars.length;
      const caretBar = model.beats[cursor]?.bar ?? total - 1;
      window = chooseWindow(total, caretBar, window);
      if (!window) return model;
      const same = shown && shown.model === model && shown.window.first === window.first && shown.window.count === window.count;
      if (!same) shown = { model, window, windowed: windowModel(model, last.parts, window) };
      return shown!.windowed;
    },
  };
}
