// Figures for the score view (run by tests/e2e/score-view.bench.ts), in the
// program's own web view: 2,000 fret keys sent 1 ms apart into 1,000 bars
// (with the moments the bench reads the web view's memory at); a fret key
// at the end of 10, 100 and 1,000 bars until the score is settled and until
// the next frame is drawn, beside the full render every key cost before
// (alphaTab's import and render of the whole score text, every system drawn,
// in its worker); a key far from the end; a caret-only show.
import type { EditorEngine } from '../../../../web/core/core.ts';
import { figure, test } from '../suite.ts';
import { fullRenderer } from '../view/full-render.ts';
import { bassLine as bassLineOf, startViewPage, type ViewPage } from '../view/setup.ts';

let page: ViewPage;

const bassLine = (bars: number) => bassLineOf(page.core, bars);

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x: number) => Math.round(x * 10) / 10;
const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
// The moment a phase ended, for the bench to read the memory at.
const mark = (name: string) => figure(`${name} (epoch ms)`, Math.round(performance.timeOrigin + performance.now()));

// What the view is given on every key, as the shell's refresh gives it.
function key(engine: EditorEngine, code = 'Digit3'): void {
  engine.key({ code });
  page.view.show(() => engine.viewModel(), engine.cursor, null, false);
}

test('2,000 fret keys sent 1 ms apart into 1,000 bars', async () => {
  page = await startViewPage();
  const engine = page.core.createEngine({ platform: 'linux', doc: bassLine(1000) });
  engine.cursor = engine.entryCount;
  page.view.show(engine.viewModel(), engine.cursor, null, false);
  await page.view.settled();
  const entries = engine.entryCount;
  const renders = page.view.diagnostics().renders;
  mark('before 2,000 keys');
  // Each key is due 1 ms after the one before, whatever the page is doing,
  // as keys typed into the window queue up while the page works.
  const sent = performance.now();
  let handled = sent;
  await new Promise<void>((resolve) => {
    let count = 0;
    for (let i = 0; i < 2000; i++)
      setTimeout(() => {
        key(engine);
        handled = performance.now();
        if (++count === 2000) resolve();
      }, i);
  });
  await page.view.settled();
  await nextFrame();
  const drawn = performance.now();
  mark('after 2,000 keys');
  figure('2,000 keys: the last key was due at (ms)', 1999);
  figure('2,000 keys: the last key was handled at (ms)', ms(handled - sent));
  figure('2,000 keys: the last key due → its note drawn (ms)', ms(drawn - sent - 1999));
  figure('2,000 keys: entries added (of 2,000)', engine.entryCount - entries);
  figure('2,000 keys: renders', page.view.diagnostics().renders - renders);
  // The last note is on screen: the caret stands after the last beat of the
  // score the library shows, which has every bar of the document.
  const score = page.api.score!;
  const bars = engine.viewModel().tex.split(' | ').length;
  figure('2,000 keys: bars shown of the document\'s', `${score.masterBars.length} of ${bars}`);
  figure('2,000 keys: caret shown', page.view.diagnostics().caretRect !== null ? 'yes' : 'no');
  engine.dispose();
}, { timeoutMs: 600000 });

test('a fret key at the end until settled and drawn, beside the full render it cost before', async () => {
  const full = await fullRenderer();
  for (const bars of [10, 100, 1000]) {
    const engine = page.core.createEngine({ platform: 'linux', doc: bassLine(bars) });
    engine.cursor = engine.entryCount;
    page.view.show(engine.viewModel(), engine.cursor, null, false);
    await page.view.settled();
    const settled: number[] = [];
    const drawn: number[] = [];
    for (let i = 0; i < 15; i++) {
      // A key as a player types them: after the last one is on screen.
      await nextFrame();
      await nextFrame();
      const start = performance.now();
      key(engine);
      await page.view.settled();
      settled.push(performance.now() - start);
      await nextFrame();
      drawn.push(performance.now() - start);
    }
    figure(`fret key at the end of ${bars} bars → score settled (ms, median of 15)`, ms(median(settled)));
    figure(`fret key at the end of ${bars} bars → next frame drawn (ms, median of 15)`, ms(median(drawn)));
    const before: number[] = [];
    for (let i = 0; i < (bars === 1000 ? 3 : 5); i++) {
      engine.key({ code: 'Digit5' });
      before.push(await full.render(engine.viewModel().tex));
    }
    figure(`the same key as a full render, ${bars} bars (ms, median of ${before.length})`, ms(median(before)));
    if (bars === 1000) {
      const far: number[] = [];
      for (let i = 0; i < 9; i++) {
        engine.cursor = 6 * (2 + i);
        await nextFrame();
        const start = performance.now();
        key(engine, 'Digit7');
        await page.view.settled();
        far.push(performance.now() - start);
      }
      figure('fret key in bar 3 of 1,000 bars → score settled (ms, median of 9)', ms(median(far)));
      const caret: number[] = [];
      const model = engine.viewModel();
      for (let i = 0; i < 50; i++) {
        const start = performance.now();
        page.view.show(model, (i * 37) % engine.entryCount, null, false);
        caret.push(performance.now() - start);
      }
      figure('caret-only show, 1,000 bars (ms, median of 50)', ms(median(caret)));
      figure('score text of 1,000 bars (characters)', model.tex.length);
    }
    engine.dispose();
  }
  full.destroy();
}, { timeoutMs: 600000 });


