// Figures of the shell with the program's own components in the program's
// web view: key-down to caret moved for a cursor key and key-down to settled
// after a fret key, at 100 and 1,000 bars, and the moment the first score was
// rendered (the node side turns it into the cold-start figure).
import type { TabDocument } from '../../../../web/core/types.ts';
import { startShell } from '../../../../web/shell/app-shell.ts';
import { loadCore, programComponents } from '../../../../web/shell/components.ts';
import type { ScoreViewPart } from '../../../../web/shell/parts.ts';
import { bridgeHost } from '../../../../web/shell/shell-host.ts';
import { freshPage } from '../shell/fakes.ts';
import { assert, figure, test } from '../suite.ts';

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function pageStyle(): void {
  const style = document.createElement('style');
  style.textContent =
    'body{margin:0;height:100vh;overflow:hidden}[hidden]{display:none!important}' +
    '#score{height:100vh;position:relative;overflow:auto}#status{position:absolute}';
  document.head.append(style);
}

function key(code: string): void {
  window.dispatchEvent(new KeyboardEvent('keydown', { code, cancelable: true }));
}

test('the shell’s key figures', async () => {
  const core = await loadCore();
  freshPage();
  pageStyle();
  let view!: ScoreViewPart;
  let movedAt = 0;
  const components = programComponents(core);
  const createScoreView = components.createScoreView;
  components.createScoreView = async (element) => {
    view = await createScoreView(element);
    const register = view.onCursorMoved.bind(view);
    view.onCursorMoved = (callback) =>
      register((caret) => {
        movedAt = performance.now();
        callback(caret);
      });
    return view;
  };
  const shell = await startShell({ core, host: bridgeHost, window, components });
  await view.settled();
  figure('firstRenderEpochMs', performance.timeOrigin + performance.now());

  const barsOf = (bars: number): TabDocument => {
    const doc = core.newDocument();
    doc.tracks[0].entries = Array.from({ length: bars * 4 }, (_, i) => ({
      notes: [{ string: i % 4, fret: (i * 5) % 13, tech: [] }],
      duration: 4,
    }));
    return doc;
  };
  for (const bars of [100, 1000]) {
    shell.engine.load(barsOf(bars));
    shell.engine.cursor = bars * 2;
    shell.refresh();
    await view.settled();
    const cursor: number[] = [];
    for (let i = 0; i < 15; i++) {
      movedAt = 0;
      const start = performance.now();
      key(i % 2 === 0 ? 'ArrowLeft' : 'ArrowRight');
      assert.ok(movedAt > 0, 'the caret moved within the key');
      cursor.push(movedAt - start);
    }
    figure(`cursorKey${bars}Ms`, median(cursor));
    const fret: number[] = [];
    for (let i = 0; i < 5; i++) {
      const start = performance.now();
      key(i % 2 === 0 ? 'Digit3' : 'Digit5');
      await view.settled();
      fret.push(performance.now() - start);
      key('ArrowLeft');
    }
    figure(`fretKey${bars}Ms`, median(fret));
  }
}, { timeoutMs: 280000 });
