// The score view: the document as standard notation above tab, rendered by
// alphaTab into the score element, with the editor's caret, selection and
// finger marks drawn over it; tab playback through the library's
// synthesizer, the print width, the Guitar Pro bytes and the facts the
// self-test reports.
import type * as AlphaTab from '@coderline/alphatab';

import type { EntryRange, FingerMark, FingerStack, ScoreViewModel } from '../core/types.ts';
import { exportGuitarPro, type AlphaTabModule } from '../document/guitar-pro.ts';
import { prepareAudio, restAudioBetweenPlays, restAudioUnlessPlaying } from './audio-rest.ts';
import { clearOldPictures, drawBlocksInView, emptyBlocksFrom, letGoFarPictures, librarySurface } from './blocks.ts';
import { createOverlay, drawOverlay } from './caret.ts';
import { fingerRoom, placeFingerMarks } from './fingering.ts';
import { afterFrames, nextFrameOrTask } from './frames.ts';
import { caretRect, entryBox, firstBeatBounds, startTick, type Box, type CaretRect, type FirstBeatBounds } from './geometry.ts';
import { budgetedRenderer, nextTask, type LayoutBudget } from './layout-budget.ts';
import { RenderQueue } from './render-queue.ts';
import { prepareRender, type ShownScore } from './score-update.ts';
import { createScoreWindow, firstBarOf, type ShownBars } from './score-window.ts';

export type { CaretRect } from './geometry.ts';
export type { ShownBars } from './score-window.ts';

export interface ViewDiagnostics {
  renders: number;
  hasScore: boolean;
  systems: number | null;
  caretRect: CaretRect | null;
  playerReady: boolean;
  playing: boolean;
  firstBeatBounds: FirstBeatBounds | null;
  timePositionMs: number;
  metronomeVolume: number;
  countInVolume: number;
  // What a tab start still waits for, or null when none waits.
  startWaitsFor: StartWait | null;
  // A layout goes on in later tasks (the lines in view are laid out).
  layingOut: boolean;
  // Where the latest render of a new model spent its time, in ms (of a
  // score read a piece at a time, its first piece; the drawing at its end).
  renderMs: RenderTimes | null;
}

// The model built, the score text read and grafted into the score on
// screen, the library's layout (as far as it went at once), and the
// drawing of the blocks in view with the caret and the finger marks.
export interface RenderTimes {
  model: number;
  prepare: number;
  layout: number;
  draw: number;
  // Of all of them, the finger marks' placing.
  marks: number;
}

export type StartWait = 'render' | 'player' | 'pause' | 'position';

// A model, or a way to build it: a model is built only when it is drawn,
// so keys that come while a render waits for its frame build none.
export type ModelSource = ScoreViewModel | (() => ScoreViewModel);

export interface ScoreView {
  show(model: ModelSource, cursor: number, selection: EntryRange | null, upper: boolean): void;
  settled(): Promise<void>;
  exportGp(model: ScoreViewModel, title: string): Uint8Array;
  onCursorMoved(callback: (rect: CaretRect | null) => void): void;
  togglePlay(entry: number, metronome: boolean, countIn: boolean): Promise<boolean>;
  stop(): void;
  beginPrint(): Promise<void>;
  endPrint(): void;
  // The bars shown of a score too long to lay out whole, which are all that
  // print and play; null while the whole score is shown.
  shownBars(): ShownBars | null;
  diagnostics(): ViewDiagnostics;
}

const barlow = 'Barlow, Arial, sans-serif';
const anton = 'Anton, Impact, sans-serif';

// One import of the library per page, whoever asks first.
let library: Promise<AlphaTabModule> | undefined;
function loadLibrary(): Promise<AlphaTabModule> {
  // A computed address keeps the bundler from pulling the library in: the
  // page loads the (patched) copy under alphatab/.
  const url = new URL('alphatab/alphaTab.mjs', document.baseURI).href;
  library ??= import(/* @vite-ignore */ url) as Promise<AlphaTabModule>;
  return library;
}

function librarySettings(at: AlphaTabModule, scoreElement: HTMLElement): AlphaTab.Settings {
  const settings = new at.Settings();
  // Only the systems in view are drawn (all are laid out, so bounds exist
  // for every bar), and the library renders on the page thread: handing
  // each score to a worker and its pictures back costs more than the
  // drawing of the few systems an edit changes.
  settings.core.enableLazyLoading = true;
  settings.core.useWorkers = false;
  settings.display.layoutMode = at.LayoutMode.Page;
  settings.player.playerMode = at.PlayerMode.EnabledSynthesizer;
  settings.player.soundFont = new URL('alphatab/soundfont/sonivox.sf2', document.baseURI).href;
  settings.player.enableCursor = true;
  settings.player.scrollElement = scoreElement;
  for (const hidden of [at.NotationElement.EffectDynamics, at.NotationElement.ScoreWordsAndMusic, at.NotationElement.EffectFingering])
    settings.notation.elements.set(hidden, false);
  settings.notation.fingeringMode = at.FingeringMode.SingleNoteEffectBand;
  return settings;
}

// The notation's fonts and the bar-number colour, written into this
// instance's own resources: the library's shared default table stays as it is.
function setFonts(at: AlphaTabModule, resources: AlphaTab.RenderingResources): void {
  const { Font, FontStyle, FontWeight, Color } = at.model;
  for (const [element, font] of at.RenderingResources.defaultFonts)
    resources.elementFonts.set(element, new Font(barlow, font.size, FontStyle.Plain, font.weight));
  resources.elementFonts.set(at.NotationElement.ScoreTitle, new Font(anton, 30, FontStyle.Plain));
  resources.tablatureFont = new Font(barlow, 14, FontStyle.Plain, FontWeight.Bold);
  resources.graceFont = new Font(barlow, 11, FontStyle.Plain, FontWeight.Bold);
  resources.barNumberColor = new Color(85, 85, 85, 255);
}

const scoreFonts = ['700 14px Barlow', '400 12px Barlow', '400 30px Anton'];

async function loadFonts(): Promise<void> {
  try {
    await Promise.all(scoreFonts.map((f) => document.fonts.load(f)));
  } catch {
    // The font lists fall back to other families.
  }
}

// Starts loading the library and the score's fonts, the longest waits of the
// page's start, so that they run beside the core's loading and the settings
// read; the view takes them up when it is created. A failure here is left to
// the view's own creation to report.
export function preloadScoreView(): void {
  loadLibrary().catch(() => {});
  for (const font of scoreFonts) document.fonts.load(font).catch(() => {});
}

// The library instance behind a view, for the page tests that check the
// view's marks against the library's own bounds.
const libraries = new WeakMap<ScoreView, AlphaTab.AlphaTabApi>();
export function libraryOf(view: ScoreView): AlphaTab.AlphaTabApi | undefined {
  return libraries.get(view);
}

// Whether two models draw the same score: the same score text, line breaks
// and finger marks, from the same first bar (a window of repeating bars
// moved by a whole number of repeats reads the same text).
function sameRender(a: ScoreViewModel, b: ScoreViewModel | null): boolean {
  if (!b || a.tex !== b.tex || a.lineBreaks.length !== b.lineBreaks.length || a.fingers.length !== b.fingers.length) return false;
  if (firstBarOf(a) !== firstBarOf(b)) return false;
  if (a.lineBreaks.some((bar, i) => bar !== b.lineBreaks[i])) return false;
  return a.fingers.every((f, i) => {
    const g = b.fingers[i];
    return f === g || (f.ref.bar === g.ref.bar && f.ref.beat === g.ref.beat && f.string === g.string && f.lf === g.lf && f.rf === g.rf);
  });
}

// How far above and below the view the blocks are drawn with those in view
// (after the first slice of a layout that goes on, a frame later): a little
// of what a scroll brings next is there before it is needed.
const drawMargin = 200;
// How far above and below the view a block out of view keeps its picture
// (farther, it is drawn again when it comes back).
const keepMargin = 2000;
const framePeriodMs = 16;
// A layout that goes on past the view lays out this long at a time, so
// that a key or a frame waits at most about this long.
const layoutSliceMs = 4;
// The lines in view come at once after a change only when they are laid out
// within this long; far below the change they come a slice at a time.
const firstSliceMs = 50;
// How many bars past the bottom of the view the score is read at once.
const readMargin = 8;

// The last bar of the last line that begins above `y` (the layout's
// coordinates), or 0.
function lastBarAbove(lookup: AlphaTab.rendering.BoundsLookup | null, y: number): number {
  const lines = lookup?.staffSystems ?? [];
  let low = 0;
  let high = lines.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (lines[middle].realBounds.y < y) low = middle + 1;
    else high = middle;
  }
  const bars = low > 0 ? lines[low - 1].bars : [];
  return bars.length > 0 ? bars[bars.length - 1].index : 0;
}

export async function ScoreView(scoreElement: HTMLElement): Promise<ScoreView> {
  const surface = document.createElement('div');
  surface.className = 'score-surface';
  const overlay = createOverlay();
  scoreElement.replaceChildren(surface, overlay.element);

  const at = await loadLibrary();
  const settings = librarySettings(at, scoreElement);
  await loadFonts();
  setFonts(at, settings.display.resources);
  const defaults = new at.Settings().display;
  const systemPadding = defaults.systemPaddingBottom;
  const lastSystemPadding = defaults.lastSystemPaddingBottom;

  // The player (its synthesizer worker, audio worklet and SoundFont) is set
  // up once the first render has ended: set up beside it, it holds the first
  // score back by most of a second, and nothing can play before a score is
  // there. A start of the tab before then sets it up at once.
  const playerMode = settings.player.playerMode;
  settings.player.playerMode = at.PlayerMode.Disabled;
  const api = new at.AlphaTabApi(surface, settings);
  let playerSetUp = false;
  function setUpPlayer(): void {
    if (playerSetUp) return;
    playerSetUp = true;
    settings.player.playerMode = playerMode;
    api.updateSettings();
  }
  // In a task of its own, so that whoever waits for the first render goes on first.
  const setUpPlayerSoon = () => {
    if (!playerSetUp) setTimeout(setUpPlayer, 0);
  };
  const { PlayerState } = at.synth;
  const simileNone = at.model.SimileMark.None;
  // Whether the tab plays as the view asked: from a start until a pause or
  // a stop is asked for, or the library reports that playback ended. The
  // library's own state follows a message to its synthesizer's worker and
  // back, so a stop right after a start would find it not playing yet.
  let tabPlaying = false;
  // The library has reported the latest start as playing.
  let startReported = false;
  // The latest start counts in, and the synthesizer has not reached the
  // music yet: it reports positions only from there on. Paused or stopped
  // while it counts in, it stays counting in and reports none until it is
  // given the music again.
  let countingIn = false;
  // The play cursor shows while the tab plays as asked and as the library says.
  const showsPlaying = () => tabPlaying && api.playerState === PlayerState.Playing;

  // The MIDI is made when playback needs it, not for every score: the library
  // would make it again for every new score (twice), which at a thousand bars
  // costs more than the drawing of an edit. Made once when the player is
  // ready (so that it reports itself ready for playback), then at each start.
  const makeMidi = api.loadMidiForScore.bind(api);
  let midiScore: AlphaTab.model.Score | null = null;
  let midiFor = -1;
  let scoreVersion = 0;
  function ensureMidi(): void {
    if (!api.score || (midiScore === api.score && midiFor === scoreVersion)) return;
    midiScore = api.score;
    midiFor = scoreVersion;
    makeMidi();
  }
  api.loadMidiForScore = () => {
    if (playerSetUp && midiScore === null) ensureMidi();
  };

  // While the tab is not playing, the caret alone scrolls the view: the
  // library would scroll to its play cursor after every render. While it
  // plays, the view follows the play cursor as the library's own handler does.
  const libraryScroll = () => (api as unknown as { _defaultScrollHandler?: AlphaTab.IScrollHandler })._defaultScrollHandler;
  api.customScrollHandler = {
    forceScrollTo(bounds) {
      if (tabPlaying) libraryScroll()?.forceScrollTo(bounds);
    },
    onBeatCursorUpdating(...args) {
      if (tabPlaying) libraryScroll()?.onBeatCursorUpdating(...args);
    },
    [Symbol.dispose]() {},
  };

  // The model of the latest render (or unreadable score text).
  let renderedModel: ScoreViewModel | null = null;
  let fingers: readonly FingerMark[] = [];
  let renders = 0;
  let renderMs: RenderTimes | null = null;
  // The time the end of a render spent drawing since the library was last
  // asked to render.
  let finishedMs = 0;
  let state: { beats: ScoreViewModel['beats']; cursor: number; selection: EntryRange | null; upper: boolean } = {
    beats: [],
    cursor: 0,
    selection: null,
    upper: false,
  };
  let cursorMoved: (rect: CaretRect | null) => void = () => {};
  let drawnRect: CaretRect | null = null;
  let playerReady = false;
  let ready: () => void = () => {};
  const playerReadied = new Promise<void>((r) => (ready = r));
  // A tab start still waiting for the render or the player: stop() and the
  // next togglePlay call this, and the start answers false at once.
  let cancelStart: (() => void) | null = null;
  let startWaitsFor: StartWait | null = null;
  // The score the library shows with the text it was made from, for the
  // next edit to be drawn as an update of it; null when the next render must
  // be a new one.
  let shown: ShownScore | null = null;
  let shownFirstBar = 0;
  const printing = () => document.body.classList.contains('printing');

  const rendered = () => ({ score: api.score, lookup: api.boundsLookup });

  const fail = (error: unknown) => console.error('alphaTab:', error);

  // The layout lays out at once the lines down to the bottom of the view
  // (and the margin drawn with it) and the caret's line, the rest in later
  // tasks; while printing, all at once.
  const layout = () => budgetedRenderer(api);
  let viewBottom = 0;
  let caretBar = 0;
  const budget: LayoutBudget = {
    sliceMs: layoutSliceMs,
    firstSliceMs: firstSliceMs,
    now: () => performance.now(),
    untilY: () => viewBottom,
    untilBar: () => caretBar,
    schedule: nextTask,
  };
  // Answers the last bar the score must have read now: the bars down to the
  // bottom of the view (as the layout on screen has them) and the caret's,
  // with a margin; the rest of a long change is read a piece at a time.
  function aimLayout(): number {
    const root = librarySurface(surface);
    const offset = root ? root.getBoundingClientRect().top - scoreElement.getBoundingClientRect().top + scoreElement.scrollTop : 0;
    viewBottom = scoreElement.scrollTop + scoreElement.clientHeight + drawMargin - offset;
    const beats = state.beats;
    caretBar = beats.length > 0 ? beats[Math.min(state.cursor, beats.length - 1)].bar : 0;
    layout().brindletBudget = printing() ? null : budget;
    return Math.max(lastBarAbove(api.boundsLookup, viewBottom) + readMargin, caretBar + 2);
  }
  // Blocks placed by the layout running now: those after them belong to
  // lines not laid out yet.
  let placed = 0;
  api.renderer.preRender.on(() => (placed = 0));
  api.renderer.partialLayoutFinished.on((args) => {
    if (args.width > 0 || args.height > 0) placed++;
  });
  // A layout that goes on in later tasks (or a piece of the score, whose
  // rest comes next) has laid out the lines in view: they are drawn, and
  // the caret with them; the blocks of old lines below are emptied until
  // the layout reaches them. One that has not reached the view yet (a
  // change far above it) leaves the old lines in view as they are until it
  // does, rather than a blank page.
  function afterFirstSlice(piece = false): void {
    if (!layout().brindletPending && !piece) return;
    if (reachedView()) emptyBlocksFrom(surface, placed);
    draw();
    // The blocks of the margin around the view after the frame that shows
    // those in view: every block drawn holds the page for its picture and
    // for the page's layout of it.
    drawBlocks(0);
    nextFrameOrTask(() => nextTask(drawNewBlocksUnlessWaiting));
  }
  // Whether the lines laid out so far reach the bottom of the view.
  function reachedView(): boolean {
    const root = librarySurface(surface);
    const last = placed > 0 ? (root?.children[placed - 1] as HTMLElement | undefined) : undefined;
    return last !== undefined && (parseFloat(last.style.top) || 0) + (parseFloat(last.style.height) || 0) >= viewBottom;
  }

  function draw(): void {
    const r = rendered();
    const rect = caretRect(r, state.beats, state.cursor, simileNone);
    const boxes: Box[] = [];
    if (state.selection) {
      const [from, to] = state.selection;
      for (let i = from; i < to; i++) {
        const ref = state.beats[i];
        const box = ref ? entryBox(r, ref) : null;
        if (box) boxes.push(box);
      }
    }
    drawOverlay(overlay, rect, state.upper, boxes, tabPlaying ? null : scoreElement);
    drawnRect = rect;
    const { offsetLeft, offsetTop } = overlay.element;
    cursorMoved(rect ? { x: rect.x + offsetLeft, y: rect.y + offsetTop, h: rect.h } : null);
  }

  // The block the library placed each bar in.
  const blockOfBar = () => (api.uiFacade as unknown as { _barToElementLookup: Map<number, HTMLElement> })._barToElementLookup;
  // The finger marks placed on the blocks drawn, the time it took counted
  // for the render that drew them.
  let marksMs = 0;
  function placeMarks(): void {
    const began = performance.now();
    placeFingerMarks(surface, fingers, rendered(), (bar) => blockOfBar().get(bar));
    marksMs += performance.now() - began;
  }

  // The blocks in view drawn now, with their finger marks; the others lose
  // pictures of an earlier layout. Pictures far away are let go first, while
  // the page's layout measured for the blocks in view still holds (after a
  // block is drawn, the next measure lays the page out again).
  function drawBlocks(margin = drawMargin): void {
    letGoFarPictures(scoreElement, keepMargin);
    drawBlocksInView(api, scoreElement, margin);
    clearOldPictures(surface);
    placeMarks();
  }

  // Blocks that came into view since they were last drawn, with their marks.
  function drawNewBlocks(): void {
    letGoFarPictures(scoreElement, keepMargin);
    if (drawBlocksInView(api, scoreElement, drawMargin).length > 0) placeMarks();
  }
  // The same, unless a render waits that will draw them: the lines a layout
  // that goes on has laid out are the score's, and are drawn meanwhile.
  function drawNewBlocksUnlessWaiting(): void {
    if (!queue.pending || layout().brindletPending) drawNewBlocks();
  }

  // Blocks come into view as the score is scrolled: drawn (at most once a frame) with their marks.
  let scrollDrawing = false;
  scoreElement.addEventListener('scroll', () => {
    if (scrollDrawing) return;
    scrollDrawing = true;
    requestAnimationFrame(() => {
      scrollDrawing = false;
      drawNewBlocksUnlessWaiting();
    });
  });
  // Blocks the library draws by itself, as they come into view (or given
  // back their pictures), get their marks then.
  new MutationObserver((changes) => {
    if (changes.some((c) => c.target instanceof HTMLElement && c.target.parentElement?.classList.contains('at-surface') && [...c.addedNodes].some((n) => n instanceof SVGElement)))
      placeMarks();
  }).observe(surface, { childList: true, subtree: true });

  // Room for the finger rows: padding above the tab staff and below systems.
  // Answers whether the settings changed (every system moves then).
  function makeRoom(stack: FingerStack): boolean {
    const room = fingerRoom(stack);
    const display = settings.display;
    if (display.notationStaffPaddingTop === room.top && display.systemPaddingBottom === systemPadding + room.bottom)
      return false;
    display.notationStaffPaddingTop = room.top;
    display.systemPaddingBottom = systemPadding + room.bottom;
    display.lastSystemPaddingBottom = lastSystemPadding + room.bottom;
    api.updateSettings();
    return true;
  }

  // Every system is drawn while printing, so that the printed pages are whole.
  function setLazy(lazy: boolean): void {
    if (settings.core.enableLazyLoading === lazy) return;
    settings.core.enableLazyLoading = lazy;
    api.updateSettings();
  }

  // When the last render ended: a render asked for within a frame of it
  // waits for the next frame (keys typed faster than frames cost one render
  // a frame, of the newest); otherwise it runs at once.
  let lastRenderEnd = -Infinity;
  // The model to draw, of the whole score or of its window, for the caret's place.
  const modelOf = (source: ModelSource) => scoreWindow.view(typeof source === 'function' ? source() : source, state.cursor);

  const queue = new RenderQueue<ModelSource>({
    later: nextTask,
    defer: (go) => {
      if (performance.now() - lastRenderEnd > framePeriodMs) go();
      else nextFrameOrTask(go);
    },
    canRender: () => api.uiFacade.canRender,
    whenCanRender: (go) => {
      const off = api.uiFacade.canRenderChanged.on(() => {
        off();
        go();
      });
    },
    renderModel: (source) => {
      const began = performance.now();
      // The rest of a score read a piece at a time is no new model.
      const rest = shown?.pendingFrom !== undefined;
      if (!rest) marksMs = 0;
      const model = modelOf(source);
      state.beats = model.beats;
      // Only the caret moved since the render was asked for: nothing to
      // read, but a layout this request ended goes on from where it stood
      // (and a score read a piece at a time takes its next piece).
      if (sameRender(model, renderedModel) && shown?.pendingFrom === undefined) {
        if (layout().brindletCut && shown && api.score === shown.score) {
          aimLayout();
          api.renderScore(shown.score, [0], { firstChangedMasterBar: shown.score.masterBars.length, reuseViewport: true });
          afterFirstSlice();
        } else queue.renderEnded();
        return;
      }
      renderedModel = model;
      fingers = model.fingers;
      const moved = makeRoom(model.fingerStack);
      setLazy(!printing());
      // A window that moved is a new score: its bars are numbered anew.
      const firstBar = firstBarOf(model);
      const update = moved || printing() || !shown || api.score !== shown.score || firstBar !== shownFirstBar ? null : shown;
      const limit = aimLayout();
      const built = performance.now();
      const prepared = prepareRender(at, settings, update, model.tex, model.lineBreaks, printing() ? {} : { limit });
      const read = performance.now();
      (prepared.score as unknown as { brindletFirstBar: number }).brindletFirstBar = firstBar;
      shownFirstBar = firstBar;
      // The score the library holds is changed in place by an update: if the
      // render fails, the next one must be a new render.
      shown = null;
      scoreVersion++;
      // A piece: the rest is taken by the render after this one, of the
      // newest model then (which settles only once the score is whole).
      const piece = prepared.shown.pendingFrom !== undefined;
      if (piece) queue.request({ model: source, rest: true }, { preempt: false });
      // The record is this render's before the library lays out: a layout
      // that ends in the library's call draws the blocks in it, and that
      // drawing is counted as drawing, not as layout.
      const times = rest ? null : { model: built - began, prepare: read - built, layout: 0, draw: 0, marks: 0 };
      if (times) renderMs = times;
      finishedMs = 0;
      api.renderScore(prepared.score, [0], prepared.hints);
      const laidOut = performance.now();
      if (times) times.layout = laidOut - read - finishedMs;
      if (api.score === prepared.score) shown = prepared.shown;
      afterFirstSlice(piece);
      if (times) times.draw += performance.now() - laidOut;
    },
    renderAgain: () => {
      setLazy(!printing());
      aimLayout();
      api.render();
      afterFirstSlice();
    },
    // A layout that goes on ends where it stands before the next render.
    preempt: () => {
      layout().brindletStop?.();
    },
    failed: fail,
    // The newest request has been drawn by the library, or a re-layout of
    // the score on screen has ended.
    finished: () => {
      const began = performance.now();
      draw();
      drawBlocks();
      const spent = performance.now() - began;
      finishedMs += spent;
      if (renderMs) {
        renderMs.draw += spent;
        renderMs.marks = marksMs;
      }
      setUpPlayerSoon();
      lastRenderEnd = performance.now();
    },
    // The newest score could not be read: the caret and the selection are
    // drawn against the score shown before.
    unchanged: () => draw(),
  });

  api.playerReady.on(() => {
    playerReady = true;
    restAudioBetweenPlays(api, () => tabPlaying);
    ready();
  });
  // The library lays the score out again at a new width: a layout of ours
  // that goes on ends first (its end is ours), then the re-layout begins.
  api.resize.on(() => {
    layout().brindletStop?.();
    aimLayout();
    queue.relayoutStarted();
  });
  api.postRenderFinished.on(() => {
    renders += 1;
    queue.renderEnded();
  });
  // Every library error goes to the console; one of the renderer also ends
  // the render it was doing.
  api.error.on(fail);
  api.renderer.error.on(() => {
    shown = null;
    queue.renderFailed();
    setUpPlayerSoon();
  });
  // Back at rest the view returns to the caret, wherever the play cursor took it.
  function atRest(): void {
    tabPlaying = false;
    scoreElement.classList.remove('playing');
    api.uiFacade.stopScrolling(api.uiFacade.getScrollContainer());
    if (!queue.pending) {
      draw();
      drawBlocks();
    }
  }
  // A pause is answered by the library's next report that the player does
  // not play; on it the library moves the player back to the start of the
  // beat it paused in. A start waits for that answer, or the move would
  // come after the start's own and playback would begin there.
  let pauseAnswered = Promise.resolve();
  let answerPause = () => {};
  function pause(): void {
    pauseAnswered = new Promise<void>((resolve) => (answerPause = resolve));
    api.pause();
    atRest();
  }
  api.playerStateChanged.on((e) => {
    if (e.state === PlayerState.Playing) {
      startReported = true;
    } else {
      answerPause();
      // Playback reached the end of the score. (Every state reported before
      // the latest start has arrived by then: the start waits for an answer
      // of the synthesizer that comes after them.)
      if (tabPlaying && startReported) atRest();
    }
    scoreElement.classList.toggle('playing', showsPlaying());
  });
  api.playerPositionChanged.on(() => (countingIn = false));

  // Sets the player's position and answers once the synthesizer has
  // reported it and the library has moved its play cursor there. The
  // synthesizer moves in its own worker: until then the play cursor stands
  // where the player last reported (the start, or where playback stopped),
  // and the view would follow it there. The library takes a reported
  // position in its next animation frame and moves its cursor there in the
  // one after; the moves it queued before, to where the player stood, are
  // done first, or they would count as played beats once playback runs.
  function moveTo(tick: number, cancelled: Promise<false>): Promise<void> {
    return new Promise<void>((resolve) => {
      // The library calls a listener as it is registered, with the position
      // it knew before.
      let registering = true;
      const off = api.playerPositionChanged.on((e) => {
        // The worker goes by time: the tick it reports may be rounded.
        if (registering || Math.abs(e.currentTick - tick) > 2) return;
        off();
        void afterFrames(2).then(resolve);
      });
      registering = false;
      void cancelled.then(off);
      api.tickPosition = tick;
    });
  }

  // A score too long to lay out whole is shown a window of bars at a time.
  const scoreWindow = createScoreWindow();

  const view: ScoreView = {
    show(source, cursor, selection, upper) {
      state = { ...state, cursor, selection, upper };
      // A render waits: it takes the newest model when it starts.
      if (queue.pending) {
        queue.request({ model: source });
        return;
      }
      const model = modelOf(source);
      state.beats = model.beats;
      if (sameRender(model, renderedModel)) {
        draw();
        // Blocks the caret brought into view.
        drawNewBlocks();
        return;
      }
      queue.request({ model: source });
    },
    settled: () => queue.settled(),
    exportGp: (model, title) => exportGuitarPro(at, model.tex, model.lineBreaks, title),
    onCursorMoved(callback) {
      cursorMoved = callback;
    },
    async togglePlay(entry, metronome, countIn) {
      if (tabPlaying) {
        pause();
        return false;
      }
      setUpPlayer();
      cancelStart?.();
      const cancelled = new Promise<false>((r) => (cancelStart = () => r(false)));
      const mine = cancelStart;
      const unlessCancelled = async (what: StartWait, wait: Promise<void>) => {
        startWaitsFor = what;
        const done = await Promise.race([wait.then(() => true), cancelled]);
        if (cancelStart === mine) startWaitsFor = null;
        // Given up, and no other start took over: the audio rests again.
        if (!done && (cancelStart === null || cancelStart === mine) && !tabPlaying) restAudioUnlessPlaying(api);
        return done;
      };
      if (!(await unlessCancelled('render', queue.settled()))) return false;
      if (countingIn) midiFor = -1;
      ensureMidi();
      const tick = startTick(api.score, api.tickCache, state.beats, entry);
      api.metronomeVolume = metronome ? 1 : 0;
      api.countInVolume = countIn ? 1 : 0;
      if (!playerReady && !(await unlessCancelled('player', playerReadied))) return false;
      prepareAudio(api);
      if (!(await unlessCancelled('pause', pauseAnswered))) return false;
      // However long the synthesizer takes to answer: on a busy machine a
      // second is not enough.
      if (!(await unlessCancelled('position', moveTo(tick, cancelled)))) return false;
      if (cancelStart === mine) cancelStart = null;
      tabPlaying = true;
      startReported = false;
      countingIn = countIn;
      api.play();
      return true;
    },
    stop() {
      cancelStart?.();
      cancelStart = null;
      startWaitsFor = null;
      if (!tabPlaying) return;
      api.stop();
      atRest();
    },
    async beginPrint() {
      document.body.classList.add('printing');
      queue.request({ again: true });
      await queue.settled();
    },
    endPrint() {
      if (!printing()) return;
      document.body.classList.remove('printing');
      queue.request({ again: true });
    },
    shownBars: () => scoreWindow.bars,
    diagnostics() {
      const lookup = api.boundsLookup;
      return {
        renders,
        hasScore: api.score !== null,
        systems: lookup ? lookup.staffSystems.length : null,
        caretRect: drawnRect,
        playerReady,
        playing: api.playerState === PlayerState.Playing,
        firstBeatBounds: firstBeatBounds(rendered(), state.beats),
        timePositionMs: Math.round(api.timePosition),
        metronomeVolume: api.metronomeVolume,
        countInVolume: api.countInVolume,
        startWaitsFor,
        layingOut: layout().brindletPending ?? false,
        renderMs,
      };
    },
  };
  libraries.set(view, api);
  return view;
}
