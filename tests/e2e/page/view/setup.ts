// A score view on a bare test page: the score element with the page frame's
// rules the view relies on (a scrolling score of the window's height), the
// view's own style sheet, and the core for building documents.
import viewCss from '../../../../web/view/score-view.css' with { type: 'text' };
import { wrapCore, type Core, type CoreModule } from '../../../../web/core/core.ts';
import type { EntryRange, ScoreViewModel, TabDocument, TabEntry } from '../../../../web/core/types.ts';
import { libraryOf, ScoreView } from '../../../../web/view/score-view.ts';
import { e, n } from '../../../node/text-form-documents.ts';

const frameCss = `
  [hidden] { display: none !important; }
  body { margin: 0; height: 100vh; overflow: hidden; }
  #score, .score-frame { background: #fff; height: 100vh; position: relative; overflow: auto; }
`;

export interface ViewPage {
  core: Core;
  view: ScoreView;
  element: HTMLElement;
  // The library instance behind the view.
  api: NonNullable<ReturnType<typeof libraryOf>>;
  // Shows the document's view model, as a refresh does, and waits for it.
  showDoc(doc: TabDocument, cursor?: number, selection?: EntryRange | null, upper?: boolean): Promise<ScoreViewModel>;
  // A new bass document with these entries.
  bassDoc(entries: TabEntry[]): TabDocument;
  // `count` bars of four quarter notes.
  barsDoc(count: number): TabDocument;
}

// Quarter notes on one string at the given frets.
export const quarters = (frets: number[], string = 0): TabEntry[] => frets.map((f) => e(4, [n(string, f)]));

// A bass line of quarters and eighths over four strings, a finger now and
// then: `bars` bars, the benchmarks' document.
export function bassLine(core: Core, bars: number): TabDocument {
  const doc = core.newDocument();
  doc.tracks[0].entries = Array.from({ length: bars * 6 }, (_, i) =>
    e(i % 6 < 2 ? 4 : 8, [n(i % 4, (i * 5) % 12, [], i % 9 === 0 ? { lf: 1 + (i % 4) } : {})]),
  );
  return doc;
}

// A second score view over the first, hidden, of the same size: for the
// tests that compare what one view draws with what another draws.
export async function addScoreView(width: number): Promise<{ view: ScoreView; element: HTMLElement; api: NonNullable<ReturnType<typeof libraryOf>> }> {
  const element = document.createElement('div');
  element.className = 'score-frame';
  element.style.cssText = `position: absolute; top: 0; left: 0; width: ${width}px; visibility: hidden;`;
  document.body.append(element);
  const view = await ScoreView(element);
  return { view, element, api: libraryOf(view)! };
}

async function loadCore(): Promise<Core> {
  const url = new URL('/core/brindlet-core.mjs', location.href).href;
  const factory = ((await import(/* @vite-ignore */ url)) as { default: () => Promise<CoreModule> }).default;
  return wrapCore(await factory());
}

export async function startViewPage(width = 1000): Promise<ViewPage> {
  for (const css of [frameCss, viewCss, `#score { width: ${width}px; }`]) {
    const style = document.createElement('style');
    style.textContent = css;
    document.head.append(style);
  }
  const element = document.createElement('main');
  element.id = 'score';
  document.body.append(element);
  const [core, view] = await Promise.all([loadCore(), ScoreView(element)]);
  const api = libraryOf(view)!;
  const bassDoc = (entries: TabEntry[]) => {
    const doc = core.newDocument();
    doc.tracks[0].entries = entries;
    return doc;
  };
  return {
    core,
    view,
    element,
    api,
    async showDoc(doc, cursor = 0, selection = null, upper = false) {
      const model = core.buildViewModel(doc);
      view.show(model, cursor, selection, upper);
      await view.settled();
      return model;
    },
    bassDoc,
    barsDoc: (count) => bassDoc(quarters(Array.from({ length: count * 4 }, (_, i) => i % 7))),
  };
}
