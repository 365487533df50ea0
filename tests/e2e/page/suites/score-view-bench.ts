// Figures for the score view (run by tests/e2e/score-view.bench.ts): a new
// score shown until settled at 16, 256 and 1,024 bars beside alphaTab's own
// import and render of the same score text, a caret-only show at 1,024 bars,
// and ten notes typed 50 ms apart into a 1,024-bar document.
import type { AlphaTabModule } from '../../../../web/document/guitar-pro.ts';
import type { TabDocument } from '../../../../web/core/types.ts';
import { e, n } from '../../../node/text-form-documents.ts';
import { figure, sleep, test } from '../suite.ts';
import { startViewPage, type ViewPage } from '../view/setup.ts';

let page: ViewPage;

function barsDoc(bars: number, shift: number): TabDocument {
  const doc = page.core.newDocument();
  doc.tracks[0].entries = Array.from({ length: bars * 4 }, (_, i) => e(4, [n(i % 4, (i + shift) % 12)]));
  return doc;
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x: number) => Math.round(x * 10) / 10;

// A plain alphaTab instance beside the view, as the library's own baseline.
async function plainLibrary() {
  const url = new URL('/alphatab/alphaTab.mjs', location.href).href;
  const at = (await import(/* @vite-ignore */ url)) as AlphaTabModule;
  const element = document.createElement('div');
  element.style.width = '1000px';
  document.body.append(element);
  const settings = new at.Settings();
  settings.core.enableLazyLoading = false;
  settings.display.layoutMode = at.LayoutMode.Page;
  const api = new at.AlphaTabApi(element, settings);
  return {
    render(tex: string): Promise<number> {
      return new Promise((resolve) => {
        const start = performance.now();
        const off = api.postRenderFinished.on(() => {
          off();
          resolve(performance.now() - start);
        });
        api.tex(tex);
      });
    },
  };
}

const sizes = [16, 256, 1024];
const oneRender: Record<number, number> = {};

test('a new score until settled, beside the library alone', async () => {
  page = await startViewPage();
  const plain = await plainLibrary();
  await plain.render(page.core.buildViewModel(barsDoc(4, 0)).tex);
  for (const bars of sizes) {
    const runs = bars === 1024 ? 3 : 5;
    const view: number[] = [];
    const library: number[] = [];
    for (let i = 0; i < runs; i++) {
      const model = page.core.buildViewModel(barsDoc(bars, i + 1));
      const start = performance.now();
      page.view.show(model, 0, null, false);
      await page.view.settled();
      view.push(performance.now() - start);
      library.push(await plain.render(model.tex));
    }
    oneRender[bars] = median(view);
    figure(`show until settled, ${bars} bars (ms, median of ${runs})`, ms(median(view)));
    figure(`alphaTab import + render alone, ${bars} bars (ms, median of ${runs})`, ms(median(library)));
  }
}, { timeoutMs: 600000 });

test('a caret-only show at 1,024 bars', async () => {
  const model = page.core.buildViewModel(barsDoc(1024, 7));
  page.view.show(model, 0, null, false);
  await page.view.settled();
  const times: number[] = [];
  for (let i = 0; i < 50; i++) {
    const again = page.core.buildViewModel(barsDoc(1024, 7));
    const start = performance.now();
    page.view.show(again, (i * 37) % 4096, null, false);
    times.push(performance.now() - start);
  }
  figure('caret-only show, 1,024 bars (ms, median of 50)', ms(median(times)));
  figure('caret-only show, 1,024 bars (ms, slowest of 50)', ms(Math.max(...times)));
  figure('score text of 1,024 bars (characters)', model.tex.length);
}, { timeoutMs: 300000 });

test('ten notes typed 50 ms apart into 1,024 bars', async () => {
  const engine = page.core.createEngine({ platform: 'linux', doc: barsDoc(1024, 3) });
  try {
    engine.cursor = engine.entries.length;
    page.view.show(engine.viewModel(), engine.cursor, null, false);
    await page.view.settled();
    const before = page.view.diagnostics().renders;
    let coreMs = 0;
    let lastKey = 0;
    for (let i = 0; i < 10; i++) {
      if (i > 0) await sleep(50);
      lastKey = performance.now();
      engine.key({ code: 'Digit3' });
      const model = engine.viewModel();
      coreMs += performance.now() - lastKey;
      page.view.show(model, engine.cursor, null, false);
    }
    await page.view.settled();
    figure('burst of 10 keys: last key to settled (ms)', ms(performance.now() - lastKey));
    figure('burst of 10 keys: renders', page.view.diagnostics().renders - before);
    figure('burst of 10 keys: core key + view model per key (ms, mean)', ms(coreMs / 10));
    figure('one render of 1,024 bars (ms, from above)', ms(oneRender[1024] ?? NaN));
  } finally {
    engine.dispose();
  }
}, { timeoutMs: 300000 });
