// The differential test of the score view, in the program's own web view:
// seeded sequences of every kind of edit (tests/node/edit-steps.ts) sent
// through the real engine as key strokes and palette commands, with caret
// moves, selections and resizes between them; after every step the view's
// drawing is compared with a fresh render of the same document (saved and
// opened again in a second engine, shown as a new score in a second view of
// the same width): every block's place and picture with its finger marks,
// the bounds the caret, the selection and the play cursor use, the score
// model the MIDI is made from, and the caret and the selection boxes
// (numbers within 0.01 px are equal); every block is drawn for it, and kept
// drawn (not taken away while out of view). A failure names its seed and a shrunk
// sequence, with a line that replays it in node
// (tests/node/exact-explore.ts replay '…').
//
// The test command runs a short part with fixed seeds. The long run gives
// the suite its seeds through the instructions, as tests/e2e/score-exact.run.ts
// does:
//   node --import tsx tests/e2e/score-exact.run.ts --seeds 1-40 --edits 250 --bars 10-500 --jobs 3
// and replays a failure it printed in the web view with --replay '<json>'.
import type { Core, EditorEngine } from '../../../../web/core/core.ts';
import type { AlphaTabModule } from '../../../../web/document/guitar-pro.ts';
import type { ScoreViewModel, TabEntry } from '../../../../web/core/types.ts';
import type { ScoreView } from '../../../../web/view/score-view.ts';
import { drawBlocksInView, isDrawn } from '../../../../web/view/blocks.ts';
import { barsOf, describeFailure, runSeed, runSteps, startWidth, type Checker, type Failure, type SeedRun } from '../../../node/exact-check.ts';
import { boundsSnapshot, firstDifference, modelDifference, textDifference, type Snapshot } from '../../../node/score-snapshot.ts';
import { e, n } from '../../../node/text-form-documents.ts';
import { consoleLines, figure, instructions, test, until } from '../suite.ts';
import { addScoreView, startViewPage, type ViewPage } from '../view/setup.ts';

type Api = ViewPage['api'];

interface Shown {
  view: ScoreView;
  element: HTMLElement;
  api: Api;
}

const renders = (shown: Shown) => shown.view.diagnostics().renders;
const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
const blocksOf = (shown: Shown) => [...shown.element.querySelectorAll<HTMLElement>('.at-surface > div')];

// Sets the view's width and waits for the re-layout the library makes of it.
async function setWidth(shown: Shown, width: number): Promise<void> {
  if (shown.element.style.width === `${width}px`) return;
  const before = renders(shown);
  const had = shown.api.score !== null;
  shown.element.style.width = `${width}px`;
  if (had) await until(`the re-layout at ${width} px`, () => renders(shown) > before, 120000);
  await shown.view.settled();
}

// The library takes a block's picture away while the block is far out of
// view and gives it back when it comes near (the view then places its
// finger marks again): here every block keeps what it shows, so that all
// of them can be compared at once. What comes into view is still drawn by
// the view itself.
function holdPictures(api: Api): void {
  const facade = api.uiFacade as unknown as { _intersectionObserver: IntersectionObserver };
  facade._intersectionObserver.disconnect();
  facade._intersectionObserver = { observe() {}, unobserve() {}, disconnect() {} } as unknown as IntersectionObserver;
}

// Every block drawn, as a user who scrolls there sees it, and its finger marks placed.
async function drawEverything(shown: Shown): Promise<void> {
  drawBlocksInView(shown.api, shown.element, 1e9);
  await until('every block to be drawn', () => blocksOf(shown).every((b) => b.style.height === '0px' || isDrawn(b)), 60000);
  await nextFrame();
}

function blockSnapshots(shown: Shown): Array<{ place: Snapshot; picture: string }> {
  return blocksOf(shown).map((b) => ({
    place: [b.style.top, b.style.left, b.style.width, b.style.height].map((v) => parseFloat(v) || 0),
    // The library's ids of beats are left out: kept bars keep theirs.
    picture: b.innerHTML.replace(/ class="b\d+"/g, ' class="b"'),
  }));
}

function overlaySnapshot(shown: Shown): Snapshot {
  const caret = shown.element.querySelector<HTMLElement>('.overlay > .caret')!;
  const px = (v: string) => parseFloat(v) || 0;
  return {
    caret: caret.hidden ? null : [px(caret.style.left), px(caret.style.top), px(caret.style.height), caret.classList.contains('upper')],
    boxes: [...shown.element.querySelectorAll<HTMLElement>('.overlay .sel-box')].map((b) => [b.style.left, b.style.top, b.style.width, b.style.height].map(px)),
  };
}

// Where a check's time goes, in milliseconds over the run.
const spent: Record<string, number> = {};
async function timed<T>(what: string, run: () => Promise<T> | T): Promise<T> {
  const start = performance.now();
  try {
    return await run();
  } finally {
    spent[what] = (spent[what] ?? 0) + performance.now() - start;
  }
}

// The first difference between what two views draw, or null.
async function differenceOf(mine: Shown, theirs: Shown, at: AlphaTabModule): Promise<string | null> {
  await timed('drawing every block', async () => {
    await drawEverything(mine);
    await drawEverything(theirs);
  });
  return timed('comparing', () => compare(mine, theirs, at));
}

// Where a view drew its blocks (top+height), at what width it and the
// library stand, and how many systems it laid out: what a difference in
// the number of blocks is read from.
function blocksAt(shown: Shown): string {
  const places = blocksOf(shown).map((b) => `${Math.round(parseFloat(b.style.top))}+${Math.round(parseFloat(b.style.height))}`);
  const renderer = shown.api.renderer as unknown as { width?: number };
  return `${shown.element.clientWidth} px wide (the library's ${renderer.width}), ${shown.api.boundsLookup?.staffSystems.length ?? 'no'} systems, blocks at ${places.join(' ')}`;
}

function compare(mine: Shown, theirs: Shown, at: AlphaTabModule): string | null {
  const a = blockSnapshots(mine);
  const b = blockSnapshots(theirs);
  if (a.length !== b.length) return `${a.length} blocks instead of ${b.length}: ${blocksAt(mine)}; fresh: ${blocksAt(theirs)}`;
  for (let i = 0; i < a.length; i++) {
    const moved = firstDifference(a[i].place, b[i].place);
    if (moved) return `block ${i}: place ${moved}`;
    const drawn = textDifference(a[i].picture, b[i].picture);
    if (drawn) return `block ${i}: picture: ${drawn}`;
  }
  const bounds = firstDifference(boundsSnapshot(mine.api.boundsLookup, mine.api.score), boundsSnapshot(theirs.api.boundsLookup, theirs.api.score));
  if (bounds) return `bounds: ${bounds}`;
  const score = modelDifference(at, mine.api.score, theirs.api.score);
  if (score) return `score model: ${score}`;
  return null;
}

// The score view under test against a second view that renders every
// document afresh.
function pageChecker(core: Core, mine: Shown, theirs: Shown, at: AlphaTabModule): Checker {
  const reopened = core.createEngine({ platform: 'linux' });
  // Shown between two documents, so that the next is a new score: its
  // header differs from any of the generated documents' in more than the
  // tempo (a change of the tempo alone is an update): a track name no step
  // gives.
  const blankOf = (model: ScoreViewModel): ScoreViewModel => {
    const doc = core.newDocument();
    doc.tracks[0].name = model.tex.includes('\\track "Blank"') ? 'Blank again' : 'Blank';
    return core.buildViewModel(doc);
  };
  const showFresh = async (shown: Shown, model: ScoreViewModel, engine: EditorEngine) => {
    shown.view.show(blankOf(model), 0, null, false);
    await shown.view.settled();
    shown.view.show(model, engine.cursor, engine.selection(), engine.upperOctave);
    await shown.view.settled();
  };
  return {
    async start(engine, width) {
      await setWidth(mine, width);
      mine.element.scrollTop = 0;
      await showFresh(mine, engine.viewModel(), engine);
    },
    // As the shell's refresh: the view is shown every key at once, so keys
    // that come while a render runs are drawn as the queue draws them.
    refresh(engine) {
      mine.view.show(() => engine.viewModel(), engine.cursor, engine.selection(), engine.upperOctave);
    },
    async check(engine, width, changed) {
      await timed('the update', async () => {
        if (changed.width) await setWidth(mine, width);
        mine.view.show(() => engine.viewModel(), engine.cursor, engine.selection(), engine.upperOctave);
        await mine.view.settled();
      });
      reopened.openFile(engine.keptText());
      const model = reopened.viewModel();
      if (model.tex !== engine.viewModel().tex) return 'the reopened document differs';
      await setWidth(theirs, width);
      if (changed.doc || changed.width || theirs.api.score === null) {
        await timed('the fresh render', () => showFresh(theirs, model, engine));
        const found = await differenceOf(mine, theirs, at);
        if (found) return found;
      } else {
        theirs.view.show(model, engine.cursor, engine.selection(), engine.upperOctave);
        await theirs.view.settled();
      }
      const overlay = firstDifference(overlaySnapshot(mine), overlaySnapshot(theirs));
      return overlay ? `caret or selection: ${overlay}` : null;
    },
  };
}

interface Options {
  // A failure's document and steps to run again instead of the seeds.
  replay?: Pick<Failure, 'text' | 'steps'>;
  seeds: number[];
  edits: number;
  bars: [number, number];
  shrinkS: number;
}

// The long run's options from the instructions, or the short fixed run's.
const long = instructions.exact as Partial<Options> | undefined;
const options: Options = {
  replay: long?.replay,
  seeds: long?.replay ? [] : (long?.seeds ?? [1, 2, 3, 4]),
  edits: long?.edits ?? 30,
  bars: long?.bars ?? [10, 40],
  shrinkS: long?.shrinkS ?? 120,
};

interface Views {
  core: Core;
  check: Checker;
  mine: Shown;
  theirs: Shown;
  at: AlphaTabModule;
}

let setUp: Promise<Views> | undefined;
function checker(): Promise<Views> {
  setUp ??= (async () => {
    const page = await startViewPage(startWidth);
    const style = document.createElement('style');
    // A scroll bar that comes and goes would resize one view and not the other.
    style.textContent = '#score, .score-frame { overflow-y: scroll; }';
    document.head.append(style);
    const theirs = await addScoreView(startWidth);
    for (const api of [page.api, theirs.api]) holdPictures(api);
    // The module the views load, so that its classes are those of their scores.
    const at = (await import(/* @vite-ignore */ new URL('alphatab/alphaTab.mjs', document.baseURI).href)) as AlphaTabModule;
    const mine = { view: page.view, element: page.element, api: page.api };
    return { core: page.core, check: pageChecker(page.core, mine, theirs, at), mine, theirs, at };
  })();
  return setUp;
}

function report(run: SeedRun): string {
  const result = run.failure ? `FAILED after step ${run.failure.step + 1}` : 'clean';
  return `${run.bars} bars, ${run.edits} edits, ${result}, ${Math.round(run.ms / 1000)} s`;
}

for (const seed of options.seeds) {
  const bars = barsOf(seed, options.bars[0], options.bars[1]);
  test(`seed ${seed}: ${options.edits} edits of ${bars} bars draw as fresh renders`, async () => {
    const { core, check } = await checker();
    const run = await runSeed(core, check, { seed, edits: options.edits, bars, shrinkMs: options.shrinkS * 1000 });
    figure(`seed ${seed}`, report(run));
    figure(`seed ${seed} kinds`, JSON.stringify(run.kinds));
    figure(`seed ${seed} ms per step`, Object.entries(spent).map(([what, ms]) => `${what} ${Math.round(ms / Math.max(1, run.edits))}`).join(', '));
    for (const key of Object.keys(spent)) delete spent[key];
    if (run.failure && run.shrunk) {
      const lines = [...describeFailure(run.failure).slice(0, 1), 'shrunk:', ...describeFailure(run.shrunk)];
      lines.push(`replay: ${JSON.stringify({ text: run.shrunk.text, steps: run.shrunk.steps })}`);
      // What the library warned of (a font it gave up on, say) goes with it.
      if (consoleLines.length > 0) lines.push(`console: ${consoleLines.slice(-8).join(' | ')}`);
      throw new Error(lines.join('\n'));
    }
  }, { timeoutMs: long ? 24 * 3600 * 1000 : 240000 });
}

if (options.replay) {
  const { text, steps } = options.replay;
  test(`the replay of ${steps.length} steps draws as fresh renders`, async () => {
    const { core, check } = await checker();
    const found = await runSteps(core, check, text, steps);
    if (found) throw new Error(`after step ${found.step + 1}: ${found.difference}`);
  }, { timeoutMs: 3600 * 1000 });
}

// Updates that drew otherwise than a fresh render before their mend.
// A score of another tempo alone is updated, not drawn anew: here a score of
// one bar becomes fifteen bars of legato runs (the layout tried to keep a
// line whose bar numbers change size, and put back the slurs of that line
// although it laid the line out again), then a bar becomes a repeat sign.
test('an update from one bar of another tempo to fifteen bars of legato runs, and an edit after it, draw as fresh renders', async () => {
  const { core, mine, theirs, at } = await checker();
  const legato = (string: number, fret: number, value: number, more: Partial<TabEntry> = {}) => e(value, [n(string, fret, ['legato'])], more);
  const doc = core.newDocument();
  doc.tracks[0].entries = [
    ...[[3, 4], [2, 8], [2, 3], [2, 11], [1, 4], [2, 7], [3, 1]].map(([s, f]) => legato(s, f, 4)),
    e(4, []),
    ...[[0, 9], [1, 3], [2, 4], [3, 1], [1, 1], [0, 11], [2, 7]].map(([s, f]) => legato(s, f, 1)),
    legato(0, 2, 1, { dotted: true }),
    legato(3, 5, 1),
    e(2, [n(0, 0), n(3, 2)], { dotted: true }),
    ...[[2, 1], [1, 4], [0, 3], [1, 0]].map(([s, f]) => legato(s, f, 2)),
  ];
  const engine = core.createEngine({ platform: 'linux', doc });
  const reopened = core.createEngine({ platform: 'linux' });
  try {
    await setWidth(mine, startWidth);
    await setWidth(theirs, startWidth);
    const oneBar = core.newDocument();
    oneBar.tempo = 23;
    oneBar.tracks[0].entries = doc.tracks[0].entries.slice(0, 4);
    mine.view.show(core.buildViewModel(oneBar), 0, null, false);
    await mine.view.settled();
    const check = async (what: string) => {
      mine.view.show(engine.viewModel(), engine.cursor, null, false);
      await mine.view.settled();
      reopened.openFile(engine.keptText());
      const blank = core.newDocument();
      blank.tracks[0].name = 'Blank';
      theirs.view.show(core.buildViewModel(blank), 0, null, false);
      await theirs.view.settled();
      theirs.view.show(reopened.viewModel(), engine.cursor, null, false);
      await theirs.view.settled();
      const found = await differenceOf(mine, theirs, at);
      if (found) throw new Error(`${what}: ${found}`);
    };
    await check('the update');
    engine.cursor = 1;
    engine.key({ code: 'KeyD', ctrl: true, shift: true });
    await check('the bar repeat after it');
  } finally {
    engine.dispose();
    reopened.dispose();
  }
}, { timeoutMs: 240000 });
