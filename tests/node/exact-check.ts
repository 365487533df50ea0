// The driver of the differential test of the score view, the same in the
// program's web view and in node: a document built from a seed, a seeded
// sequence of edit steps run through the real engine, after every step the
// drawn score compared (by a checker) with a fresh render of the same
// document at the same width, and on a mismatch the sequence and the
// document shrunk to a small one that still fails.
import type { Core, EditorEngine } from '../../web/core/core.ts';
import { applyStep, buildDocument, contextOf, describeStep, randomStep, type EditStep } from './edit-steps.ts';
import { randomOf } from './random-edits.ts';

export const startWidth = 1000;

// What compares the score view under test with a fresh render.
export interface Checker {
  // The document of a file text shown as a new score at `width`: the start
  // of a sequence.
  start(engine: EditorEngine, width: number): Promise<void>;
  // What the shell does after each key, command and caret move of a step.
  refresh(engine: EditorEngine): void;
  // After a step: the engine's document and caret shown as the shell shows
  // them (at `width`), compared with a fresh render of the document saved
  // and opened again. Answers the first difference, or null.
  check(engine: EditorEngine, width: number, changed: { doc: boolean; width: boolean }): Promise<string | null>;
}

export interface Failure {
  seed: number;
  // The step (counted from 0) after which the drawing differed.
  step: number;
  difference: string;
  text: string;
  steps: EditStep[];
}

export interface SeedRun {
  seed: number;
  bars: number;
  edits: number;
  ms: number;
  kinds: Record<string, number>;
  failure: Failure | null;
  shrunk: Failure | null;
}

// Runs `steps` from the document of `text`, checking after each; answers
// the first failing step with its difference, or null.
export async function runSteps(
  core: Core,
  checker: Checker,
  text: string,
  steps: readonly EditStep[],
): Promise<{ step: number; difference: string } | null> {
  const engine = core.createEngine({ platform: 'linux' });
  try {
    engine.openFile(text);
    engine.cursor = engine.entryCount;
    let width = startWidth;
    await checker.start(engine, width);
    for (let i = 0; i < steps.length; i++) {
      const revision = engine.revision;
      const next = applyStep(engine, steps[i], width, () => checker.refresh(engine));
      const difference = await checker.check(engine, next, { doc: engine.revision !== revision, width: next !== width });
      width = next;
      if (difference) return { step: i, difference };
    }
    return null;
  } finally {
    engine.dispose();
  }
}

// The document of `bars` bars that a seed starts from, as the document
// file's text without white space.
export function startDocument(core: Core, seed: number, bars: number): string {
  const engine = core.createEngine({ platform: 'linux' });
  try {
    buildDocument(engine, seed, bars);
    return engine.keptText();
  } finally {
    engine.dispose();
  }
}

// The number of bars to start a seed from, spread over [low, high] evenly on
// a log scale: short and long documents alike, the short ones (cheaper to
// check) more often.
export function barsOf(seed: number, low: number, high: number): number {
  const share = randomOf(seed * 31 + 7)(1000001) / 1000000;
  return Math.round(low * Math.pow(high / low, share));
}

// Generates and checks `edits` steps from a seed's document; a failure is
// shrunk within `shrinkMs`.
export async function runSeed(
  core: Core,
  checker: Checker,
  options: { seed: number; edits: number; bars: number; shrinkMs?: number; progress?: (done: number) => void },
): Promise<SeedRun> {
  const { seed, edits, bars } = options;
  const begun = Date.now();
  const text = startDocument(core, seed, bars);
  const rand = randomOf(seed);
  const engine = core.createEngine({ platform: 'linux' });
  const steps: EditStep[] = [];
  const kinds: Record<string, number> = {};
  let failure: Failure | null = null;
  try {
    engine.openFile(text);
    engine.cursor = engine.entryCount;
    let width = startWidth;
    await checker.start(engine, width);
    for (let i = 0; i < edits; i++) {
      const step = randomStep(rand, contextOf(engine, width));
      steps.push(step);
      kinds[step.kind] = (kinds[step.kind] ?? 0) + 1;
      const revision = engine.revision;
      const next = applyStep(engine, step, width, () => checker.refresh(engine));
      const difference = await checker.check(engine, next, { doc: engine.revision !== revision, width: next !== width });
      width = next;
      options.progress?.(i + 1);
      if (difference) {
        failure = { seed, step: i, difference, text, steps: steps.slice() };
        break;
      }
    }
  } finally {
    engine.dispose();
  }
  const ms = Date.now() - begun;
  const shrunk = failure ? await shrink(core, checker, failure, options.shrinkMs ?? 600000) : null;
  return { seed, bars, edits: steps.length, ms, kinds, failure, shrunk };
}

// The document of a file text without its entries [from, to), and the
// steps with their carets moved to where the same entries now stand.
function withoutEntries(core: Core, text: string, steps: readonly EditStep[], from: number, to: number): { text: string; steps: EditStep[] } {
  const engine = core.createEngine({ platform: 'linux' });
  try {
    engine.openFile(text);
    const doc = engine.doc;
    doc.tracks[0].entries.splice(from, to - from);
    engine.load(doc);
    const moved = (at: number) => (at >= to ? at - (to - from) : Math.min(at, from));
    return {
      text: engine.keptText(),
      steps: steps.map((step) => ({ ...step, actions: step.actions.map((a) => ('at' in a ? { ...a, at: moved(a.at) } : a)) })),
    };
  } finally {
    engine.dispose();
  }
}

function entryCountOf(core: Core, text: string): number {
  const engine = core.createEngine({ platform: 'linux' });
  try {
    engine.openFile(text);
    return engine.entryCount;
  } finally {
    engine.dispose();
  }
}

// A smaller document and fewer, shorter steps that still fail: the steps
// after the failing one go, then chunks of the document's entries, of the
// steps and of each step's keys, halving the chunks, while the time lasts.
export async function shrink(core: Core, checker: Checker, failure: Failure, budgetMs: number): Promise<Failure> {
  const end = Date.now() + budgetMs;
  let best = { ...failure, steps: failure.steps.slice(0, failure.step + 1) };
  const attempt = async (text: string, steps: EditStep[]): Promise<boolean> => {
    if (Date.now() > end) return false;
    const found = await runSteps(core, checker, text, steps);
    if (!found) return false;
    best = { ...best, text, steps: steps.slice(0, found.step + 1), step: found.step, difference: found.difference };
    return true;
  };
  // Chunks of a list taken out, largest first, while the failure stays.
  const chunks = async (length: () => number, without: (from: number, to: number) => Promise<boolean>) => {
    for (let size = Math.max(1, length() >> 1); size >= 1; size >>= 1)
      for (let from = 0; from < length(); ) if (!(await without(from, Math.min(length(), from + size)))) from += size;
  };
  for (let round = 0; round < 3 && Date.now() < end; round++) {
    const before = JSON.stringify(best);
    await chunks(() => best.steps.length, (from, to) => attempt(best.text, [...best.steps.slice(0, from), ...best.steps.slice(to)]));
    await chunks(() => entryCountOf(core, best.text), (from, to) => {
      const cut = withoutEntries(core, best.text, best.steps, from, to);
      return attempt(cut.text, cut.steps);
    });
    for (let s = 0; s < best.steps.length; s++)
      for (let a = 0; a < best.steps[s]?.actions.length; a++) {
        const action = best.steps[s].actions[a];
        if (!('keys' in action) || action.keys.length < 2) continue;
        await chunks(
          () => {
            const now = best.steps[s]?.actions[a];
            return now && 'keys' in now ? now.keys.length : 0;
          },
          (from, to) => {
            const steps = best.steps.map((step, i) =>
              i !== s ? step : { ...step, actions: step.actions.map((x, j) => (j === a && 'keys' in x ? { keys: [...x.keys.slice(0, from), ...x.keys.slice(to)] } : x)) },
            );
            return attempt(best.text, steps);
          },
        );
      }
    if (JSON.stringify(best) === before) break;
  }
  return best;
}

// A failure as the lines of a report: the seed, the difference and the
// document and steps that show it.
export function describeFailure(failure: Failure): string[] {
  return [
    `seed ${failure.seed}: after step ${failure.step + 1}: ${failure.difference}`,
    `  document: ${failure.text}`,
    ...failure.steps.map((step, i) => `  ${i + 1}. ${describeStep(step)}`),
  ];
}
