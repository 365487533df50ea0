// The checker of the differential test of the score view in node: the
// page's patched alphaTab laid out as the score view drives it (updates
// through prepareRender, resizes), compared after every step with a fresh
// render of the document saved and opened again: every block's place and
// picture, the bounds, the score model, the caret and the selection boxes.
// Sliced, every layout goes on a line a task after the first line, and the
// shell's refresh after each key of a step shows the model and runs a few
// of those tasks (a seeded number, none at times): the next key then ends a
// layout that goes on, as a key typed meanwhile does in the page.
import type { Core, EditorEngine } from '../../web/core/core.ts';
import { caretRect, entryBox } from '../../web/view/geometry.ts';
import type { Checker } from './exact-check.ts';
import { randomOf } from './random-edits.ts';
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

export function nodeChecker(core: Core, at: AlphaTab, options: { sliced?: boolean } = {}): Checker {
  let page: LayoutPage;
  let rand = randomOf(1);
  // The score text and line breaks shown last, in a sliced run, and how the
  // last refresh failed.
  let shownText = '';
  let refreshFailed: string | null = null;
  const reopened = core.createEngine({ platform: 'linux' });
  const showChanged = (engine: EditorEngine) => {
    const model = engine.viewModel();
    const text = `${model.tex}\n${model.lineBreaks.join(' ')}`;
    if (text === shownText) return;
    shownText = text;
    page.show(model);
  };
  return {
    async start(engine, width) {
      page = new LayoutPage(at, width);
      refreshFailed = null;
      if (options.sliced) {
        page.sliced();
        rand = randomOf(engine.entryCount + 7);
        shownText = '';
        showChanged(engine);
        page.runTasks();
      } else page.show(engine.viewModel());
    },
    refresh(engine) {
      if (!options.sliced || refreshFailed) return;
      try {
        showChanged(engine);
        page.runTasks(rand(4) === 0 ? 0 : rand(6));
      } catch (e) {
        refreshFailed = `the update failed: ${(e as Error).message}`;
      }
    },
    async check(engine, width, changed) {
      if (refreshFailed) return refreshFailed;
      if (!changed.doc && !changed.width) return null;
      try {
        if (options.sliced) {
          showChanged(engine);
          page.runTasks();
          if (changed.width) page.resize(width);
          page.runTasks();
        } else {
          if (changed.width) page.resize(width);
          if (changed.doc) page.show(engine.viewModel());
        }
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

