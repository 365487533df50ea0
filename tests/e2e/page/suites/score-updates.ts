// Edits drawn as updates of the score on screen, in the program's web view:
// an update draws what a full render of the same document draws (every
// block's place, picture and finger marks, and every bound), and so does a
// resize what a new render at the new width draws, a one-note edit
// takes the update, the view follows the caret and nothing else while the
// tab is at rest, the play cursor shows only while the tab plays, and
// playback starts at the caret's beat where it is first played, also after
// repeats and endings and on a machine too slow for any timer.
import type { TabDocument, TabEntry } from '../../../../web/core/types.ts';
import type { CaretRect } from '../../../../web/view/score-view.ts';
import { e, n } from '../../../node/text-form-documents.ts';
import { assert, AssertionError, test, until } from '../suite.ts';
import { audioContextOf } from '../../../../web/view/audio-rest.ts';
import { isDrawn } from '../../../../web/view/blocks.ts';
import { quarters, startViewPage, type ViewPage } from '../view/setup.ts';

let page: ViewPage;

const lookup = () => page.api.boundsLookup!;
const renders = () => page.view.diagnostics().renders;
const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));

async function show(doc: TabDocument, cursor: number) {
  page.view.show(page.core.buildViewModel(doc), cursor, null, false);
  await page.view.settled();
}

function caret(): CaretRect | null {
  const c = page.element.querySelector<HTMLElement>('.overlay > .caret')!;
  if (c.hidden) return null;
  return { x: parseFloat(c.style.left), y: parseFloat(c.style.top), h: parseFloat(c.style.height) };
}

// The caret box lies inside the part of the score the window shows.
function assertCaretInView(what: string) {
  const rect = caret();
  assert.ok(rect, `${what}: a caret is shown`);
  const scroller = page.element;
  const top = rect.y + page.element.querySelector<HTMLElement>('.overlay')!.offsetTop;
  assert.ok(top >= scroller.scrollTop - 0.5 && top + rect.h <= scroller.scrollTop + scroller.clientHeight + 0.5,
    `${what}: the caret ${JSON.stringify(rect)} within ${scroller.scrollTop}..${scroller.scrollTop + scroller.clientHeight}`);
}

const blocks = () => [...page.element.querySelectorAll<HTMLElement>('.at-surface > div')];

// Every block drawn now and the view's bounds; the library's ids of beats
// are left out of the pictures (kept bars keep theirs, new ones get new ones).
function drawnBlocks(into: Map<number, string>) {
  blocks().forEach((block, i) => {
    if (!isDrawn(block)) return;
    const place = `${block.style.top} ${block.style.left} ${block.style.width} ${block.style.height}`;
    into.set(i, `${place}\n${block.innerHTML.replace(/ class="b\d+"/g, ' class="b"')}`);
  });
}

function bounds(): string {
  const box = (b: { x: number; y: number; w: number; h: number } | null | undefined) =>
    b ? [b.x, b.y, b.w, b.h].map((v) => Math.round(v * 100) / 100) : null;
  return JSON.stringify(
    lookup().staffSystems.map((system) => [
      box(system.realBounds),
      system.bars.map((mb) => [
        mb.index,
        box(mb.lineAlignedBounds),
        box(mb.realBounds),
        mb.bars.map((bar) => [box(bar.visualBounds), bar.beats.map((beat) => [box(beat.realBounds), beat.onNotesX])]),
      ]),
    ]),
  );
}

// The blocks drawn while the view is scrolled to its top, middle and end
// (the library draws what comes into view), and the bounds.
async function whatIsDrawn(): Promise<{ pictures: Map<number, string>; bounds: string }> {
  const pictures = new Map<number, string>();
  const scroller = page.element;
  for (const at of [0, 0.5, 1]) {
    scroller.scrollTop = at * (scroller.scrollHeight - scroller.clientHeight);
    const top = scroller.scrollTop;
    const inView = blocks().filter((b) => {
      const y = parseFloat(b.style.top);
      return y >= top && y + parseFloat(b.style.height) <= top + scroller.clientHeight;
    });
    try {
      await until('the blocks in view to be drawn', () => inView.every(isDrawn));
    } catch (e) {
      const p = inView.filter((b) => !isDrawn(b)).map((b) => `${b.style.top}+${b.style.height}`);
      throw new Error(`${(e as Error).message}: scrolled to ${top}, now at ${scroller.scrollTop}: ${p.join('; ')}`);
    }
    drawnBlocks(pictures);
  }
  return { pictures, bounds: bounds() };
}

// The document with a header that makes it a new score (another track name:
// a change of the tempo alone is an update).
function withAnotherHeader(doc: TabDocument): TabDocument {
  return { ...doc, tracks: doc.tracks.map((track, i) => (i === 0 ? { ...track, name: `${track.name} (the reference)` } : track)) };
}

// Shows `before`, then `after` as an update, and compares what the update
// drew with a full render of `after` (made by way of another header).
async function compareWithFullRender(what: string, before: TabDocument, after: TabDocument, cursor: number, update: boolean) {
  await show(before, cursor);
  const firstLine = lookup().staffSystems[0];
  const lastLine = lookup().staffSystems.at(-1);
  await show(after, cursor);
  // An update keeps the lines before the change, or the lines after it.
  const kept = lookup().staffSystems[0] === firstLine || lookup().staffSystems.at(-1) === lastLine;
  assert.equal(kept, update, `${what}: ${update ? 'an update' : 'a full render'}`);
  const mine = await whatIsDrawn();
  await show(withAnotherHeader(after), cursor);
  await show(after, cursor);
  assert.notEqual(lookup().staffSystems[0], firstLine, `${what}: the reference is a full render`);
  const theirs = await whatIsDrawn();
  assert.equal(mine.bounds, theirs.bounds, `${what}: the bounds`);
  let compared = 0;
  for (const [i, picture] of mine.pictures) {
    const reference = theirs.pictures.get(i);
    if (reference === undefined) continue;
    compared++;
    assert.equal(picture, reference, `${what}: block ${i}`);
  }
  assert.ok(compared >= 3, `${what}: ${compared} blocks compared`);
}

function barsOf(count: number, fingered = false): TabEntry[] {
  return Array.from({ length: count * 4 }, (_, i) => e(4, [n(i % 4, i % 9, [], fingered && i % 3 === 0 ? { lf: 1 + (i % 4) } : {})]));
}

const docOf = (entries: TabEntry[]) => page.bassDoc(entries);

type Played = { bar: number; beat: number };

// A tab start's answer; a start that waits longer than two and a half minutes fails with
// what it still waits for.
async function started(start: Promise<boolean>, what: string): Promise<boolean> {
  let answer: boolean | undefined;
  void start.then((a) => (answer = a));
  try {
    await until(`${what}: the start`, () => answer !== undefined, 150000);
  } catch {
    assert.fail(`${what}: the start still waits for ${page.view.diagnostics().startWaitsFor}`);
  }
  return answer!;
}

// The frames the tab's audio output has reported played since it was made
// (the library's output, as its worklet reports them).
let framesPlayed = 0;
let countedOutput: unknown = null;
function countFramesPlayed(): void {
  const player = page.api.player as unknown as { instance?: { output?: { samplesPlayed?: { on(f: (n: number) => void): void } } } } | null;
  const output = player?.instance?.output;
  if (!output?.samplesPlayed || output === countedOutput) return;
  countedOutput = output;
  output.samplesPlayed.on((n) => (framesPlayed += n));
}

// Waits for a start's first played beat; a start that has not played in
// 30 s stands still (at a load of forty it stood still for minutes), and
// the failure says where the view's start, the player and its audio stand.
async function untilPlayed(what: string, heard: () => boolean, tick: number, framesBefore: number): Promise<void> {
  const context = audioContextOf(page.api);
  const time = context?.currentTime;
  await until(`${what}: the first beat played`, heard, 30000).catch((error: Error) => {
    const { playing, startWaitsFor, countInVolume } = page.view.diagnostics();
    const now = audioContextOf(page.api);
    const audio = now
      ? `audio context ${now.state}${now === context ? '' : ' (another than at the start)'}, its time ${now.currentTime.toFixed(3)} s (${time?.toFixed(3) ?? 'none'} at the start)`
      : 'no audio context';
    throw new AssertionError(
      `${error.message}; playing ${playing}, count-in volume ${countInVolume}, waiting for ${startWaitsFor}, player state ${page.api.playerState}, tick ${page.api.tickPosition} (${tick} at the start), ${audio}, ${framesPlayed - framesBefore} frames played since the start`,
    );
  });
}

// Starts the tab at an entry and answers the start tick and the first beat
// the library reports as played; the tab is stopped again, also when the
// start fails, so that no case leaves it playing for the next.
async function firstPlayed(entry: number, countIn: boolean, what: string): Promise<{ tick: number; first: Played }> {
  const heard: Played[] = [];
  const off = page.api.playedBeatChanged.on((beat) => heard.push({ bar: beat.voice.bar.index, beat: beat.index }));
  countFramesPlayed();
  const frames = framesPlayed;
  try {
    assert.equal(await started(page.view.togglePlay(entry, false, countIn), what), true, what);
    const tick = page.api.tickPosition;
    await untilPlayed(what, () => heard.length > 0, tick, frames);
    return { tick, first: heard[0] };
  } finally {
    off();
    page.view.stop();
    await until(`${what}: the stop`, () => !page.view.diagnostics().playing, 30000);
  }
}
const withEntry = (entries: TabEntry[], at: number, entry: TabEntry) => entries.map((x, i) => (i === at ? entry : x));

test('an update draws what a full render draws: a changed bar, a far bar, the end, a moved line break, changes and undo', async () => {
  page = await startViewPage();
  const plain = barsOf(40, true);
  const cases: Array<[string, TabEntry[], TabEntry[], number, boolean]> = [
    ['a note changed in bar 20', plain, withEntry(plain, 81, e(4, [n(3, 11, [], { lf: 2 })])), 81, true],
    ['a note changed in bar 2, far from the end', plain, withEntry(plain, 9, e(4, [n(0, 5)])), 9, true],
    ['a note at the end', plain, [...plain, e(4, [n(1, 7)])], plain.length + 1, true],
    ['a section on a new line at bar 15', plain, withEntry(plain, 60, { ...plain[60], marks: { section: { label: 'Verse', newLine: true } } }), 60, true],
    ['3/4 from bar 24', plain, withEntry(plain, 96, { ...plain[96], marks: { change: { timeSignature: [3, 4] } } }), 96, true],
    ['a repeat over bars 10 to 12 with two endings', plain,
      plain.map((x, i): TabEntry => (i === 40 ? { ...x, marks: { repeatStart: true } } : i === 48 ? { ...x, marks: { repeatEnd: 2, ending: 'first' } } : i === 52 ? { ...x, marks: { ending: 'last' } } : x)),
      50, true],
    ['a bar repeat in bar 30', plain, [...plain.slice(0, 120), e(1, [], { barRepeat: 1 }), ...plain.slice(124)], 120, true],
    ['undo of a change in bar 20', withEntry(plain, 81, e(2, [n(2, 3)])), plain, 81, true],
  ];
  for (const [what, before, after, cursor, update] of cases) await compareWithFullRender(what, docOf(before), docOf(after), cursor, update);

  const tuned = docOf(plain);
  tuned.tracks[0].tuning = { ...tuned.tracks[0].tuning, strings: tuned.tracks[0].tuning.strings.map((s) => ({ ...s, pitch: s.pitch - 2 })) };
  await compareWithFullRender('a new tuning (a new header)', docOf(plain), tuned, 20, false);
}, { timeoutMs: 300000 });

test('a resize draws what a new render at the new width draws: one bar, and sixty bars whose lines flow anew', async () => {
  const cases: Array<[string, TabEntry[], number]> = [
    ['one bar of four quarters, 1000 → 1130 px', barsOf(1), 1130],
    ['sixty bars, 1000 → 1130 px', barsOf(60), 1130],
    ['sixty bars, 1000 → 760 px', barsOf(60), 760],
  ];
  for (const [what, entries, width] of cases) {
    const doc = docOf(entries);
    await show(doc, 0);
    const count = renders();
    page.element.style.width = `${width}px`;
    await until(`${what}: the re-layout at the new width`, () => renders() > count);
    await page.view.settled();
    const mine = await whatIsDrawn();
    const lines = lookup().staffSystems[0];
    await show(withAnotherHeader(doc), 0);
    await show(doc, 0);
    assert.notEqual(lookup().staffSystems[0], lines, `${what}: the reference is a new render`);
    const theirs = await whatIsDrawn();
    page.element.style.width = '';
    await until(`${what}: the re-layout back`, () => renders() > count + 3);
    assert.equal(mine.bounds, theirs.bounds, `${what}: the bounds`);
    assert.deepEqual([...mine.pictures.keys()], [...theirs.pictures.keys()], `${what}: the blocks drawn`);
    for (const [i, picture] of mine.pictures) assert.equal(picture, theirs.pictures.get(i), `${what}: block ${i}`);
  }
}, { timeoutMs: 180000 });

test('a note typed at the end of 150 bars draws the last lines; the lines before keep their pictures', async () => {
  const entries = barsOf(150, true);
  await show(docOf(entries), entries.length);
  const before = blocks().map((b) => b.querySelector('svg'));
  const drawnBefore = before.filter((svg) => svg !== null).length;
  const lines = lookup().staffSystems.length;
  entries.push(e(4, [n(2, 5, [], { lf: 3 })]));
  const count = renders();
  await show(docOf(entries), entries.length);
  assert.equal(renders(), count + 1);
  const after = blocks().map((b) => b.querySelector('svg'));
  const redrawn = after.filter((svg, i) => svg !== null && svg !== before[i]).length;
  // The bar that was the last is drawn narrower now and may move up to the line before.
  assert.ok(redrawn <= 3, `the last two lines (and the footer): ${redrawn} of ${drawnBefore} drawn blocks drawn again, ${lines} lines`);
  assert.ok(page.element.querySelectorAll('.brindlet-finger').length > 0, 'the finger marks are there');
  assertCaretInView('after the note');
}, { timeoutMs: 120000 });

test('at rest only the caret scrolls the view: a note at the end, a move far up, a paste, a resize, and play and stop', async () => {
  const entries = barsOf(130);
  const scrollCalls: number[] = [];
  const facade = page.api.uiFacade as unknown as { scrollToY(element: unknown, y: number, speed: number): void };
  const scrollToY = facade.scrollToY.bind(facade);
  facade.scrollToY = (element, y, speed) => {
    if (!page.view.diagnostics().playing) scrollCalls.push(y);
    scrollToY(element, y, speed);
  };
  // The library scrolls (when it does) in the next animation frame after a render.
  const atRest = async (what: string) => {
    await nextFrame();
    await nextFrame();
    assert.deepEqual(scrollCalls, [], `${what}: the library did not scroll`);
    assertCaretInView(what);
  };
  await show(docOf(entries), entries.length);
  await atRest('a long score shown with the caret at its end');
  entries.push(e(4, [n(0, 3)]));
  await show(docOf(entries), entries.length);
  await atRest('a note at the end');
  page.view.show(page.core.buildViewModel(docOf(entries)), 0, null, false);
  await atRest('the caret at the start');
  entries.splice(12, 0, ...quarters([1, 2, 3, 4, 5, 6, 7, 8], 1));
  await show(docOf(entries), 20);
  await atRest('eight notes pasted in bar 3');
  page.view.show(page.core.buildViewModel(docOf(entries)), entries.length - 2, null, false);
  const count = renders();
  page.element.style.width = '760px';
  await until('the re-layout at the new width', () => renders() > count);
  await atRest('a resize');
  page.element.style.width = '';
  await until('the re-layout back', () => renders() > count + 1);

  assert.equal(await page.view.togglePlay(entries.length - 8, false, false), true);
  await until('the tab to play', () => page.view.diagnostics().playing);
  page.view.stop();
  await until('the tab to stop', () => !page.view.diagnostics().playing);
  await atRest('play and stop');
  facade.scrollToY = scrollToY;
}, { timeoutMs: 180000 });

test('the play cursor is hidden at rest and shown while the tab plays', async () => {
  await show(docOf(barsOf(6)), 0);
  await until('the player', () => page.view.diagnostics().playerReady, 60000);
  const cursors = () => page.element.querySelector<HTMLElement>('.at-cursors');
  await until('the play cursor', () => cursors() !== null);
  assert.equal(getComputedStyle(cursors()!).display, 'none', 'hidden before playing');
  assert.equal(await page.view.togglePlay(2, false, false), true);
  await until('the tab to play', () => page.view.diagnostics().playing);
  assert.notEqual(getComputedStyle(cursors()!).display, 'none', 'shown while playing');
  page.view.stop();
  await until('the tab to stop', () => !page.view.diagnostics().playing);
  assert.equal(getComputedStyle(cursors()!).display, 'none', 'hidden again where playback stopped');
}, { timeoutMs: 90000 });

test('playback starts at the caret\'s beat where it is first played: after a repeat with endings, inside them, after a bar repeat, at the end', async () => {
  // Bars 0–11 of four quarters: a repeat from bar 2 whose first ending is
  // bar 3 and last ending bar 4 (played 0 1 2 3 2 4 5 …), a bar repeat in
  // bar 7. A bar is 3840 ticks, a quarter 960.
  const entries = barsOf(12).map((x, i) =>
    i === 8 ? { ...x, marks: { repeatStart: true as const } } : i === 12 ? { ...x, marks: { repeatEnd: 2, ending: 'first' as const } } : i === 16 ? { ...x, marks: { ending: 'last' as const } } : x,
  );
  entries.splice(28, 4, e(1, [], { barRepeat: 1 }));
  const doc = docOf(entries);
  const model = page.core.buildViewModel(doc);
  await show(doc, 0);
  const entryAt = (bar: number, beat: number) => model.beats.findIndex((b) => b.bar === bar && b.beat === beat);
  // Bars from 4 on are played one bar later than written: bar 2 is played twice.
  const played = (bar: number, beat: number) => (bar + (bar >= 4 ? 1 : 0)) * 3840 + beat * 960;
  const cases: Array<[string, number, number, boolean]> = [
    // [what, entry, expected tick, count-in]
    ['bar 9, after the repeat', entryAt(9, 1), played(9, 1), false],
    ['bar 9 with count-in', entryAt(9, 1), played(9, 1), true],
    ['bar 3, the first ending', entryAt(3, 2), played(3, 2), false],
    ['bar 4, the last ending', entryAt(4, 1), played(4, 1), false],
    ['bar 8, after the bar repeat', entryAt(8, 0), played(8, 0), false],
    ['the last bar', entryAt(11, 3), played(11, 3), true],
  ];
  for (const [what, entry, tick, countIn] of cases) {
    const ref = model.beats[entry];
    assert.ok(entry >= 0, `${what}: the entry`);
    const played = await firstPlayed(entry, countIn, what);
    // The synthesizer reports the tick it reached by time, to a tick or two.
    assert.near(played.tick, tick, 2, `${what}: the start tick`);
    assert.deepEqual(played.first, { bar: ref.bar, beat: ref.beat }, `${what}: the caret's beat is played first`);
  }
}, { timeoutMs: 240000 });

test('after a pickup bar playback starts at the caret\'s beat too: bars are played a pickup later than the library counts them', async () => {
  // A quarter of pickup, then bars of four quarters: bar k (from 1) is
  // played from 960 + (k − 1) × 3840, where the library's bar start says
  // (k − 1) × 3840.
  const doc = docOf(barsOf(6));
  doc.pickupTicks = 3360;
  const model = page.core.buildViewModel(doc);
  await show(doc, 0);
  for (const countIn of [false, true]) {
    const entry = model.beats.findIndex((b) => b.bar === 3 && b.beat === 2);
    const what = countIn ? 'after the count-in' : 'at once';
    const played = await firstPlayed(entry, countIn, what);
    assert.near(played.tick, 960 + 2 * 3840 + 2 * 960, 2, `${what}: the start tick`);
    assert.deepEqual(played.first, { bar: 3, beat: 2 }, `${what}: the caret's beat is played first`);
  }
}, { timeoutMs: 120000 });

// The library's player talks to its synthesizer's worker through this method.
type Synthesizer = { handleWorkerMessage(e: MessageEvent): void };
const synthesizer = () => (page.api as unknown as { _player: { _instance: Synthesizer } })._player._instance;

// A slow machine, made on purpose; each answers how to undo it.
const slowMachines: Array<[string, () => () => void]> = [
  // The synthesizer's answers come 1.5 s late and then all at once, as when
  // its worker had no share of the machine for that long.
  ['a synthesizer that answers after 1.5 s', () => {
    const worker = synthesizer();
    const own = worker.handleWorkerMessage;
    const held: MessageEvent[] = [];
    const release = () => {
      worker.handleWorkerMessage = own;
      for (const message of held.splice(0)) worker.handleWorkerMessage(message);
    };
    worker.handleWorkerMessage = (message) => {
      if (held.push(message) === 1) setTimeout(release, 1500);
    };
    return release;
  }],
  // Undone, the frames still waiting are handed to the page at once, in order.
  ['frames 1.5 s apart', () => {
    const own = window.requestAnimationFrame;
    const waiting = new Map<ReturnType<typeof setTimeout>, FrameRequestCallback>();
    window.requestAnimationFrame = (go) => {
      const timer = setTimeout(() => {
        waiting.delete(timer);
        own.call(window, go);
      }, 1500);
      waiting.set(timer, go);
      return 0;
    };
    return () => {
      window.requestAnimationFrame = own;
      for (const [timer, go] of waiting) {
        clearTimeout(timer);
        own.call(window, go);
      }
      waiting.clear();
    };
  }],
];

test('on a slow machine playback still starts at the caret\'s beat, however long the synthesizer and the frames take', async () => {
  for (const [i, [what, slowDown]] of slowMachines.entries()) {
    // A score the player has not played yet: its music is new, and the
    // synthesizer answers first with the start of it.
    const doc = docOf(barsOf(12 + i));
    const model = page.core.buildViewModel(doc);
    await show(doc, 0);
    const entry = model.beats.findIndex((b) => b.bar === 9 && b.beat === 1);
    const undo = slowDown();
    try {
      const played = await firstPlayed(entry, false, what);
      assert.near(played.tick, 9 * 3840 + 960, 2, `${what}: the start tick`);
      assert.deepEqual(played.first, { bar: 9, beat: 1 }, `${what}: the caret's beat is played first`);
    } finally {
      undo();
      // What the slow machine still held has run.
      await nextFrame();
      await nextFrame();
    }
  }
}, { timeoutMs: 180000 });

test('a stop or a second start right after a start, before the synthesizer has answered, ends the playback', async () => {
  const doc = docOf(barsOf(40));
  await show(doc, 0);
  const cases: Array<[string, () => Promise<boolean | void>, boolean | undefined]> = [
    ['a stop', async () => page.view.stop(), undefined],
    ['a second start', () => page.view.togglePlay(8, false, false), false],
  ];
  for (const [what, next, answer] of cases) {
    let reported = false;
    let cursorShown = false;
    const off = page.api.playerStateChanged.on(() => {
      reported ||= page.view.diagnostics().playing;
      cursorShown ||= page.element.classList.contains('playing');
    });
    try {
      assert.equal(await page.view.togglePlay(4, false, false), true, what);
      // In the same task as the start: the synthesizer cannot have answered yet.
      assert.equal(await next(), answer, `${what}: the answer`);
      await until(`${what}: the library to report the start and then its end`, () => reported && !page.view.diagnostics().playing, 30000);
      assert.equal(cursorShown, false, `${what}: the play cursor never showed`);
    } finally {
      off();
      page.view.stop();
    }
  }
}, { timeoutMs: 120000 });

test('a start paused while it counts in leaves the next start to play from its own entry', async () => {
  const doc = docOf(barsOf(8));
  const model = page.core.buildViewModel(doc);
  await show(doc, 0);
  assert.equal(await page.view.togglePlay(2, false, true), true, 'a start with a count-in');
  // A bar of count-in lasts two seconds: this pause comes well inside it.
  assert.equal(await page.view.togglePlay(2, false, true), false, 'paused while it counts in');
  const entry = model.beats.findIndex((b) => b.bar === 5 && b.beat === 3);
  for (const countIn of [false, true]) {
    const what = countIn ? 'with a count-in' : 'without one';
    const played = await firstPlayed(entry, countIn, what);
    assert.near(played.tick, 5 * 3840 + 3 * 960, 2, `${what}: the start tick`);
    assert.deepEqual(played.first, { bar: 5, beat: 3 }, `${what}: the caret's beat is played first`);
  }
}, { timeoutMs: 120000 });

test('every tab start plays on a running audio context of its own at the synthesizer\'s rate, two dozen in a row, and a stop closes it', async () => {
  // A context suspended at a stop and resumed at the next start at times
  // said it ran again on a busy machine while its time stood still. And
  // with the channels of stopped worklets left to the garbage collector,
  // a busy machine's page played nothing from about the fifteenth start on
  // (the synthesizer's answers stopped reaching the worklet that played).
  const doc = docOf(barsOf(8));
  await show(doc, 0);
  const playOn = async (what: string, countIn: boolean): Promise<AudioContext> => {
    let heard = false;
    const off = page.api.playedBeatChanged.on(() => (heard = true));
    countFramesPlayed();
    const frames = framesPlayed;
    try {
      assert.equal(await started(page.view.togglePlay(4, false, countIn), what), true, what);
      await untilPlayed(what, () => heard, page.api.tickPosition, frames);
      const context = audioContextOf(page.api);
      assert.ok(context, `${what}: a context`);
      assert.equal(context.state, 'running', `${what}: the context runs`);
      const time = context.currentTime;
      await until(`${what}: the context's time to move`, () => context.currentTime > time, 30000);
      return context;
    } finally {
      off();
      page.view.stop();
      await until(`${what}: the stop`, () => !page.view.diagnostics().playing, 30000);
    }
  };
  // Held weakly: contexts kept alive would keep their stopped worklets
  // from the garbage collector too.
  const seen = new WeakSet<AudioContext>();
  let rate: number | undefined;
  // Each start at once after the stop before it, every third with a count-in.
  for (let i = 0; i < 24; i++) {
    const what = `start ${i + 1}${i % 3 === 1 ? ', with a count-in' : ''}`;
    const context = await playOn(what, i % 3 === 1);
    assert.ok(!seen.has(context), `${what}: a context of its own`);
    seen.add(context);
    rate ??= context.sampleRate;
    assert.equal(context.sampleRate, rate, `${what}: the rate`);
    await until(`${what}: the context closed`, () => context.state === 'closed' && audioContextOf(page.api) === null, 30000);
  }
}, { timeoutMs: 330000 });

test('a score longer than the window shows the bars around the caret, numbered as in the document, and the window follows the caret', async () => {
  const entries = barsOf(2400);
  const numbers = () =>
    [...page.element.querySelectorAll('.at-surface svg text')]
      .map((t) => t.textContent ?? '')
      .filter((t) => /^\d+\s+$/.test(t))
      .map(Number);
  await show(docOf(entries), entries.length);
  const laidOut = page.api.score!.masterBars.length;
  assert.ok(laidOut < 2400 && laidOut >= 1000, `${laidOut} of 2400 bars laid out`);
  const first = 2400 - laidOut;
  assertCaretInView('at the end');
  assert.ok(numbers().length > 0 && numbers().every((bar) => bar > first && bar <= 2400), `bar numbers of the document's last bars: ${numbers().slice(0, 5)}`);

  entries.push(e(4, [n(1, 3)]));
  const lines = lookup().staffSystems[0];
  await show(docOf(entries), entries.length);
  assert.equal(lookup().staffSystems[0], lines, 'a note at the end is an update of the window');
  assertCaretInView('a note at the end');

  page.view.show(page.core.buildViewModel(docOf(entries)), 0, null, false);
  await page.view.settled();
  assertCaretInView('the caret at the start');
  assert.ok(Math.min(...numbers()) < 10, `bar numbers from the start: ${numbers().slice(0, 5)}`);
  assert.ok(page.api.score!.masterBars.length < 2400, 'still a window');
}, { timeoutMs: 300000 });
