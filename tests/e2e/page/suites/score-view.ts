// The score view in the program's web view: renders only when the score
// changes, the caret and selection from the library's own bounds, the finger
// marks clear of the notation's ink, the room for the finger rows, tab
// playback, the print width, the self-test facts, the failure rules and the
// order of renders when the library is busy.
import type { EntryRange, ScoreViewModel, TabDocument, TabEntry } from '../../../../web/core/types.ts';
import type { AlphaTabModule } from '../../../../web/document/guitar-pro.ts';
import shellCss from '../../../../web/shell/shell.css' with { type: 'text' };
import { placeStatusStrip, showStatus } from '../../../../web/shell/status-strip.ts';
import { inkBoxes } from '../../../../web/view/fingering.ts';
import type { CaretRect } from '../../../../web/view/score-view.ts';
import { e, n } from '../../../node/text-form-documents.ts';
import { assert, consoleLines, sleep, test, until } from '../suite.ts';
import { addScoreView, quarters, startViewPage, type ViewPage } from '../view/setup.ts';

let page: ViewPage;

const bassDoc = (entries: TabEntry[]) => page.bassDoc(entries);

function guitarDoc(entries: TabEntry[]): TabDocument {
  const pitches = [40, 45, 50, 55, 59, 64];
  const slots = ['E', 'A', 'D', 'G', 'B', 'e'];
  const doc = page.core.newDocument({
    id: 'guitar-standard',
    name: 'Guitar',
    instrument: 'guitar',
    family: 'Guitar 6',
    strings: pitches.map((pitch, i) => ({ slot: slots[i], pitch })),
  });
  doc.tracks[0].entries = entries;
  return doc;
}

const barsDoc = (count: number) => page.barsDoc(count);

const caretElement = () => page.element.querySelector<HTMLElement>('.overlay > .caret')!;

function drawnCaret(): CaretRect | null {
  const c = caretElement();
  if (c.hidden) return null;
  return { x: parseFloat(c.style.left), y: parseFloat(c.style.top), h: parseFloat(c.style.height) };
}

function drawnBoxes(): { x: number; y: number; w: number; h: number }[] {
  return [...page.element.querySelectorAll<HTMLElement>('.selection > .sel-box')].map((b) => ({
    x: parseFloat(b.style.left),
    y: parseFloat(b.style.top),
    w: parseFloat(b.style.width),
    h: parseFloat(b.style.height),
  }));
}

const lookup = () => page.api.boundsLookup!;
const libraryBeat = (bar: number, beat: number) => page.api.score!.tracks[0].staves[0].bars[bar].voices[0].beats[beat];
const beatBounds = (bar: number, beat: number) => lookup().findBeat(libraryBeat(bar, beat))!;
const masterBounds = (bar: number) => lookup().findMasterBarByIndex(bar)!;

function boxesNear(actual: { x: number; y: number; w: number; h: number }[], expected: typeof actual, what: string) {
  assert.equal(actual.length, expected.length, `${what}: the number of boxes`);
  actual.forEach((box, i) => {
    for (const k of ['x', 'y', 'w', 'h'] as const) assert.near(box[k], expected[i][k], 0.01, `${what}: box ${i} ${k}`);
  });
}

function near(actual: CaretRect | null, expected: CaretRect, what: string): void {
  assert.ok(actual, `${what}: a caret is shown`);
  assert.near(actual.x, expected.x, 0.01, `${what}: x`);
  assert.near(actual.y, expected.y, 0.01, `${what}: top`);
  assert.near(actual.h, expected.h, 0.01, `${what}: height`);
}

async function show(model: ScoreViewModel, cursor: number, selection: EntryRange | null = null, upper = false) {
  page.view.show(model, cursor, selection, upper);
  await page.view.settled();
}

const renders = () => page.view.diagnostics().renders;

test('before the player is ready a tab start waits for it, then plays with the volumes of its flags', async () => {
  page = await startViewPage();
  assert.equal(page.view.diagnostics().systems, null, 'no bounds before the first render');
  assert.equal(page.view.diagnostics().playerReady, false, 'the SoundFont is still loading');
  const model = page.core.buildViewModel(bassDoc(quarters([3, 5, 7, 8])));
  page.view.show(model, 0, null, false);
  const started = page.view.togglePlay(2, false, true);
  assert.equal(await started, true);
  const d = page.view.diagnostics();
  assert.equal(d.playerReady, true);
  assert.equal(d.metronomeVolume, 0);
  assert.equal(d.countInVolume, 1);
  // The synthesizer reports the tick it reached by time, to a tick or two.
  assert.near(page.api.tickPosition, libraryBeat(0, 2).absolutePlaybackStart, 2, 'from the third entry');
  await until('the tab to play', () => page.view.diagnostics().playing);
  assert.ok(page.element.classList.contains('playing'));
  page.view.stop();
  await until('the tab to stop', () => !page.element.classList.contains('playing'));
}, { timeoutMs: 90000 });

test('the library is set up on the instance\'s own settings; its shared defaults stay as they were', async () => {
  const url = new URL('/alphatab/alphaTab.mjs', location.href).href;
  const at = (await import(/* @vite-ignore */ url)) as AlphaTabModule;
  const s = page.api.settings;
  assert.equal(s.core.enableLazyLoading, true, 'only the systems in view are drawn');
  assert.equal(s.core.useWorkers, false, 'rendered on the page thread');
  assert.equal(s.display.layoutMode, at.LayoutMode.Page);
  assert.equal(s.player.playerMode, at.PlayerMode.EnabledSynthesizer);
  assert.equal(s.player.soundFont, new URL('alphatab/soundfont/sonivox.sf2', document.baseURI).href);
  assert.equal(s.player.enableCursor, true);
  assert.equal(s.player.scrollElement, page.element);
  for (const hidden of [at.NotationElement.EffectDynamics, at.NotationElement.ScoreWordsAndMusic, at.NotationElement.EffectFingering])
    assert.equal(s.notation.elements.get(hidden), false);
  assert.equal(s.notation.fingeringMode, at.FingeringMode.SingleNoteEffectBand);

  const fonts = s.display.resources.elementFonts;
  const title = fonts.get(at.NotationElement.ScoreTitle)!;
  assert.deepEqual([title.families, title.size, title.style], [['Anton', 'Impact', 'sans-serif'], 30, at.model.FontStyle.Plain]);
  for (const [element, font] of at.RenderingResources.defaultFonts) {
    if (element === at.NotationElement.ScoreTitle) continue;
    const mine = fonts.get(element)!;
    assert.deepEqual([mine.families, mine.size, mine.weight, mine.style], [['Barlow', 'Arial', 'sans-serif'], font.size, font.weight, at.model.FontStyle.Plain]);
  }
  const tab = s.display.resources.tablatureFont;
  assert.deepEqual([tab.families[0], tab.size, tab.weight], ['Barlow', 14, at.model.FontWeight.Bold]);
  assert.deepEqual([s.display.resources.graceFont.size, s.display.resources.graceFont.weight], [11, at.model.FontWeight.Bold]);
  const grey = s.display.resources.barNumberColor;
  assert.deepEqual([grey.r, grey.g, grey.b, grey.a], [85, 85, 85, 255]);

  const shared = at.RenderingResources.defaultFonts.get(at.NotationElement.ScoreTitle)!;
  assert.deepEqual([shared.families[0], shared.size], ['Georgia', 32], 'the shared default title font');
  assert.equal(at.RenderingResources.defaultFonts.get(at.NotationElement.EffectLyrics)!.style, at.model.FontStyle.Italic);
  const fresh = new at.Settings().display.resources;
  assert.deepEqual([fresh.barNumberColor.r, fresh.barNumberColor.g, fresh.barNumberColor.b], [200, 0, 0]);
  assert.equal(fresh.tablatureFont.families[0], 'Arial');
});

test('a font check that waits longer than the library\'s five seconds still measures with the score\'s font', async () => {
  // A busy machine's page waits long for its fonts to be ready: here the
  // wait is held while the check's timer fires three times (fifteen
  // seconds), then let go.
  interface Checker {
    fontLoaded: { on(handler: (family: string) => void): void };
    checkForFontAvailability(): void;
  }
  const facade = page.api.uiFacade as unknown as { _fontCheckers: Map<string, Checker> };
  const FontLoadingChecker = facade._fontCheckers.values().next().value!.constructor as new (families: string[]) => Checker;
  let ready = () => {};
  const held = new Promise<void>((r) => (ready = r));
  const ticks: Array<() => void> = [];
  const setInterval = window.setInterval;
  Object.defineProperty(document.fonts, 'ready', { configurable: true, get: () => held.then(() => document.fonts) });
  window.setInterval = ((tick: () => void) => (ticks.push(tick), -1)) as unknown as typeof window.setInterval;
  let loaded: string | null = null;
  try {
    const checker = new FontLoadingChecker(['Barlow', 'Arial', 'sans-serif']);
    checker.fontLoaded.on((family) => (loaded = family));
    checker.checkForFontAvailability();
    assert.equal(ticks.length, 1, 'the check keeps its timer');
    for (let i = 0; i < 3; i++) ticks[0]();
  } finally {
    window.setInterval = setInterval;
    delete (document.fonts as unknown as { ready?: unknown }).ready;
  }
  ready();
  await until('the check to end', () => loaded !== null);
  assert.equal(loaded, 'Barlow', 'the text is measured with the font the score is drawn in');
});

test('a view that shows two scores before the library\'s first frame draws only the second', async () => {
  // A busy machine can hold the page's frames back for seconds: a view
  // made, shown a score and then the next (an open right after the start)
  // before the frame the library asked for as it was made, drew the first
  // score's blocks above the second's. Here the frames asked for while the
  // view is made are held until both scores are shown.
  const held: FrameRequestCallback[] = [];
  const requestAnimationFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = ((callback: FrameRequestCallback) => (held.push(callback), -1)) as typeof window.requestAnimationFrame;
  let late: Awaited<ReturnType<typeof addScoreView>>;
  try {
    late = await addScoreView(1000);
  } finally {
    window.requestAnimationFrame = requestAnimationFrame;
  }
  assert.ok(held.length > 0, 'the library asked for a frame as the view was made');
  // Another track name: the second is a new score, laid out afresh.
  const firstDoc = bassDoc(quarters([1, 2, 3, 4]));
  firstDoc.tracks[0].name = 'First';
  const first = page.core.buildViewModel(firstDoc);
  const second = page.core.buildViewModel(bassDoc(quarters(Array.from({ length: 64 }, (_, i) => i % 12))));
  const blocks = () => [...late.element.querySelectorAll<HTMLElement>('.at-surface > div')].map((b) => `${b.style.top}+${b.style.height}`);
  try {
    const showBoth = async () => {
      for (const model of [first, second]) {
        late.view.show(model, 0, null, false);
        await late.view.settled();
      }
    };
    await showBoth();
    for (const callback of held.splice(0)) callback(performance.now());
    const drawn = blocks();
    // The same two shows once the library's frame has come.
    await showBoth();
    assert.deepEqual(drawn, blocks(), 'the blocks of the second score alone');
  } finally {
    for (const callback of held.splice(0)) callback(performance.now());
    late.element.remove();
  }
});

test('the Guitar Pro bytes of a model are a zip archive', () => {
  const model = page.core.buildViewModel(bassDoc(quarters([3, 5])));
  const bytes = page.view.exportGp(model, 'Title');
  assert.deepEqual([...bytes.slice(0, 4)], [80, 75, 3, 4]);
});

test('a second start pauses; a third starts again at its own entry; stop while paused does nothing', async () => {
  const model = page.core.buildViewModel(bassDoc(quarters([1, 2, 3, 4, 5, 6, 7, 8])));
  await show(model, 0);
  assert.equal(await page.view.togglePlay(1, true, false), true);
  assert.equal(page.view.diagnostics().metronomeVolume, 1);
  assert.equal(page.view.diagnostics().countInVolume, 0);
  await until('the tab to play', () => page.view.diagnostics().playing);
  assert.equal(await page.view.togglePlay(1, true, false), false, 'the second call pauses');
  await until('the pause', () => !page.view.diagnostics().playing);
  const stops: number[] = [];
  const stop = page.api.stop.bind(page.api);
  page.api.stop = () => {
    stops.push(page.api.tickPosition);
    stop();
  };
  page.view.stop();
  assert.deepEqual(stops, [], 'stop leaves a paused player alone');
  assert.equal(await page.view.togglePlay(5, false, false), true);
  assert.near(page.api.tickPosition, libraryBeat(1, 1).absolutePlaybackStart, 2, 'the sixth entry, not the pause');
  await until('the tab to play', () => page.view.diagnostics().playing);
  page.view.stop();
  assert.equal(stops.length, 1, 'a playing tab is stopped');
  await until('the stop', () => !page.view.diagnostics().playing);
  page.api.stop = stop;
});

test('stop and a newer start cancel a tab start that still waits for the player', async () => {
  const fresh = await startViewPage();
  const model = fresh.core.buildViewModel(bassDoc(quarters([9, 9, 9, 9, 2])));
  fresh.view.show(model, 0, null, false);
  assert.equal(fresh.view.diagnostics().playerReady, false, 'the SoundFont is still loading');
  let ready = false;
  fresh.api.playerReady.on(() => (ready = true));
  const cancelled = fresh.view.togglePlay(0, false, false);
  fresh.view.stop();
  assert.equal(await cancelled, false, 'stopped before it started');
  assert.equal(ready, false, 'answered at once, not when the player is ready');

  const older = fresh.view.togglePlay(0, false, false);
  const newer = fresh.view.togglePlay(4, false, false);
  assert.equal(await older, false, 'the older start gives way');
  assert.equal(await newer, true);
  const beat = fresh.api.score!.tracks[0].staves[0].bars[1].voices[0].beats[0];
  assert.near(fresh.api.tickPosition, beat.absolutePlaybackStart, 2);
  fresh.view.stop();
  await until('the stop', () => !fresh.view.diagnostics().playing);
  fresh.element.remove();
}, { timeoutMs: 90000 });

// The library's sound output: it makes an audio worklet for each start once
// the worklet's module has loaded.
interface SoundOutput {
  context: AudioContext | null;
  play(): void;
  pause(): void;
  _worklet: AudioWorkletNode | null;
}

test('a start, a stop and a start while the worklet\'s module still loads leave one audio worklet', async () => {
  await until('the player', () => page.view.diagnostics().playerReady, 60000);
  const output = (page.api as unknown as { _player: { _instance: { _output: SoundOutput } } })._player._instance._output;
  const Own = window.AudioWorkletNode;
  let made = 0;
  // Only this view's: the start of another view (an earlier case's, whose
  // stop had not come through yet) may make its worklet meanwhile.
  window.AudioWorkletNode = class extends Own {
    constructor(...args: ConstructorParameters<typeof AudioWorkletNode>) {
      super(...args);
      if (args[0] === output.context) made++;
    }
  };
  try {
    output.play();
    output.pause();
    output.play();
    await until('the worklet of the latest start', () => output._worklet !== null, 30000);
    // A start after them is answered after them: their worklets are made by then.
    output.pause();
    output.play();
    await until('the worklet of one more start', () => output._worklet !== null, 30000);
    assert.equal(made, 2, 'one worklet for each start that was not stopped');
  } finally {
    output.pause();
    window.AudioWorkletNode = Own;
  }
}, { timeoutMs: 90000 });

test('a moved cursor redraws the caret without a render; one changed finger mark renders', async () => {
  const doc = bassDoc(quarters([3, 5, 7]));
  const model = page.core.buildViewModel(doc);
  const moves: (CaretRect | null)[] = [];
  page.view.onCursorMoved((rect) => moves.push(rect));
  await show(model, 0);
  const count = renders();
  near(drawnCaret(), { x: beatBounds(0, 0).realBounds.x - 2, y: masterBounds(0).lineAlignedBounds.y, h: masterBounds(0).lineAlignedBounds.h }, 'entry 0');

  page.view.show(page.core.buildViewModel(doc), 2, [0, 1], false);
  assert.equal(page.view.diagnostics().renders, count, 'no render for a cursor move');
  near(drawnCaret(), { x: beatBounds(0, 2).realBounds.x - 2, y: masterBounds(0).lineAlignedBounds.y, h: masterBounds(0).lineAlignedBounds.h }, 'entry 2');
  assert.equal(drawnBoxes().length, 1);
  const overlay = page.element.querySelector<HTMLElement>('.overlay')!;
  const reported = moves.at(-1)!;
  near({ ...reported, x: reported.x - overlay.offsetLeft, y: reported.y - overlay.offsetTop }, drawnCaret()!, 'the report');

  // The same score text with one finger mark more.
  const fingered = { ...model, fingers: [{ ref: model.beats[1], string: 0, lf: 2 }], fingerStack: { above: 1, below: 0 } };
  await show(fingered, 2);
  assert.equal(renders(), count + 1, 'a finger mark renders');
  assert.equal(page.element.querySelectorAll('.brindlet-finger.lf').length, 1);
  page.view.onCursorMoved(() => {});
});

test('a window of a long score that moves onto the same score text is drawn anew, numbered from its own first bar', async () => {
  // Bars all alike: the window of bars 301–2300 and that of 1251–3250 read the same text.
  const model = page.core.buildViewModel(bassDoc(Array.from({ length: 3300 }, () => quarters([3, 3, 3, 3])).flat()));
  const numbersInView = () => {
    const scroller = page.element;
    const origin = scroller.getBoundingClientRect().top;
    return [...scroller.querySelectorAll('.at-surface svg text')]
      .filter((t) => {
        const box = t.getBoundingClientRect();
        return box.top >= origin && box.bottom <= origin + scroller.clientHeight;
      })
      .map((t) => Number((t.textContent ?? '').trim()))
      .filter((n) => n > 100);
  };
  await show(model, 1300 * 4);
  assert.deepEqual(page.view.shownBars(), { first: 300, count: 2000, total: 3300 });
  const count = renders();
  await show(model, 2250 * 4);
  assert.deepEqual(page.view.shownBars(), { first: 1250, count: 2000, total: 3300 }, 'the window moved');
  // (A new score that long is read and laid out a piece at a time: a render each.)
  assert.ok(renders() > count, 'the moved window is drawn');
  await until('the bar numbers at the caret', () => numbersInView().length > 0);
  assert.ok(numbersInView().includes(2251), `the caret's bar number among ${numbersInView()}`);
  await show(page.core.buildViewModel(bassDoc(quarters([3, 5]))), 0);
  assert.equal(page.view.shownBars(), null, 'a short score is shown whole');
}, { timeoutMs: 300000 });

test('shows in a burst: the first renders at once, the newest at the next frame, whose end draws the overlay', async () => {
  await show(page.core.buildViewModel(bassDoc(quarters([0]))), 0);
  const fretShown = () => page.api.score!.tracks[0].staves[0].bars[0].voices[0].beats[0].notes[0].fret;
  const model = page.core.buildViewModel(bassDoc(quarters([1, 1, 1, 1, 1, 1])));
  const later = page.core.buildViewModel(bassDoc(quarters([2, 2, 2, 2, 2, 2])));
  // The burst comes a second after the last render and takes no time at all,
  // however busy the machine: the clock stands still while it is sent.
  const still = performance.now() + 1000;
  Object.defineProperty(performance, 'now', { value: () => still, configurable: true });
  try {
    page.view.show(model, 1, null, false);
    assert.equal(fretShown(), 1, 'the first renders at once');
    near(drawnCaret(), { x: beatBounds(0, 1).realBounds.x - 2, y: masterBounds(0).lineAlignedBounds.y, h: masterBounds(0).lineAlignedBounds.h }, 'entry 1');
    page.view.show(later, 3, null, false);
    page.view.show(later, 5, null, false);
    assert.equal(fretShown(), 1, 'the newest waits for the next frame');
    assert.near(drawnCaret()!.x, beatBounds(0, 1).realBounds.x - 2, 0.01, 'the overlay waits for the render');
  } finally {
    delete (performance as unknown as { now?: unknown }).now;
  }
  await page.view.settled();
  assert.equal(fretShown(), 2, 'the newest is shown');
  near(drawnCaret(), { x: beatBounds(1, 1).realBounds.x - 2, y: masterBounds(1).lineAlignedBounds.y, h: masterBounds(1).lineAlignedBounds.h }, 'entry 5');
});

test('the caret of an empty document spans from the notation staff to the tab staff, 8 px into bar 0', async () => {
  await show(page.core.buildViewModel(bassDoc([])), 0, null);
  const master = masterBounds(0);
  near(drawnCaret(), { x: master.realBounds.x + 8, y: master.lineAlignedBounds.y, h: master.lineAlignedBounds.h }, 'empty');
  const [notation, tab] = master.bars;
  assert.near(master.lineAlignedBounds.y, notation.visualBounds.y, 0.5, 'from the top line of the notation staff');
  assert.near(master.lineAlignedBounds.y + master.lineAlignedBounds.h, tab.visualBounds.y + tab.visualBounds.h, 0.5, 'to the bottom line of the tab staff');
});

test('caret and selection at bar-repeat entries and at the end of a score that ends in one', async () => {
  const doc = bassDoc([e(1, [n(0, 3)]), e(1, [], { barRepeat: 1 }), e(1, [n(0, 5)]), e(1, [], { barRepeat: 1 })]);
  const model = page.core.buildViewModel(doc);
  assert.deepEqual(model.beats.map((b) => b.beat), [0, null, 0, null]);
  await show(model, 1, [1, 3]);
  const m1 = masterBounds(1).realBounds;
  const line = masterBounds(1).lineAlignedBounds;
  near(drawnCaret(), { x: m1.x + 4, y: line.y, h: line.h }, 'before a bar-repeat entry');
  const b2 = beatBounds(2, 0).realBounds;
  const line2 = masterBounds(2).lineAlignedBounds;
  boxesNear(
    drawnBoxes(),
    [
      { x: m1.x + 6, y: line.y, w: m1.w - 12, h: line.h },
      { x: b2.x, y: line2.y, w: b2.w, h: line2.h },
    ],
    'the bar-repeat bar less 6 px each side, then the note',
  );

  page.view.show(model, 4, null, false);
  const m3 = masterBounds(3);
  near(drawnCaret(), { x: m3.realBounds.x + m3.realBounds.w - 4, y: m3.lineAlignedBounds.y, h: m3.lineAlignedBounds.h }, 'at the end');
});

test('at the end of a score the caret stands at the right edge of its last beat', async () => {
  const model = page.core.buildViewModel(bassDoc(quarters([3, 5, 7, 8, 10])));
  await show(model, 5);
  const last = beatBounds(1, 0);
  const line = last.barBounds.masterBarBounds.lineAlignedBounds;
  near(drawnCaret(), { x: last.realBounds.x + last.realBounds.w, y: line.y, h: line.h }, 'at the end');
});

test('an entry split across a barline has its caret and its selection box at its first piece only', async () => {
  const doc = bassDoc([...quarters([1, 2, 3]), e(2, [n(0, 5)]), e(4, [n(0, 7)])]);
  const model = page.core.buildViewModel(doc);
  assert.deepEqual(model.beats[3], { bar: 0, beat: 3 });
  await show(model, 3, [3, 4]);
  const first = beatBounds(0, 3).realBounds;
  const line = masterBounds(0).lineAlignedBounds;
  near(drawnCaret(), { x: first.x - 2, y: line.y, h: line.h }, 'before the split entry');
  boxesNear(drawnBoxes(), [{ x: first.x, y: line.y, w: first.w, h: line.h }], 'one box, in bar 0');
  page.view.show(model, 4, null, false);
  const after = beatBounds(1, 1).realBounds;
  assert.near(drawnCaret()!.x, after.x - 2, 0.01, 'the next entry follows the carried piece');
});

test('without bounds for an entry there is no caret, no box and a null report; the upper class follows anyway', async () => {
  const model = page.core.buildViewModel(bassDoc(quarters([1, 2])));
  await show(model, 0);
  const moves: (CaretRect | null)[] = [];
  page.view.onCursorMoved((rect) => moves.push(rect));
  const missing = { ...model, beats: [{ bar: 7, beat: 0 }, { bar: 9, beat: null }] };
  page.view.show(missing, 0, [0, 2], true);
  assert.equal(drawnCaret(), null, 'hidden');
  assert.deepEqual(drawnBoxes(), []);
  assert.deepEqual(moves, [null]);
  assert.equal(page.view.diagnostics().caretRect, null);
  assert.ok(caretElement().classList.contains('upper'), 'upper while hidden');

  page.view.show(model, 1, null, true);
  assert.ok(drawnCaret());
  assert.equal(caretElement().offsetWidth, 7, 'the striped caret is 7 px wide');
  page.view.show(model, 1, null, false);
  assert.equal(caretElement().classList.contains('upper'), false);
  assert.equal(caretElement().offsetWidth, 4);
  page.view.onCursorMoved(() => {});
});

// The caret's surroundings on screen, in the score element's content pixels:
// the caret box, the status strip above it, the bar number of its line and
// the digits of its line's lowest string.
function caretSurroundings(strip: HTMLElement) {
  const rect = page.view.diagnostics().caretRect!;
  const scroller = page.element;
  const origin = scroller.getBoundingClientRect().top - scroller.scrollTop;
  const system = lookup().staffSystems.find((s) => s.realBounds.y <= rect.y && rect.y < s.realBounds.y + s.realBounds.h)!;
  const texts = [...scroller.querySelectorAll('.at-surface svg text')].map((t) => {
    const box = t.getBoundingClientRect();
    return { text: (t.textContent ?? '').trim(), top: box.top - origin, bottom: box.bottom - origin };
  });
  const bottomLine = rect.y + rect.h;
  const digits = texts.filter((t) => /^\d+$/.test(t.text) && t.top < bottomLine && t.bottom > bottomLine);
  const barNumber = texts.find((t) => t.text === String(system.bars[0].index + 1) && t.bottom <= rect.y + 1 && t.top > rect.y - 40);
  return {
    caret: { top: rect.y, bottom: bottomLine },
    strip: { top: strip.offsetTop, bottom: strip.offsetTop + strip.offsetHeight },
    barNumber: barNumber ?? null,
    digits: digits.length ? { top: Math.min(...digits.map((d) => d.top)), bottom: Math.max(...digits.map((d) => d.bottom)) } : null,
  };
}

test('a scroll to the caret shows it with the status strip, its line\'s bar number and lowest digits, with the least movement, at 150 bars', async () => {
  const style = document.createElement('style');
  style.textContent = shellCss;
  document.head.append(style);
  const strip = document.createElement('div');
  strip.id = 'status';
  page.element.append(strip);
  showStatus(strip, page.core.createEngine({ platform: 'linux', audioClock: () => 0 }).status());
  page.view.onCursorMoved((caret) => placeStatusStrip(strip, page.element, caret));
  try {
    const model = page.core.buildViewModel(barsDoc(150));
    const scroller = page.element;
    const drawn = async () => {
      await until('the caret\'s line to be drawn', () => caretSurroundings(strip).digits !== null && caretSurroundings(strip).barNumber !== null);
      return caretSurroundings(strip);
    };
    const inView = (what: string, parts: ReturnType<typeof caretSurroundings>) => {
      const [top, bottom] = [scroller.scrollTop, scroller.scrollTop + scroller.clientHeight];
      for (const [name, span] of Object.entries(parts))
        assert.ok(span && span.top >= top + 2 && span.bottom <= bottom - 2, `${what}: the ${name} ${JSON.stringify(span)} inside ${top}..${bottom} with a margin`);
    };
    scroller.scrollTop = 0;
    await show(model, 120 * 4 + 1);
    const low = await drawn();
    assert.ok(low.caret.top > scroller.clientHeight, 'the caret lies below the first screen');
    inView('at the bottom', low);
    assert.ok(scroller.scrollTop + scroller.clientHeight - low.digits!.bottom < 20, 'the view moved no further than the margin below the digits');

    const kept = scroller.scrollTop;
    page.view.show(model, 120 * 4 + 2, null, false);
    assert.equal(scroller.scrollTop, kept, 'a caret already in view does not scroll');

    await show(model, 90 * 4 + 1);
    const high = await drawn();
    assert.ok(high.caret.top < kept, 'the caret lies above the screen before');
    inView('at the top', high);
    assert.ok(high.strip.top - scroller.scrollTop < 20, 'the view moved no further than the margin above the strip');
  } finally {
    page.view.onCursorMoved(() => {});
    strip.remove();
    style.remove();
  }
});

// The finger marks of the system block that holds bar 0, with their rows.
function marksOfFirstSystem() {
  const system = lookup().staffSystems[0];
  const root = page.element.querySelector('.at-surface')!;
  const block = [...root.children].find((c) => {
    const top = (c as HTMLElement).offsetTop;
    return c.querySelector('svg') && top <= system.realBounds.y && system.realBounds.y < top + (c as HTMLElement).offsetHeight;
  }) as HTMLElement;
  const tab = system.bars[0].bars[1].visualBounds;
  const marks = [...block.querySelectorAll<HTMLElement>('.brindlet-finger')].map((m) => ({
    element: m,
    kind: m.classList.contains('lf') ? 'lf' : 'rf',
    text: m.textContent,
    left: parseFloat(m.style.left),
    top: parseFloat(m.style.top),
  }));
  return { block, marks, tabTop: tab.y - block.offsetTop, tabBottom: tab.y + tab.h - block.offsetTop };
}

function assertClearOfInk(block: HTMLElement, marks: { element: HTMLElement }[], scoreBottom: number, tabTop: number) {
  const origin = block.getBoundingClientRect();
  const ink = inkBoxes(block).filter((b) => !(b.y0 <= scoreBottom + 1 && b.y1 >= tabTop - 1));
  for (const m of marks) {
    const r = m.element.getBoundingClientRect();
    const box = { x0: r.left - origin.left, x1: r.right - origin.left, y0: r.top - origin.top, y1: r.bottom - origin.top };
    const hit = ink.find((b) => b.x1 > box.x0 && b.x0 < box.x1 && b.y1 > box.y0 + 0.5 && b.y0 < box.y1 - 0.5);
    assert.equal(hit, undefined, `the mark ${m.element.textContent} at ${JSON.stringify(box)} touches ink`);
  }
}

test('stacks of one and three fretting marks end on one baseline, the highest string on top, over their beats', async () => {
  const doc = bassDoc([
    e(4, [n(1, 3, [], { lf: 1 })]),
    e(4, [n(0, 5, [], { lf: 3 }), n(1, 5, [], { lf: 1 }), n(2, 2, [], { lf: 2 })]),
    e(4, [n(3, 0, [], { rf: 'i' })]),
    e(4, [n(0, 0, [], { rf: 'p' })]),
  ]);
  await show(page.core.buildViewModel(doc), 0);
  const { block, marks, tabTop, tabBottom } = marksOfFirstSystem();
  const lf = marks.filter((m) => m.kind === 'lf');
  assert.deepEqual(lf.map((m) => m.text), ['1', '2', '1', '3'], 'highest string first within the chord');
  const baseline = tabTop - 2;
  assert.equal(lf[0].top, baseline - 10);
  assert.deepEqual(lf.slice(1).map((m) => m.top), [baseline - 30, baseline - 20, baseline - 10]);
  const blockLeft = block.offsetLeft;
  assert.near(lf[0].left, beatBounds(0, 0).onNotesX - blockLeft, 0.01);
  for (const m of lf.slice(1)) assert.near(m.left, beatBounds(0, 1).onNotesX - blockLeft, 0.01);

  const rf = marks.filter((m) => m.kind === 'rf');
  assert.deepEqual(rf.map((m) => m.text), ['i', 'p']);
  // The plucking row of the block clears the fret number on the lowest line.
  assert.ok(rf[0].top > tabBottom + 2, 'below the ink under the tab staff');
  const scoreBottom = lookup().staffSystems[0].bars[0].bars[0].visualBounds;
  assertClearOfInk(block, marks, scoreBottom.y + scoreBottom.h - block.offsetTop, tabTop);
});

test('when no line is clear of ink the fretting rows end 2 px above the tab staff', async () => {
  // The fret number on the top line reaches above the tab staff, and the
  // chord's own notes stand above it.
  const doc = bassDoc([e(4, [n(1, 7, [], { lf: 3 }), n(2, 9, [], { lf: 1 }), n(3, 12, [], { lf: 2 })])]);
  await show(page.core.buildViewModel(doc), 0);
  const { marks, tabTop } = marksOfFirstSystem();
  assert.deepEqual(marks.map((m) => m.top), [tabTop - 32, tabTop - 22, tabTop - 12]);
});

test('plucking letters without ink below the tab staff start 2 px under it', async () => {
  await show(page.core.buildViewModel(bassDoc([e(4, [n(3, 5, [], { rf: 'm' })]), e(4, [n(2, 5)])])), 0);
  const { marks, tabBottom } = marksOfFirstSystem();
  assert.deepEqual(marks.map((m) => [m.kind, m.text, m.top]), [['rf', 'm', tabBottom + 2]]);
});

test('ink near the tab staff raises the fretting baseline to 2 px above its top', async () => {
  // A chord inside the notation staff, stem up: only the palm-mute mark lies
  // in the way of its two rows.
  const chord = (tech: 'palmMute'[]) => guitarDoc([e(4, [n(3, 2, tech, { lf: 1 }), n(4, 0, tech, { lf: 2 })]), e(4, [n(5, 0)])]);
  await show(page.core.buildViewModel(chord([])), 0);
  const plain = marksOfFirstSystem();
  assert.deepEqual(plain.marks.map((m) => m.top), [plain.tabTop - 22, plain.tabTop - 12], 'nothing in the way');

  await show(page.core.buildViewModel(chord(['palmMute'])), 0);
  const { block, marks, tabTop } = marksOfFirstSystem();
  const system = lookup().staffSystems[0].bars[0];
  const scoreBottom = system.bars[0].visualBounds.y + system.bars[0].visualBounds.h - block.offsetTop;
  const x = marks[0].left;
  const between = inkBoxes(block).filter(
    (b) => b.x1 > x - 8 && b.x0 < x + 8 && b.y0 > scoreBottom && b.y1 <= tabTop - 1 && b.y1 > tabTop - 22,
  );
  assert.ok(between.length > 0, 'the palm-mute mark stands between the staves, near the tab');
  const top = Math.min(...between.map((b) => b.y0));
  const baseline = marks[1].top + 10;
  assert.near(baseline, top - 2, 0.01, '2 px above the ink');
  assertClearOfInk(block, marks, scoreBottom, tabTop);
});

test('finger rows make room: stacks of 2 above and 1 below, and back to none', async () => {
  const display = page.api.settings.display;
  const doc = bassDoc([e(4, [n(0, 3, [], { lf: 1, rf: 'p' }), n(1, 5, [], { lf: 3 })])]);
  const model = page.core.buildViewModel(doc);
  assert.deepEqual(model.fingerStack, { above: 2, below: 1 });
  await show(model, 0);
  assert.deepEqual([display.notationStaffPaddingTop, display.systemPaddingBottom, display.lastSystemPaddingBottom], [13, 26, 21]);
  await show(page.core.buildViewModel(bassDoc(quarters([3]))), 0);
  assert.deepEqual([display.notationStaffPaddingTop, display.systemPaddingBottom, display.lastSystemPaddingBottom], [0, 10, 5]);
});

test('print width: beginPrint ends after the render at 720 px, the next key renders at the screen width', async () => {
  const doc = barsDoc(24);
  doc.tracks[0].entries[0].notes[0].lf = 1;
  await show(page.core.buildViewModel(doc), 0);
  const screenWidth = page.element.clientWidth;
  const count = renders();
  let ended = false;
  const printing = page.view.beginPrint().then(() => (ended = true));
  assert.ok(document.body.classList.contains('printing'));
  assert.equal(page.element.offsetWidth, 720);
  assert.equal(ended, false);
  await printing;
  assert.ok(renders() > count, 'rendered again');
  const widest = (w: number) => Math.max(...lookup().staffSystems.map((s) => s.realBounds.x + s.realBounds.w)) <= w;
  assert.ok(widest(720 - 35 + 0.5), 'every system within the print width');
  assert.equal(page.element.querySelectorAll('.brindlet-finger').length, 1, 'the mark placed again');

  const atPrint = renders();
  page.view.endPrint();
  assert.equal(document.body.classList.contains('printing'), false);
  await page.view.settled();
  assert.ok(renders() > atPrint);
  const systems = lookup().staffSystems;
  assert.near(systems[0].realBounds.w, screenWidth - 70, 1, 'a full line at the screen width');
  assert.equal(page.element.querySelectorAll('.brindlet-finger').length, 1);

  const idle = renders();
  page.view.endPrint();
  await page.view.settled();
  await sleep(200);
  assert.equal(renders(), idle, 'outside print mode endPrint does nothing');
});

test('diagnostics: the facts of the first beat, and none for a bar-repeat entry first', async () => {
  await show(page.core.buildViewModel(bassDoc(quarters([3, 5]))), 1);
  const d = page.view.diagnostics();
  assert.equal(d.hasScore, true);
  assert.equal(d.systems, lookup().staffSystems.length);
  assert.deepEqual(d.caretRect, drawnCaret());
  const f = d.firstBeatBounds!;
  const tab = lookup().findBeats(libraryBeat(0, 0))!.reduce((a, b) => (b.realBounds.y > a.realBounds.y ? b : a));
  const pair = (b: { y: number; h: number }) => [Math.round(b.y), Math.round(b.y + b.h)];
  assert.deepEqual(f.beatReal, pair(tab.realBounds));
  assert.deepEqual(f.barVisual, pair(tab.barBounds.visualBounds));
  assert.deepEqual(f.masterLine, pair(tab.barBounds.masterBarBounds.lineAlignedBounds));
  assert.equal(f.bars.length, 2, 'the notation and the tab staff');
  assert.ok(f.bars[0].real[0] < f.bars[1].real[0], 'top staff first');
  assert.equal(typeof d.timePositionMs, 'number');

  await show(page.core.buildViewModel(bassDoc([e(1, [], { barRepeat: 1 }), e(4, [n(0, 1)])])), 0);
  assert.equal(page.view.diagnostics().firstBeatBounds, null);
});

test('an unreadable score text goes to the console and leaves the score shown before', async () => {
  const good = page.core.buildViewModel(bassDoc(quarters([3, 5, 7])));
  await show(good, 0);
  const count = renders();
  const svg = page.element.querySelector('.at-surface')!.innerHTML;
  const lines = consoleLines.length;
  const bad = { ...good, tex: '\\track "x" \\staff{tabs} 3.4 ) ( | \\unknown{{{' };
  page.view.show(bad, 1, null, false);
  await page.view.settled();
  const written = consoleLines.slice(lines);
  assert.ok(written.some((l) => l.startsWith('alphaTab:')), `the console has the error: ${JSON.stringify(written)}`);
  assert.equal(renders(), count, 'no render counted');
  assert.equal(page.element.querySelector('.at-surface')!.innerHTML, svg, 'the score stays');
  near(drawnCaret(), { x: beatBounds(0, 1).realBounds.x - 2, y: masterBounds(0).lineAlignedBounds.y, h: masterBounds(0).lineAlignedBounds.h }, 'the caret drawn at once against the score shown');
  const again = consoleLines.length;
  page.view.show(bad, 2, null, false);
  assert.equal(consoleLines.length, again, 'the same text is not read again');
  near(drawnCaret(), { x: beatBounds(0, 2).realBounds.x - 2, y: masterBounds(0).lineAlignedBounds.y, h: masterBounds(0).lineAlignedBounds.h }, 'against the score shown');
  await show(good, 0);
  assert.equal(renders(), count + 1);
});

test('notes typed at the end of a long score draw only its last lines again; the lines before keep their pictures', async () => {
  const doc = barsDoc(64);
  await show(page.core.buildViewModel(doc), 0);
  page.element.scrollTop = 0;
  const pictures = () => [...page.element.querySelectorAll<HTMLElement>('.at-surface > div')].map((b) => b.querySelector('svg'));
  const before = pictures();
  const moves: (CaretRect | null)[] = [];
  page.view.onCursorMoved((rect) => moves.push(rect));
  const entries = doc.tracks[0].entries;
  const count = renders();
  for (let i = 0; i < 10; i++) {
    entries.push(e(4, [n(1, i)]));
    page.view.show(page.core.buildViewModel(doc), entries.length, null, false);
    await page.view.settled();
  }
  assert.equal(renders(), count + 10, 'one render a note');
  assert.equal(moves.length, 10, 'the overlay drawn for each');
  const last = beatBounds(66, 1);
  assert.near(moves.at(-1)!.x, last.realBounds.x + last.realBounds.w, 0.01, 'after the tenth note');
  const lines = lookup().staffSystems.length;
  // The first screen's blocks were drawn at the start and never again: back
  // at the top they show the very same pictures.
  const kept = before.slice(0, 3);
  assert.ok(kept.every((svg) => svg !== null), 'the first blocks were drawn');
  page.element.scrollTop = 0;
  await until('the first blocks shown again', () => pictures().slice(0, 3).every((svg) => svg !== null));
  assert.deepEqual(pictures().slice(0, 3), kept, 'the same pictures, not drawn again');
  assert.ok(lines > 8, `a long score: ${lines} lines`);
  page.view.onCursorMoved(() => {});
});

test('after a re-layout for a new width, a note is drawn on the new lines', async () => {
  const doc = barsDoc(48);
  await show(page.core.buildViewModel(doc), 0);
  const count = renders();
  page.element.style.width = '900px';
  await until('the re-layout', () => renders() > count);
  assert.ok(lookup().staffSystems[0].realBounds.w <= 900 - 70 + 0.5, 'laid out at the new width');
  doc.tracks[0].entries.push(e(4, [n(2, 2)]));
  page.view.show(page.core.buildViewModel(doc), doc.tracks[0].entries.length, null, false);
  await page.view.settled();
  const last = beatBounds(48, 0);
  near(drawnCaret(), { x: last.realBounds.x + last.realBounds.w, y: masterBounds(48).lineAlignedBounds.y, h: masterBounds(48).lineAlignedBounds.h }, 'the new note');
  assert.ok(lookup().staffSystems.every((s) => s.realBounds.x + s.realBounds.w <= 900 - 35 + 0.5), 'every line within the new width');
  page.element.style.width = '';
  await until('the re-layout back', () => lookup().staffSystems[0].realBounds.w > 900 - 70);
});

test('lines that end at a section on a new line keep their natural width, also after a resize', async () => {
  const doc = barsDoc(10);
  for (const bar of [4, 8]) doc.tracks[0].entries[bar * 4].marks = { section: { label: `S${bar}`, newLine: true } };
  doc.tracks[0].entries[38].notes[0].lf = 2;
  const model = page.core.buildViewModel(doc);
  assert.deepEqual(model.lineBreaks, [4, 8]);
  await show(model, 0);
  const lines = () => lookup().staffSystems.map((s) => ({ bars: s.bars.map((b) => b.index), w: s.realBounds.w }));
  const full = page.element.clientWidth - 70;
  assert.deepEqual(lines().map((l) => l.bars), [[0, 1, 2, 3], [4, 5, 6, 7], [8, 9]]);
  for (const l of lines()) assert.ok(l.w < full - 50, `natural: ${JSON.stringify(l)}`);
  const count = renders();
  page.element.style.width = '520px';
  await until('the re-layout', () => renders() > count);
  const narrow = lines();
  for (const bar of [4, 8]) assert.ok(narrow.some((l) => l.bars[0] === bar), `a line starts at bar ${bar}: ${JSON.stringify(narrow)}`);
  // The finger mark follows its beat onto the re-laid-out system.
  const mark = page.element.querySelector<HTMLElement>('.brindlet-finger')!;
  const beat = beatBounds(9, 2);
  const block = mark.parentElement!;
  assert.near(parseFloat(mark.style.left), beat.onNotesX - block.offsetLeft, 0.01);
  const tabBar = lookup()
    .findBeats(libraryBeat(9, 2))!
    .reduce((a, b) => (b.realBounds.y > a.realBounds.y ? b : a)).barBounds.visualBounds;
  assert.ok(block.offsetTop <= tabBar.y && tabBar.y < block.offsetTop + block.offsetHeight, 'in the block of its system');
  page.element.style.width = '';
  await until('the re-layout back', () => renders() > count + 1);
  assert.deepEqual(lines().map((l) => l.bars), [[0, 1, 2, 3], [4, 5, 6, 7], [8, 9]]);
});

test('the player is set up once the first score is drawn, or at once by a tab start before then', async () => {
  const drawn = await startViewPage();
  assert.equal(drawn.api.player, null, 'no player beside the first render');
  await drawn.showDoc(bassDoc(quarters([3, 5])));
  await until('the player after the first render', () => drawn.api.player !== null);

  const early = await startViewPage();
  assert.equal(early.api.player, null, 'no player before any render');
  const start = early.view.togglePlay(0, false, false);
  assert.ok(early.api.player !== null, 'the tab start set the player up');
  early.view.stop();
  assert.equal(await start, false, 'the stopped start answers false');
  for (const view of [drawn, early]) view.element.remove();
});
