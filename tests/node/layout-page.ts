// The page's patched alphaTab laid out in node as the score view drives it:
// a score view model shown as an update of the score on screen or as a new
// score (prepareRender), a resize, and the pictures of every block (drawn
// on request as the page draws a block that comes into view) and the bounds
// and score model the layout ends with.
import assert from 'node:assert/strict';

import type * as AlphaTabTypes from '@coderline/alphatab';

import type { ScoreViewModel } from '../../web/core/types.ts';
import { fingerRoom } from '../../web/view/fingering.ts';
import type { BudgetedRenderer } from '../../web/view/layout-budget.ts';
import { prepareRender, type ShownScore, type UpdateHints } from '../../web/view/score-update.ts';
import type { AlphaTab } from './patched-alphatab.ts';

type Renderer = AlphaTabTypes.rendering.ScoreRenderer;

export interface Picture {
  y: number;
  height: number;
  width: number;
  bars: [number, number];
  svg: string;
}

function settingsOf(at: AlphaTab): AlphaTabTypes.Settings {
  const settings = new at.Settings();
  settings.core.engine = 'svg';
  settings.core.enableLazyLoading = true;
  settings.display.layoutMode = at.LayoutMode.Page;
  for (const hidden of [at.NotationElement.EffectDynamics, at.NotationElement.ScoreWordsAndMusic, at.NotationElement.EffectFingering])
    settings.notation.elements.set(hidden, false);
  settings.notation.fingeringMode = at.FingeringMode.SingleNoteEffectBand;
  return settings;
}

export class LayoutPage {
  readonly settings: AlphaTabTypes.Settings;
  readonly renderer: Renderer;
  private layout: AlphaTabTypes.rendering.RenderFinishedEventArgs[] = [];
  private drawn = new Map<string, string>();
  private readonly systemPadding: number;
  private readonly lastSystemPadding: number;
  shown: ShownScore | null = null;
  errors: unknown[] = [];
  newLines = 0;
  // The tasks of a layout that goes on (and of the rest of a score read a
  // piece at a time), run when the test says.
  private tasks: Array<() => void> = [];
  // Sliced, the last bar a render reads at once, as the view's is.
  private limit: number | undefined;
  private renders = 0;
  private rest: (() => void) | null = null;

  constructor(
    readonly at: AlphaTab,
    width = 1000,
  ) {
    this.settings = settingsOf(at);
    this.systemPadding = this.settings.display.systemPaddingBottom;
    this.lastSystemPadding = this.settings.display.lastSystemPaddingBottom;
    this.renderer = new at.rendering.ScoreRenderer(this.settings);
    this.renderer.width = width;
    this.renderer.error.on((error) => this.errors.push(error));
    this.renderer.preRender.on(() => (this.layout = []));
    this.renderer.partialLayoutFinished.on((args) => {
      this.layout.push(args);
      // A line laid out again as it was keeps the picture its block shows, as on the page.
      const same = (args as { brindletSameAs?: string }).brindletSameAs;
      if (same !== undefined && this.drawn.has(same)) this.drawn.set(args.id, this.drawn.get(same)!);
    });
    this.renderer.partialRenderFinished.on((args) => this.drawn.set(args.id, String(args.renderResult)));
    this.renderer.postRenderFinished.on(() => {
      const rest = this.rest;
      this.rest = null;
      if (rest) this.tasks.push(rest);
    });
  }

  // Shows a score text as an update of the score on screen when `update`
  // (and the room for finger marks is unchanged), else as a new score.
  render(tex: string, lineBreaks: readonly number[], update: boolean): UpdateHints | undefined {
    // As the score view does: a layout that goes on ends before the next.
    this.budgeted.brindletStop?.();
    const prepared = prepareRender(this.at, this.settings, update ? this.shown : null, tex, lineBreaks, { limit: this.limit });
    // The rest of a piece comes in a task of its own once the piece's
    // layout has ended, unless a newer render (which takes it with it)
    // comes first.
    const render = ++this.renders;
    this.rest =
      prepared.shown.pendingFrom === undefined
        ? null
        : () => {
            if (this.renders === render) this.render(tex, lineBreaks, true);
          };
    // A kept line keeps its layout (a new id where it was numbered on).
    const kept = new Set(this.layout);
    this.renderer.renderScore(prepared.score, [0], prepared.hints);
    this.shown = prepared.shown;
    this.newLines = this.layout.filter((args) => !kept.has(args)).length;
    assert.deepEqual(this.errors, []);
    return prepared.hints;
  }

  // Shows a model as the score view does.
  show(model: ScoreViewModel): void {
    const room = fingerRoom(model.fingerStack);
    const display = this.settings.display;
    const moved = display.notationStaffPaddingTop !== room.top || display.systemPaddingBottom !== this.systemPadding + room.bottom;
    display.notationStaffPaddingTop = room.top;
    display.systemPaddingBottom = this.systemPadding + room.bottom;
    display.lastSystemPaddingBottom = this.lastSystemPadding + room.bottom;
    if (moved) this.renderer.updateSettings(this.settings);
    this.render(model.tex, model.lineBreaks, !moved);
  }

  private get budgeted(): BudgetedRenderer {
    return this.renderer as unknown as BudgetedRenderer;
  }

  // Layouts go on in later tasks from here on: the first slice lays out
  // down to `untilY` and past bar `untilBar`, every slice after it one line.
  sliced(untilY = 0, untilBar = 0): void {
    this.budgeted.brindletBudget = { sliceMs: 0, now: () => 0, untilY: () => untilY, untilBar: () => untilBar, schedule: (go) => this.tasks.push(go) };
    this.limit = untilBar + 2;
  }

  // Whether a layout goes on, or the rest of a score read a piece at a time waits.
  get pending(): boolean {
    return (this.budgeted.brindletPending ?? false) || this.shown?.pendingFrom !== undefined;
  }

  // Runs up to `count` of the waiting tasks of a layout that goes on.
  runTasks(count = Infinity): void {
    for (let i = 0; i < count && this.tasks.length > 0; i++) this.tasks.shift()!();
    assert.deepEqual(this.errors, []);
  }

  resize(width: number): void {
    this.renderer.width = width;
    this.renderer.resizeRender();
    assert.deepEqual(this.errors, []);
  }

  // The ids of the blocks of the last layout.
  blockIds(): string[] {
    return this.layout.map((args) => args.id);
  }

  pictures(): Picture[] {
    return this.layout.map((args) => {
      if (!this.drawn.has(args.id)) this.renderer.renderResult(args.id);
      return {
        y: args.y,
        height: args.height,
        width: args.width,
        bars: [args.firstMasterBarIndex, args.lastMasterBarIndex],
        // The library's ids of beats are left out: kept bars keep theirs.
        svg: this.drawn.get(args.id)!.replace(/ class="b\d+"/g, ' class="b"'),
      };
    });
  }

  bounds(): unknown {
    const lookup = this.renderer.boundsLookup!;
    const box = (b: AlphaTabTypes.rendering.Bounds) => [b.x, b.y, b.w, b.h].map((v) => Math.round(v * 100) / 100);
    return lookup.staffSystems.map((system) => ({
      index: system.index,
      real: box(system.realBounds),
      bars: system.bars.map((mb) => ({
        index: mb.index,
        line: box(mb.lineAlignedBounds),
        real: box(mb.realBounds),
        staves: mb.bars.map((bar) => ({
          real: box(bar.realBounds),
          visual: box(bar.visualBounds),
          beats: bar.beats.map((beat) => {
            assert.equal(lookup.findBeat(beat.beat)?.barBounds.masterBarBounds, mb, 'found by its beat');
            return { at: `${beat.beat.voice.bar.index}.${beat.beat.index}`, real: box(beat.realBounds), x: beat.onNotesX };
          }),
        })),
      })),
    }));
  }
}
