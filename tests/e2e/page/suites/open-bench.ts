// Figures for opening one file (run by tests/e2e/open.bench.ts, which
// passes the file's path and starts the program once per file): the road of
// the open flow stage by stage, in the program's own web view with the real
// host. Each figure is milliseconds, or characters for the texts; the bench
// reads the processes' memory beside it. Figures only; it never fails.
import type { AlphaTabModule } from '../../../../web/document/guitar-pro.ts';
import { hostErrorText, invoke } from '../../../../web/host/host.ts';
import { loadCore } from '../shell/fakes.ts';
import { figure, instructions, test } from '../suite.ts';

const ms = (x: number) => Math.round(x * 10) / 10;
// The moment a stage ended, for the bench to place its memory samples.
const mark = (name: string) => figure(`${name} ended at (epoch ms)`, Math.round(performance.timeOrigin + performance.now()));

test('open one file', async () => {
  const path = String(instructions.path);
  const core = await loadCore();
  const engine = core.createEngine({ platform: 'linux' });
  mark('start');
  let start = performance.now();
  let text: string;
  try {
    text = await invoke<string>('read_text', { path });
  } catch (e) {
    figure('read_text until refused (ms)', ms(performance.now() - start));
    figure('refused by the host', hostErrorText(e));
    return;
  }
  figure('read_text: host read and the crossing to the page (ms)', ms(performance.now() - start));
  figure('text (characters)', text.length);
  mark('read_text');

  start = performance.now();
  try {
    engine.openFile(text);
  } catch (e) {
    figure('reader (ms)', ms(performance.now() - start));
    figure('refused by the reader', e instanceof Error ? e.message : String(e));
    return;
  }
  figure('reader (ms)', ms(performance.now() - start));
  figure('entries', engine.entryCount);
  mark('reader');

  start = performance.now();
  const model = engine.viewModel();
  figure('view model (ms)', ms(performance.now() - start));
  figure('score text (characters)', model.tex.length);
  mark('view model');

  // The score view's own stages are alphaTab's: its import of the score
  // text, then its layout and drawing of every system. Each is measured only
  // up to the size the bench asks for: drawing every system of a large
  // score takes many gigabytes.
  if (engine.entryCount > Number(instructions.importUpTo ?? 0)) return;
  const url = new URL('/alphatab/alphaTab.mjs', location.href).href;
  const at = (await import(/* @vite-ignore */ url)) as AlphaTabModule;
  mark('alphaTab loaded');
  const settings = new at.Settings();
  start = performance.now();
  const importer = new at.importer.AlphaTexImporter();
  importer.initFromString(model.tex, settings);
  const score = importer.readScore();
  figure('alphaTab import (ms)', ms(performance.now() - start));
  mark('alphaTab import');
  if (engine.entryCount > Number(instructions.drawUpTo ?? 0)) return;

  const element = document.createElement('div');
  element.style.width = '1200px';
  document.body.append(element);
  settings.core.enableLazyLoading = false;
  settings.display.layoutMode = at.LayoutMode.Page;
  const api = new at.AlphaTabApi(element, settings);
  start = performance.now();
  await new Promise<void>((resolve) => {
    api.postRenderFinished.on(() => resolve());
    api.renderScore(score);
  });
  figure('alphaTab layout and drawing, every system (ms)', ms(performance.now() - start));
  mark('alphaTab drawing');
}, { timeoutMs: 600000 });
