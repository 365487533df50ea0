// The order of the score view's renders against a library that reports only
// "a render ended": which end settles the pending render, and how requests
// made while the library is busy are folded into one.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { RenderQueue, type RenderRequest } from './render-queue.ts';

// A fake library: what it was asked to render, in order, and the ends it
// reports when the test says so.
// With `goesOn`, a render's layout goes on after it started until the test
// ends it, or until a preemption ends it where it stands (which the library
// reports as its end).
function setup(options: { canRender?: boolean; unreadable?: string[]; deferred?: boolean; goesOn?: boolean } = {}) {
  let goingOn = false;
  const log: string[] = [];
  const frames: Array<() => void> = [];
  const tasks: Array<() => void> = [];
  let canRender = options.canRender ?? true;
  let whenReady: (() => void) | undefined;
  let settledCount = 0;
  const queue = new RenderQueue<string>({
    defer: (go) => (options.deferred ? frames.push(go) : go()),
    later: (go) => tasks.push(go),
    canRender: () => canRender,
    whenCanRender: (go) => (whenReady = go),
    renderModel: (model) => {
      if (options.unreadable?.includes(model)) throw new Error(`cannot read ${model}`);
      log.push(`render ${model}`);
      goingOn = options.goesOn ?? false;
    },
    preempt: () => {
      if (!goingOn) return;
      goingOn = false;
      log.push('stopped');
      queue.renderEnded();
    },
    renderAgain: () => log.push('again'),
    failed: (error) => log.push(`failed: ${(error as Error).message}`),
    finished: () => log.push('drawn'),
    unchanged: () => log.push('overlay'),
  });
  const request = (r: RenderRequest<string> | string) => {
    queue.request(typeof r === 'string' ? { model: r } : r);
    void queue.settled().then(() => (settledCount += 1));
  };
  return {
    queue,
    log,
    request,
    // The next frame comes.
    frame() {
      for (const go of frames.splice(0)) go();
    },
    // The next task runs.
    task() {
      tasks.shift()?.();
    },
    settledCount: async () => {
      await new Promise((r) => setImmediate(r));
      return settledCount;
    },
    fontsLoaded() {
      canRender = true;
      whenReady?.();
    },
  };
}

test('requests made while a render runs fold into the newest one', async () => {
  const t = setup();
  t.request('a');
  for (const key of ['b', 'c', 'd']) t.request(key);
  assert.deepEqual(t.log, ['render a']);
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render d'], 'b and c are never rendered, nothing is drawn for a');
  assert.equal(t.queue.pending, true);
  assert.equal(await t.settledCount(), 0);
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render d', 'drawn']);
  assert.equal(t.queue.pending, false);
  assert.equal(await t.settledCount(), 4, 'every waiter settles at the end of the newest');
});

test('a re-layout of the old score that ends before our render neither draws nor settles', async () => {
  const t = setup();
  t.queue.relayoutStarted();
  t.request('a');
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a']);
  assert.equal(t.queue.pending, true);
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'drawn']);
  assert.equal(await t.settledCount(), 1);
});

test('a re-layout with nothing pending places the marks and draws again', () => {
  const t = setup();
  t.request('a');
  t.queue.renderEnded();
  t.queue.relayoutStarted();
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'drawn', 'drawn']);
});

test('a re-layout that ends between two of our renders draws nothing', () => {
  const t = setup();
  t.request('a');
  t.queue.relayoutStarted();
  t.request('b');
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render b']);
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render b'], 'the re-layout of a');
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render b', 'drawn']);
});

test('an unreadable score settles with the overlay drawn against the score before; after a render that was not drawn, it draws that one', async () => {
  const t = setup({ unreadable: ['bad'] });
  t.request('bad');
  assert.deepEqual(t.log, ['failed: cannot read bad', 'overlay']);
  assert.equal(t.queue.pending, false);
  assert.equal(await t.settledCount(), 1);

  t.request('a');
  t.request('bad');
  t.queue.renderEnded();
  assert.deepEqual(t.log.slice(2), ['render a', 'failed: cannot read bad', 'drawn'], 'a is on screen: draw it');
  assert.equal(t.queue.pending, false);
});

test('a failed render settles without drawing and the next render ends normally', async () => {
  const t = setup();
  t.request('a');
  t.queue.renderFailed();
  assert.deepEqual(t.log, ['render a']);
  assert.equal(t.queue.pending, false);
  assert.equal(await t.settledCount(), 1);
  t.request('b');
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render b', 'drawn']);
});

test('a render again waits behind a new score and is covered by it', () => {
  const t = setup();
  t.request('a');
  t.request({ again: true });
  t.request('b');
  t.request({ again: true });
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render b']);
  t.queue.renderEnded();
  t.request({ again: true });
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render b', 'drawn', 'again', 'drawn']);
});

test('before the library can render the request waits, and a newer one replaces it meanwhile', () => {
  const t = setup({ canRender: false });
  t.request('a');
  t.request('b');
  t.queue.relayoutStarted();
  assert.deepEqual(t.log, []);
  t.fontsLoaded();
  assert.deepEqual(t.log, ['render a']);
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a'], 'the re-layout asked for before a');
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render b']);
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render b', 'drawn']);
});

test('settled is fulfilled at once when nothing is pending', async () => {
  const t = setup();
  assert.equal(t.queue.pending, false);
  await t.queue.settled();
});

test('requests made before the next frame are one render, of the newest', async () => {
  const t = setup({ deferred: true });
  for (const key of ['a', 'b', 'c']) t.request(key);
  assert.deepEqual(t.log, [], 'nothing before the frame');
  assert.equal(t.queue.pending, true);
  t.request({ again: true });
  t.frame();
  assert.deepEqual(t.log, ['render c'], 'a render again is covered by the new score');
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render c', 'drawn']);
  assert.equal(await t.settledCount(), 4);
  // A re-layout of the library's own that ends while a request waits for
  // its frame draws nothing: the newest request draws when it ends.
  t.request('d');
  t.queue.relayoutStarted();
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render c', 'drawn']);
  t.frame();
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render c', 'drawn', 'render d', 'drawn']);
});

test('a request while a layout goes on ends it where it stands, and the newest starts at once', async () => {
  const t = setup({ goesOn: true });
  t.request('a');
  t.request('b');
  assert.deepEqual(t.log, ['render a', 'stopped', 'render b'], 'b does not wait for the rest of a');
  t.request('c');
  t.request('d');
  assert.deepEqual(t.log, ['render a', 'stopped', 'render b', 'stopped', 'render c', 'stopped', 'render d']);
  assert.equal(t.queue.pending, true);
  assert.equal(await t.settledCount(), 0);
  t.queue.renderEnded();
  assert.deepEqual(t.log.slice(-1), ['drawn'], 'only the newest is drawn');
  assert.equal(t.queue.pending, false);
  assert.equal(await t.settledCount(), 4);
});

test("what waits for the score to settle waits for the library's own re-layout as well", async () => {
  const t = setup();
  t.request('a');
  t.queue.relayoutStarted();
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'drawn']);
  assert.equal(t.queue.pending, true, 'the re-layout goes on');
  assert.equal(await t.settledCount(), 0);
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'drawn', 'drawn']);
  assert.equal(t.queue.pending, false);
  assert.equal(await t.settledCount(), 1);
  t.queue.relayoutStarted();
  assert.equal(t.queue.pending, true, 'a re-layout with nothing pending');
  let settled = false;
  void t.queue.settled().then(() => (settled = true));
  await new Promise((r) => setImmediate(r));
  assert.equal(settled, false);
  t.queue.renderEnded();
  await new Promise((r) => setImmediate(r));
  assert.equal(settled, true);
});

test('the rest of a score read a piece at a time starts in a task of its own, and settles the render only once it ends', async () => {
  const t = setup();
  t.request('a');
  t.queue.request({ model: 'a', rest: true }, { preempt: false });
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a'], 'not within the end of the piece');
  assert.equal(t.queue.pending, true);
  t.task();
  assert.deepEqual(t.log, ['render a', 'render a']);
  t.queue.renderEnded();
  assert.deepEqual(t.log, ['render a', 'render a', 'drawn']);
  assert.equal(await t.settledCount(), 1);
  // A key between two pieces is the newest request: it takes the rest with it.
  t.request('b');
  t.queue.request({ model: 'b', rest: true }, { preempt: false });
  t.queue.renderEnded();
  t.request('c');
  t.task();
  t.queue.renderEnded();
  assert.deepEqual(t.log.slice(3), ['render b', 'render c', 'drawn']);
  assert.equal(t.queue.pending, false);
});
