// Which bars of the score changed between the score on screen and a new one.
// The score text is a few header lines and one line of bars separated by
// " | " (section names quoted, with no quote inside), and bar k of the text
// is bar k of the rendered score, so comparing the bar texts tells which bars
// the library must lay out again.

export interface ScoreTextParts {
  // Every line before the bars line, each with its line feed.
  header: string;
  bars: string[];
}

export function scoreTextParts(tex: string): ScoreTextParts {
  const body = tex.endsWith('\n') ? tex.slice(0, -1) : tex;
  const lineStart = body.lastIndexOf('\n') + 1;
  const line = body.slice(lineStart);
  const bars: string[] = [];
  let quoted = false;
  let start = 0;
  for (let i = 0; i < line.length; i++) {
    const c = line.charCodeAt(i);
    if (c === 34 /* " */) quoted = !quoted;
    else if (c === 124 /* | */ && !quoted) {
      bars.push(line.slice(start, i).trim());
      start = i + 1;
    }
  }
  bars.push(line.slice(start).trim());
  return { header: body.slice(0, lineStart), bars };
}

// The changed bars: `first` is the first in both scores; `last` (new
// numbering) and `oldLast` (old numbering) the last, each first − 1 when the
// change only removed or only added bars. Every bar before `first` and
// after the last is the same in both, at the same distance from the end.
export interface ChangedBars {
  first: number;
  last: number;
  oldLast: number;
}

function breakDifference(oldBreaks: readonly number[], nextBreaks: readonly number[]): number[] {
  const before = new Set(oldBreaks);
  const after = new Set(nextBreaks);
  return [...oldBreaks.filter((b) => !after.has(b)), ...nextBreaks.filter((b) => !before.has(b))];
}

// The bars that differ, counting a changed line break before bar b as a
// change of bars b − 1 and b (the line that ends and the one that begins
// there); null when nothing differs.
export function changedBars(
  oldBars: readonly string[],
  nextBars: readonly string[],
  oldBreaks: readonly number[],
  nextBreaks: readonly number[],
): ChangedBars | null {
  const shorter = Math.min(oldBars.length, nextBars.length);
  let first = 0;
  while (first < shorter && oldBars[first] === nextBars[first]) first++;
  let same = 0;
  while (
    oldBars.length - 1 - same >= first &&
    nextBars.length - 1 - same >= first &&
    oldBars[oldBars.length - 1 - same] === nextBars[nextBars.length - 1 - same]
  )
    same++;
  let last = nextBars.length - 1 - same;
  let oldLast = oldBars.length - 1 - same;
  const moved = breakDifference(oldBreaks, nextBreaks);
  if (first === nextBars.length && first === oldBars.length && moved.length === 0) return null;
  if (moved.length > 0) {
    const textChanged = first <= last || first <= oldLast;
    const from = Math.min(...moved.map((b) => Math.max(0, b - 1)));
    const to = Math.max(...moved);
    first = textChanged ? Math.min(first, from) : from;
    if (oldBars.length === nextBars.length) {
      last = Math.min(nextBars.length - 1, textChanged ? Math.max(last, to) : to);
      oldLast = last;
    } else {
      last = nextBars.length - 1;
      oldLast = oldBars.length - 1;
    }
  }
  return { first, last, oldLast };
}
