// Figures for the web view's memory over a long session (run by
// tests/e2e/memory.bench.ts): 20,000 edits of a document of 8,000 entries
// that keeps its size (and its bars), as the shell makes them (one engine key and one show
// per key, sent 1 ms apart): fret keys over notes, undone and redone, the
// caret moved to another part of the score now and then. After 2,000,
// 5,000, 10,000 and 20,000 edits it marks the moment for the bench to read
// the web view's resident memory, and again after 10 s at rest (what the
// collector had not yet taken apart from what is held), and counts
// what the page holds: the core's heap, the library's lookups and blocks,
// the pictures, and the lines the library laid out anew.
import type { CoreModule } from '../../../../web/core/core.ts';
import { wrapCore, type EditorEngine } from '../../../../web/core/core.ts';
import type { TabDocument } from '../../../../web/core/types.ts';
import { e, n } from '../../../node/text-form-documents.ts';
import { figure, instructions, test } from '../suite.ts';
import { startViewPage, type ViewPage } from '../view/setup.ts';

const entriesInDocument = 8000;
// A shorter run where the instructions name its checkpoints.
const checkpoints = (instructions.checkpoints as number[] | undefined) ?? [2000, 5000, 10000, 20000];
// Keys sent 1 ms apart in runs of this many, the score settled between runs.
const run = 1000;

// A bass line of eighths over four strings, a finger now and then: 1,000
// bars of eight entries. Fret keys over its notes, typed at the same length,
// keep every bar as it is.
function bassLine(doc: TabDocument, entries: number): TabDocument {
  doc.tracks[0].entries = Array.from({ length: entries }, (_, i) =>
    e(8, [n(i % 4, (i * 5) % 12, [], i % 9 === 0 ? { lf: 1 + (i % 4) } : {})]),
  );
  return doc;
}

const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
const mark = (name: string) => figure(`${name} (epoch ms)`, Math.round(performance.timeOrigin + performance.now()));
const mib = (bytes: number) => Math.round((bytes / 2 ** 20) * 10) / 10;

// Edit k of a cycle of 20 at a place of the score: twelve fret keys over
// notes (the caret goes on by one each), four undos and four redos. A
// cycle starts where the place says; the place moves every 25 cycles.
const undo = { code: 'KeyZ', ctrl: true };
const redo = { code: 'KeyZ', ctrl: true, shift: true };
function editOf(k: number) {
  const step = k % 20;
  if (step < 12) return { code: `Digit${k % 10}` };
  return step < 16 ? undo : redo;
}
function placeOf(cycle: number): number {
  return (Math.floor(cycle / 25) * 1601 + (cycle % 25) * 12) % (entriesInDocument - 20);
}

// What the library holds in its lookups and the page in its score surface.
type Loose = Record<string, unknown>;
const sizeOf = (x: unknown) => (x instanceof Map || x instanceof Set ? x.size : Array.isArray(x) ? x.length : -1);
const sumOf = (xs: number[]) => xs.reduce((s, x) => s + x, 0);
// The library's renderer (behind the wrapper that may hand it to a worker).
function rendererOf(page: ViewPage): Loose {
  const wrapper = page.api.renderer as unknown as Loose;
  return (wrapper.instance ?? wrapper) as Loose;
}
function holdings(page: ViewPage, heap: () => number): Record<string, number> {
  const renderer = rendererOf(page);
  const layout = renderer.layout as Loose;
  const lookup = renderer.boundsLookup as Loose | null;
  const ui = page.api.uiFacade as unknown as Loose;
  const barRenderers = sumOf([...(layout._barRendererLookup as Map<string, Map<number, unknown>>).values()].map((m) => m.size));
  const slurs = sumOf(
    [...((layout.slurRegistry as Loose)._staffLookup as Map<unknown, { startedSlurs: Map<unknown, unknown> }>).values()].map((c) => c.startedSlurs.size),
  );
  const partials = [...(layout._lazyPartials as Map<string, { args: { renderResult?: unknown } }>).values()];
  const surface = page.element.querySelector('.at-surface');
  const blocks = surface ? [...surface.children] : [];
  const putAway = blocks.map((b) => ((b as unknown as Loose).renderedResult as Element[] | undefined) ?? []).filter((p, i) => p.length > 0 && blocks[i].childElementCount === 0);
  return {
    'core heap (MiB)': mib(heap()),
    'bar renderers registered': barRenderers,
    'blocks held by the layout': partials.length,
    'picture text held by the layout (characters)': sumOf(partials.map((p) => (typeof p.args.renderResult === 'string' ? p.args.renderResult.length : 0))),
    lines: sizeOf(layout._systems),
    'bar renderers laid out': sizeOf(layout._allMasterBarRenderers),
    'slurs registered': slurs,
    'bounds: lines': lookup ? sizeOf(lookup.staffSystems) : -1,
    'bounds: beats': lookup ? sizeOf(lookup._beatLookup) : -1,
    'bounds: master bars': lookup ? sizeOf(lookup._masterBarLookup) : -1,
    'blocks by result id': sizeOf(ui._resultIdToElementLookup),
    'blocks by bar': sizeOf(ui._barToElementLookup),
    blocks: blocks.length,
    'blocks with pictures': blocks.filter((b) => b.childElementCount > 0).length,
    'pictures put away for blocks out of view': putAway.length,
    'elements of the pictures put away': sumOf(putAway.flat().map((e) => 1 + e.getElementsByTagName('*').length)),
    'page elements': document.getElementsByTagName('*').length,
  };
}

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));
// The rests after each checkpoint, in seconds from its end (a longer one
// where the instructions name them).
const rests = (instructions.rests as number[] | undefined) ?? [10];

test('20,000 edits of 8,000 entries that keep their number', async () => {
  const page = await startViewPage();
  // A core of the suite's own, whose heap it can read.
  const url = new URL('/core/brindlet-core.mjs', location.href).href;
  const factory = ((await import(/* @vite-ignore */ url)) as { default: () => Promise<CoreModule> }).default;
  const module = await factory();
  const heap = () => (module as unknown as { HEAPU8: Uint8Array }).HEAPU8.length;
  const core = wrapCore(module);
  const engine: EditorEngine = core.createEngine({ platform: 'linux', doc: bassLine(core.newDocument(), entriesInDocument) });
  engine.duration = 8;
  const show = () => page.view.show(() => engine.viewModel(), engine.cursor, null, false);
  show();
  await page.view.settled();
  const entries = engine.entryCount;
  const renders = page.view.diagnostics().renders;
  // Lines the library laid out anew (a block of an id not seen before) and
  // pictures it drew.
  type Events = { on(listener: (args: { id: string }) => void): void };
  const renderer = rendererOf(page) as unknown as { partialLayoutFinished: Events; partialRenderFinished: Events };
  const seen = new Set<string>(((rendererOf(page).layout as Loose)._lazyPartials as Map<string, unknown>).keys());
  const firstBlocks = seen.size;
  let pictures = 0;
  renderer.partialLayoutFinished.on((args) => seen.add(args.id));
  renderer.partialRenderFinished.on(() => pictures++);
  figure('entries', entries);
  figure('bars', engine.viewModel().tex.split(' | ').length);
  const record = (label: string) => {
    for (const [name, value] of Object.entries(holdings(page, heap))) figure(`${label}: ${name}`, value);
  };
  record('before the edits');
  mark('before the edits');
  const started = performance.now();
  const seconds = () => Math.round((performance.now() - started) / 100) / 10;
  let done = 0;
  for (const checkpoint of checkpoints) {
    while (done < checkpoint) {
      const first = done;
      await new Promise<void>((resolve) => {
        for (let i = 0; i < run; i++)
          setTimeout(() => {
            const k = first + i;
            if (k % 20 === 0) engine.cursor = placeOf(k / 20);
            engine.key(editOf(k));
            show();
            if (i === run - 1) resolve();
          }, i);
      });
      done += run;
      await page.view.settled();
    }
    await nextFrame();
    const label = `after ${checkpoint.toLocaleString('en')} edits`;
    figure(`${label}: time (s)`, seconds());
    figure(`${label}: renders`, page.view.diagnostics().renders - renders);
    figure(`${label}: lines laid out anew`, seen.size - firstBlocks);
    figure(`${label}: pictures drawn`, pictures);
    record(label);
    mark(label);
    // What is held, once the collector has taken what is not: a rest, as a
    // user's pause between keys.
    let rested = 0;
    for (const rest of rests) {
      await pause((rest - rested) * 1000);
      rested = rest;
      mark(`${label}, ${rest} s later`);
    }
  }
  figure('edits: entries at the end (of the start)', `${engine.entryCount} of ${entries}`);
  engine.dispose();
}, { timeoutMs: Math.max(900000, Math.max(...checkpoints) * 150) + checkpoints.length * (Math.max(10, ...rests) - 10) * 1000 });
