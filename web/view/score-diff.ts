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

// What a bar needs written before it to be read on its own: the time
// signature, key, clef and tempo in force at it (the score text writes them
// only where they change). Tempo is the score's own where no bar changed it.
function inForce(bars: readonly string[], bar: number, pattern: RegExp): string | null {
  for (let i = bar; i >= 0; i--) {
    const found = pattern.exec(bars[i]);
    if (found) return found[0];
  }
  return null;
}

const timeSignature = /\\ts\(\d+ \d+\)/;
const keySignature = /\\ks \S+/;
const clef = /\\clef \S+/;
const tempo = /\\tempo (\d+)/;

// The score text of `count` bars from `first` on: the header (its tempo the
// one in force at `first`), then those bars, the first of them with the
// time signature, key and clef in force written out where it does not write
// them itself. Read by the library, its bars are those bars of the whole
// score text, but for what reaches them from the bars before `first` (a tie
// into the first, a repeat begun before) and after the last.
export function barsText(parts: ScoreTextParts, first: number, count: number): string {
  const bars = parts.bars.slice(first, first + count);
  let header = parts.header;
  if (first > 0 && bars.length > 0) {
    const missing = [timeSignature, keySignature, clef]
      .filter((pattern) => !pattern.test(bars[0]))
      .map((pattern) => inForce(parts.bars, first, pattern))
      .filter((token): token is string => token !== null);
    if (missing.length > 0) bars[0] = `${missing.join(' ')} ${bars[0]}`;
    const changed = inForce(parts.bars, first - 1, tempo);
    if (changed) header = header.replace(/^\\tempo \d+$/m, changed);
  }
  return `${header}${bars.join(' | ')}\n`;
}
