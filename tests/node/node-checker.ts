// The checker of the differential test of the score view in node: the
// page's patched alphaTab laid out as the score view drives it (updates
// through prepareRender, resizes), compared after every step with a fresh
// render of the document saved and opened again: every block's place and
// picture, the bounds, the score model, the caret and the selection boxes.
import type { Core, EditorEngine } from '../../web/core/core.ts';
import { caretRect, entryBox } from '../../web/view/geometry.ts';
import type { Checker } from './exact-check.ts';
import { LayoutPage } from './layout-page.ts';
import type { AlphaTab } from './patched-alphatab.ts';
import { boundsSnapshot, firstDifference, modelDifference, textDifference, type Snapshot } from './score-snapshot.ts';

function overlayOf(at: AlphaTab, page: LayoutPage, engine: EditorEngine, beats: ReturnType<EditorEngine['viewModel']>['beats']): Snapshot {
  const r = { score: page.renderer.score, lookup: page.renderer.boundsLookup };
  const caret = caretRect(r, beats, engine.cursor, at.model.SimileMark.None);
  const selection = engine.selection();
  const boxes: Snapshot[] = [];
  if (selection)
    for (let i = selection[0]; i < selection[1]; i++) {
      const box = beats[i] ? entryBox(r, beats[i]) : null;
      if (box) boxes.push([box.x, box.y, box.w, box.h]);
    }
  return { caret: caret ? [caret.x, caret.y, caret.h] : null, boxes };
}

export function nodeChecker(core: Core, at: AlphaTab): Checker {
  let page: LayoutPage;
  const reopened = core.createEngine({ platform: 'linux' });
  return {
    async start(engine, width) {
      page = new LayoutPage(at, width);
      page.show(engine.viewModel());
    },
    // The layout in node is synchronous: the checks show what a step made.
    refresh() {},
    async check(engine, width, changed) {
      if (!changed.doc && !changed.width) return null;
      try {
        if (changed.width) page.resize(width);
        if (changed.doc) page.show(engine.viewModel());
      } catch (e) {
        return `the update failed: ${(e as Error).message}`;
      }
      reopened.openFile(engine.keptText());
      const model = reopened.viewModel();
      if (model.tex !== engine.viewModel().tex) return 'the reopened document differs';
      const fresh = new LayoutPage(at, width);
      fresh.show(model);
      const mine = page.pictures();
      const theirs = fresh.pictures();
      if (mine.length !== theirs.length) return `${mine.length} blocks instead of ${theirs.length}`;
      for (let i = 0; i < mine.length; i++) {
        const { svg, ...place } = mine[i];
        const { svg: expected, ...expectedPlace } = theirs[i];
        const moved = firstDifference(place as unknown as Snapshot, expectedPlace as unknown as Snapshot);
        if (moved) return `block ${i}: ${moved}`;
        const drawn = textDifference(svg, expected);
        if (drawn) return `block ${i} (bars ${place.bars.join('–')}): picture: ${drawn}`;
      }
      const bounds = firstDifference(boundsSnapshot(page.renderer.boundsLookup, page.renderer.score), boundsSnapshot(fresh.renderer.boundsLookup, fresh.renderer.score));
      if (bounds) return `bounds: ${bounds}`;
      const scoreModel = modelDifference(at, page.renderer.score, fresh.renderer.score);
      if (scoreModel) return `score model: ${scoreModel}`;
      const beats = model.beats;
      const overlay = firstDifference(overlayOf(at, page, engine, beats), overlayOf(at, fresh, engine, beats));
      if (overlay) return `caret or selection: ${overlay}`;
      return null;
    },
  };
}

