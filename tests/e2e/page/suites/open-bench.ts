// Figures for opening one file (run by tests/e2e/open.bench.ts, which
// passes the file's path and starts the program once per file): the road of
// the open flow stage by stage, in the program's own web view with the real
// host, up to the score shown by the program's score view and a note typed.
// Each figure is milliseconds, or characters for the texts; the bench reads
// the processes' memory beside it. Figures only; it never fails.
import { hostErrorText, invoke } from '../../../../web/host/host.ts';
import { loadCore } from '../shell/fakes.ts';
import { figure, instructions, test } from '../suite.ts';
import { startViewPage } from '../view/setup.ts';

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

  // The score view's stages: the score shown (the library's import of the
  // score text, its layout of every system and its drawing of those in
  // view), then a note typed at the end of the document.
  const page = await startViewPage(1200);
  mark('score view made');
  start = performance.now();
  page.view.show(model, engine.cursor, null, false);
  await page.view.settled();
  figure('the score shown (ms)', ms(performance.now() - start));
  figure('systems', page.view.diagnostics().systems ?? 0);
  mark('score shown');
  start = performance.now();
  engine.key({ code: 'Digit5' });
  page.view.show(engine.viewModel(), engine.cursor, null, false);
  await page.view.settled();
  figure('a note at the end, key to settled (ms)', ms(performance.now() - start));
  mark('a note');
}, { timeoutMs: 600000 });
