// Figures for the score view (run by tests/e2e/score-edits.bench.ts), in the
// program's own web view: what each kind of edit costs at 150 and 1,000
// bars, from the engine key (or palette command) to the first frame that
// shows it in view, to the score settled and to the next frame drawn, as the
// shell hands the view every refresh, and the longest the page was held
// (so a key waited) after that first frame, while the layout went on; for
// each, whether the view drew it as an update of the score on screen or as
// a new score, and how many lines it laid out again. Beside them, in the
// same run, alphaTab rendering the same score text in full, as every edit
// cost before.
import type { EditorEngine } from '../../../../web/core/core.ts';
import type { KeyStroke } from '../../../../web/core/types.ts';
import type { RenderTimes } from '../../../../web/view/score-view.ts';
import { applyStep, type Action } from '../../../node/edit-steps.ts';
import { figure, instructions, test } from '../suite.ts';
import { fullRenderer } from '../view/full-render.ts';
import { bassLine, startViewPage, type ViewPage } from '../view/setup.ts';

let page: ViewPage;

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x: number) => Math.round(x * 10) / 10;
const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
const mod = (code: string, shift = false) => ({ code, ctrl: true, ...(shift ? { shift: true } : {}) });

// Every bar of the benchmark's document holds six entries.
const barStart = (bar: number) => bar * 6;

interface Kind {
  name: string;
  // Where the caret goes (and what is selected) before the edit, untimed.
  before?: (engine: EditorEngine, bars: number, rep: number) => Action[];
  // The edit, timed. `rep` counts the repetitions: each changes the
  // document from what the one before left (an edit that gave the same
  // document again would draw nothing).
  edit: (rep: number, engine: EditorEngine, bars: number) => Action[];
}

const middle = (bars: number) => barStart(Math.floor(bars / 2));
const at = (entry: number): Action => ({ at: entry });
const keys = (...strokes: KeyStroke[]): Action => ({ keys: strokes });
const command = (id: string, args: Record<string, string> = {}): Action => ({ command: id, args });

const kinds: Kind[] = [
  { name: 'a fret key at the end', before: (e) => [at(e.entryCount)], edit: (r) => [keys({ code: r % 2 ? 'Digit3' : 'Digit5' })] },
  { name: 'a fret key over a note in bar 3', before: () => [at(barStart(2) + 1)], edit: (r) => [keys({ code: r % 2 ? 'Digit7' : 'Digit9' })] },
  { name: 'a fret key over a note in the middle', before: (_, b) => [at(middle(b) + 1)], edit: (r) => [keys({ code: r % 2 ? 'Digit7' : 'Digit9' })] },
  { name: 'a chord (a note stacked) in the middle', before: (_, b) => [at(middle(b) + 1)], edit: (r) => [keys({ code: 'Enter' }, { code: r % 2 ? 'Digit4' : 'Digit6', alt: true })] },
  { name: 'a rest over a note in the middle', before: (_, b) => [at(middle(b) + 2)], edit: (r) => [keys(r % 2 ? { code: 'Space' } : { code: 'Digit2' })] },
  { name: 'a note of another length in the middle', before: (_, b) => [at(middle(b))], edit: (r) => [keys({ code: 'Tab', ...(r % 2 ? { shift: true } : {}) }, { code: 'Digit2' })] },
  { name: 'a dot in the middle', before: (_, b) => [at(middle(b) + 3)], edit: () => [keys({ code: 'Period' })] },
  { name: 'a tie in the middle', before: (_, b) => [at(middle(b) + 2)], edit: (r) => [keys(r % 2 ? { code: 'Digit5' } : { code: 'Quote' })] },
  { name: 'a hammer-on in the middle', before: (_, b) => [at(middle(b) + 3)], edit: () => [keys({ code: 'KeyH' })] },
  { name: 'a slide in the middle', before: (_, b) => [at(middle(b) + 3)], edit: () => [keys({ code: 'KeyS' })] },
  { name: 'a dead note in the middle', before: (_, b) => [at(middle(b) + 3)], edit: () => [keys({ code: 'KeyX' })] },
  { name: 'a respelling in the middle', before: (_, b) => [at(middle(b) + 4)], edit: () => [keys({ code: 'KeyE' })] },
  {
    name: 'a note moved to another string in the middle',
    before: (_, b) => [at(middle(b) + 1), keys({ code: 'Digit5', ctrl: true })],
    edit: (r) => [keys({ code: r % 2 ? 'ArrowDown' : 'ArrowUp' })],
  },
  { name: 'fingers in the middle', before: (_, b) => [at(middle(b) + 3)], edit: (r) => [keys({ code: 'KeyF' }, { code: `Digit${1 + (r % 4)}` }, { code: 'Enter' })] },
  {
    name: 'a triplet in the middle',
    before: (_, b) => [at(middle(b) + 2)],
    edit: (r) => [keys({ code: 'Semicolon' }, { code: `Digit${1 + r}` }, { code: 'Digit2' }, { code: 'Digit3' }, { code: 'Semicolon' })],
  },
  { name: 'a note in insert mode in bar 3', before: () => [at(barStart(2) + 1)], edit: () => [keys(mod('KeyI'), { code: 'Digit4' }, mod('KeyI'))] },
  { name: 'a note deleted in bar 3', before: () => [at(barStart(2) + 2)], edit: () => [keys({ code: 'Backspace' })] },
  { name: 'a whole bar duplicated in the middle (Mod+D)', before: (_, b) => [{ at: middle(b), select: 6 }], edit: () => [keys(mod('KeyD'))] },
  {
    name: 'eight bars pasted in the middle',
    // The caret goes to the middle before the timed key: the move there (the
    // view scrolled across the score, the blocks there drawn) is no part of
    // the paste.
    before: (_, b, r) => [{ at: barStart(10 + 10 * r), select: 48 }, keys(mod('KeyC')), at(middle(b))],
    edit: () => [keys(mod('KeyV'))],
  },
  { name: 'the undo of a paste of eight bars', before: (_, b) => [{ at: barStart(10), select: 48 }, keys(mod('KeyC')), at(middle(b)), keys(mod('KeyV'))], edit: () => [keys(mod('KeyZ'))] },
  { name: 'a bar deleted in the middle', before: (_, b) => [{ at: middle(b), select: 6 }], edit: () => [keys({ code: 'Backspace' })] },
  { name: 'a bar repeat in the middle', before: (_, b) => [at(middle(b) + 6)], edit: () => [keys(mod('KeyD', true))] },
  {
    name: 'a repeat over two bars in the middle',
    before: (_, b) => [{ at: middle(b), select: 12 }],
    edit: (r) => [keys(mod('KeyR'), ...(r % 2 ? [{ code: 'Digit1' }] : []), { code: 'Enter' })],
  },
  {
    name: 'an ending in the middle',
    before: (_, b) => [{ at: middle(b), select: 12 }, keys(mod('KeyR'), { code: 'Enter' }), at(middle(b) + 7)],
    edit: () => [keys(mod('KeyE'))],
  },
  { name: 'a time signature at bar 1', before: () => [at(0)], edit: (r) => [command('timeSignature', { time: r % 2 ? '4/4' : '3/4' })] },
  { name: 'a time signature in the middle', before: (_, b) => [at(middle(b))], edit: (r) => [command('timeSignature', { time: r % 2 ? '4/4' : '3/4' })] },
  { name: 'a key signature at bar 1', before: () => [at(0)], edit: (r) => [command('keySignature', { keySig: r % 2 ? 'C' : 'A' })] },
  { name: 'a key signature in the middle', before: (_, b) => [at(middle(b))], edit: (r) => [command('keySignature', { keySig: r % 2 ? 'C' : 'A' })] },
  { name: 'a tempo at bar 1', before: () => [at(0)], edit: (r) => [command('tempo', { bpm: r % 2 ? '120' : '90' })] },
  { name: 'a tempo in the middle', before: (_, b) => [at(middle(b))], edit: (r) => [command('tempo', { bpm: r % 2 ? '120' : '90' })] },
  { name: 'a section on a new line in the middle', before: (_, b) => [at(middle(b))], edit: (r) => [r % 2 ? command('removeSection') : command('section', { label: 'Verse' })] },
  { name: 'a pickup bar', before: () => [at(0)], edit: (r) => [command('pickup', { beats: r % 2 ? '0' : '1' })] },
  { name: 'a string tuned', edit: (r) => [command('tuneString', { string: 'E', pitch: r % 2 ? 'E' : 'D' })] },
  { name: 'a tuning', edit: (r) => [command('tuning', { tuning: r % 2 ? 'Bass EADG' : 'Drop D' })] },
  { name: 'an undo of a note in the middle', before: (_, b) => [at(middle(b) + 1), keys({ code: 'Digit8' })], edit: () => [keys(mod('KeyZ'))] },
  {
    name: 'a redo of a note in the middle',
    before: (_, b, r) => [at(middle(b) + 1), keys({ code: `Digit${7 + r}` }), keys(mod('KeyZ'))],
    edit: () => [keys(mod('KeyZ', true))],
  },
];

// Hands the engine's state to the view as the shell's refresh does.
function show(engine: EditorEngine): void {
  page.view.show(() => engine.viewModel(), engine.cursor, engine.selection(), engine.upperOctave);
}

const layoutIds = () => new Set([...page.element.querySelectorAll<HTMLElement & { layoutResultId?: string }>('.at-surface > div')].map((b) => b.layoutResultId));

interface Measured {
  // Where the render spent its time (the view's account).
  parts: RenderTimes | null;
  // The key's own task, with the render it started.
  keyTask: number;
  inView: number;
  settled: number;
  drawn: number;
  held: number;
  fresh: boolean;
  laidOut: number;
  lines: number;
}

// The longest the page was held between two of its tasks from now until
// the answer is asked for: a message to itself, sent again as it arrives,
// comes between any two tasks, as a key would.
function watchHeld(): () => number {
  const channel = new MessageChannel();
  let last = performance.now();
  let longest = 0;
  channel.port1.onmessage = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);
  return () => {
    channel.port1.onmessage = null;
    channel.port1.close();
    return longest;
  };
}

// Whether the lines in view are laid out: the bounds of the lines laid out
// (those of a layout that goes on, from where it began, and those before)
// reach the bottom of the view.
function viewLaidOut(): boolean {
  const root = page.element.querySelector<HTMLElement>('.at-surface');
  const lines = page.api.boundsLookup?.staffSystems ?? [];
  if (!root || lines.length === 0) return false;
  const offset = root.getBoundingClientRect().top - page.element.getBoundingClientRect().top + page.element.scrollTop;
  const bottom = Math.min(page.element.scrollTop + page.element.clientHeight - offset, root.offsetHeight);
  const last = lines[lines.length - 1].realBounds;
  return last.y + last.h >= bottom - 1;
}

async function measure(engine: EditorEngine, actions: Action[]): Promise<Measured> {
  await nextFrame();
  await nextFrame();
  const score = page.api.score;
  const before = layoutIds();
  // From the key on, the key's own task (with the render it starts) too.
  const held = watchHeld();
  const start = performance.now();
  applyStep(engine, { kind: 'timed', actions }, 1000, () => show(engine));
  const keyTask = performance.now() - start;
  let settled: number | null = null;
  const settling = page.view.settled().then(() => (settled = performance.now() - start));
  // The first frame after the lines in view were laid out (while the rest
  // goes on) or after the score settled.
  let inView: number | null = null;
  while (inView === null) {
    await nextFrame();
    if (settled !== null || viewLaidOut()) inView = performance.now() - start;
  }
  await settling;
  const longest = held();
  await nextFrame();
  const drawn = performance.now() - start;
  const after = layoutIds();
  return {
    parts: page.view.diagnostics().renderMs,
    keyTask,
    inView,
    settled: settled!,
    drawn,
    held: longest,
    fresh: page.api.score !== score,
    laidOut: [...after].filter((id) => !before.has(id)).length,
    lines: after.size,
  };
}

async function measureResize(): Promise<Measured> {
  await nextFrame();
  const renders = page.view.diagnostics().renders;
  const held = watchHeld();
  const start = performance.now();
  page.element.style.width = page.element.style.width === '1130px' ? '1000px' : '1130px';
  let inView: number | null = null;
  while (page.view.diagnostics().renders === renders || inView === null) {
    await nextFrame();
    if (inView === null && page.view.diagnostics().renders > renders) inView = performance.now() - start;
    if (inView === null && page.view.diagnostics().layingOut && viewLaidOut()) inView = performance.now() - start;
    if (performance.now() - start > 120000) throw new Error('no re-layout at the new width');
  }
  await page.view.settled();
  const settled = performance.now() - start;
  const longest = held();
  await nextFrame();
  const drawn = performance.now() - start;
  return { parts: null, keyTask: 0, inView, settled, drawn, held: longest, fresh: false, laidOut: 0, lines: 0 };
}

function report(name: string, bars: number, runs: Measured[], path?: string): void {
  const last = runs[runs.length - 1];
  path ??= last.fresh ? 'a new score' : `an update, ${median(runs.map((r) => r.laidOut))} of ${last.lines} blocks laid out`;
  const of = (pick: (r: Measured) => number) => ms(median(runs.map(pick)));
  const parts = runs.every((r) => r.parts)
    ? `; model ${of((r) => r.parts!.model)}, read and graft ${of((r) => r.parts!.prepare)}, layout ${of((r) => r.parts!.layout)}, drawing ${of((r) => r.parts!.draw)} (finger marks ${of((r) => r.parts!.marks)})`
    : '';
  figure(
    `${name}, ${bars} bars: key → in view / settled / drawn; the key's task, and the page held at most from the key to settled (ms, median of ${runs.length})`,
    `${of((r) => r.inView)} / ${of((r) => r.settled)} / ${of((r) => r.drawn)}; key ${of((r) => r.keyTask)}, held ${of((r) => r.held)}; ${path}${parts}`,
  );
}

// A quicker look by hand: BRINDLET_EDIT_KINDS names some kinds (parts of
// their names, comma-separated), BRINDLET_EDIT_BARS the sizes.
const only = (instructions.kinds as string[] | undefined) ?? [];
const picked = kinds.filter((k) => only.length === 0 || only.some((part) => k.name.includes(part)));
const sizes = (instructions.bars as number[] | undefined) ?? [150, 1000];

for (const bars of sizes) {
  test(`each kind of edit at ${bars} bars`, async () => {
    page ??= await startViewPage();
    const reps = 3;
    const full = await fullRenderer();
    const text = (() => {
      const engine = page.core.createEngine({ platform: 'linux', doc: bassLine(page.core, bars) });
      try {
        return engine.keptText();
      } finally {
        engine.dispose();
      }
    })();
    const before: number[] = [];
    const tex = page.core.buildViewModel(bassLine(page.core, bars)).tex;
    for (let i = 0; i < 3; i++) before.push(await full.render(tex));
    figure(`the old full render, ${bars} bars (ms, median of 3)`, ms(median(before)));
    full.destroy();
    for (const kind of picked) {
      // Every kind starts from the same document and a new engine (its note
      // length and modes as they start), shown as the view shows an opened file.
      const engine = page.core.createEngine({ platform: 'linux' });
      try {
        engine.openFile(text);
        engine.cursor = engine.entryCount;
        show(engine);
        await page.view.settled();
        const runs: Measured[] = [];
        for (let rep = 0; rep < reps; rep++) {
          if (kind.before) {
            applyStep(engine, { kind: 'untimed', actions: kind.before(engine, bars, rep) }, 1000);
            show(engine);
            await page.view.settled();
          }
          runs.push(await measure(engine, kind.edit(rep, engine, bars)));
        }
        report(kind.name, bars, runs);
      } finally {
        engine.dispose();
      }
    }
    const engine = page.core.createEngine({ platform: 'linux' });
    try {
      engine.openFile(text);
      show(engine);
      await page.view.settled();
      const resized: Measured[] = [];
      for (let rep = 0; rep < reps; rep++) resized.push(await measureResize());
      report('a resize, 1000 ↔ 1130 px', bars, resized, 'laid out afresh');
      page.element.style.width = '';
    } finally {
      engine.dispose();
    }
  }, { timeoutMs: 900000 });
}

// Whether the caret is drawn inside the view.
function caretInView(): boolean {
  if (!page.view.diagnostics().caretRect) return false;
  const caret = page.element.querySelector<HTMLElement>('.overlay > .caret');
  if (!caret || caret.hidden) return false;
  const box = caret.getBoundingClientRect();
  const view = page.element.getBoundingClientRect();
  return box.height > 0 && box.top >= view.top && box.bottom <= view.bottom;
}

// A score longer than the window: the caret taken from its start to its end
// (as Mod+Home and Mod+End do), each a move of the window. Key → the caret drawn in view
// with its line, and → settled.
if (only.length === 0 || only.some((part) => 'a window move'.includes(part))) {
  test('a window move in a long score', async () => {
    page ??= await startViewPage();
    const bars = 3000;
    // No two stretches of bars alike, as in a song: the benchmark's own line
    // repeats every two bars, so that windows an even number of bars apart
    // read the same text.
    const doc = bassLine(page.core, bars);
    let seed = 7;
    for (const entry of doc.tracks[0].entries) {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      entry.notes[0].fret = (seed >>> 16) % 12;
    }
    const engine = page.core.createEngine({ platform: 'linux', doc });
    try {
      const start = { at: 0 };
      applyStep(engine, { kind: 'untimed', actions: [start] }, 1000);
      show(engine);
      await page.view.settled();
      const inView: number[] = [];
      const settledAfter: number[] = [];
      let moved = page.view.shownBars();
      for (let rep = 0; rep < 3; rep++) {
        await nextFrame();
        const began = performance.now();
        applyStep(engine, { kind: 'timed', actions: [{ at: engine.entryCount }] }, 1000, () => show(engine));
        let settled: number | null = null;
        const settling = page.view.settled().then(() => (settled = performance.now() - began));
        let shown: number | null = null;
        while (shown === null) {
          await nextFrame();
          // (The caret at the end lies far below the top: the view has scrolled.)
          if (page.element.scrollTop > 0 && caretInView()) shown = performance.now() - began;
          if (performance.now() - began > 120000) throw new Error('the caret never came into view');
        }
        await settling;
        inView.push(shown);
        settledAfter.push(settled!);
        moved = page.view.shownBars();
        applyStep(engine, { kind: 'untimed', actions: [start] }, 1000);
        show(engine);
        await page.view.settled();
      }
      figure(
        `the caret taken from the start of 3000 bars to the end, the window moving to bars ${moved ? `${moved.first + 1}–${moved.first + moved.count}` : '?'} (ms, median of 3)`,
        `key → the caret in view ${ms(median(inView))}, → settled ${ms(median(settledAfter))}`,
      );
    } finally {
      engine.dispose();
    }
  }, { timeoutMs: 900000 });
}
