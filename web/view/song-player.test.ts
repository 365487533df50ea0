import assert from 'node:assert/strict';
import { afterEach, before, beforeEach, mock, test } from 'node:test';

import { FakeMedia } from '../../tests/node/fake-media.ts';
import { loadCore } from '../../tests/node/load-core.ts';
import type { Core } from '../core/core.ts';
import type { AudioState } from '../core/types.ts';
import {
  cantPlayFormat,
  elementTries,
  loadAnswerMs,
  noPlayableAudio,
  songMimeType,
  songMimeTypes,
  SongPlayer,
  type SongPlayer as Player,
  watchStepMs,
} from './song-player.ts';

let core: Core;
before(async () => {
  core = await loadCore();
});
// Subtests run these hooks too: each starts on fresh mock timers.
beforeEach(() => {
  mock.timers.reset();
  mock.timers.enable({ apis: ['setInterval', 'setTimeout'] });
});
afterEach(() => mock.timers.reset());

interface Rig {
  player: Player;
  elements: FakeMedia[];
  blobs: Map<string, Blob>;
  revoked: string[];
  ticks: () => number;
  ends: () => number;
  last: () => FakeMedia;
}

function rig(): Rig {
  const elements: FakeMedia[] = [];
  const blobs = new Map<string, Blob>();
  const revoked: string[] = [];
  let ticks = 0;
  let ends = 0;
  const player = SongPlayer({
    loop: core,
    makeElement: () => {
      const element = new FakeMedia();
      elements.push(element);
      return element as unknown as HTMLMediaElement;
    },
    objectUrls: {
      create: (blob) => {
        const url = `blob:song-${blobs.size + 1}`;
        blobs.set(url, blob);
        return url;
      },
      revoke: (url) => revoked.push(url),
    },
  });
  player.onTick(() => ticks++);
  player.onEnded(() => ends++);
  return {
    player,
    elements,
    blobs,
    revoked,
    ticks: () => ticks,
    ends: () => ends,
    last: () => elements[elements.length - 1],
  };
}

const state = (loopStart: number | null, loopEnd: number | null, speed = 100, duration = 30): AudioState => ({
  path: '/music/song.mp3',
  duration,
  loopStart,
  loopEnd,
  speed,
});

// Loads a song whose element answers with the given duration.
async function loaded(r: Rig, duration = 30, path = '/music/song.mp3'): Promise<FakeMedia> {
  const done = r.player.load(new Uint8Array([1, 2, 3]), path);
  const element = r.last();
  element.answer(duration);
  assert.equal(await done, duration);
  return element;
}

// Loads a song as long as `audio` says, syncs to it and plays from `from`.
async function playing(r: Rig, audio: AudioState, from: number): Promise<FakeMedia> {
  const element = await loaded(r, audio.duration, audio.path);
  r.player.sync(audio);
  r.player.play(from);
  return element;
}

// The playhead at `seconds` when the next watch step runs.
function watchAt(element: FakeMedia, seconds: number): void {
  element.currentTime = seconds;
  mock.timers.tick(watchStepMs);
}

const settle = () => new Promise<void>((resolve) => setImmediate(resolve));

test('the media type comes from the extension in any case; others give none', () => {
  assert.equal(Object.keys(songMimeTypes).length, 9);
  for (const [path, type] of [
    ['/a/SONG.MP3', 'audio/mpeg'],
    ['take.m4a', 'audio/mp4'],
    ['take.mp4', 'audio/mp4'],
    ['C:\\music\\take.aac', 'audio/aac'],
    ['take.wav', 'audio/wav'],
    ['take.Aif', 'audio/aiff'],
    ['take.aiff', 'audio/aiff'],
    ['take.flac', 'audio/flac'],
    ['take.caf', 'audio/x-caf'],
    ['take.ogg', ''],
    ['take', ''],
    ['/a.mp3/take', ''],
    ['take.toString', ''],
  ]) {
    assert.equal(songMimeType(path), type, path);
  }
});

test('load plays the bytes from an object URL of a typed blob, pitch kept', async () => {
  const r = rig();
  const element = await loaded(r, 12.5, '/music/Take.FLAC');
  const [url, blob] = [...r.blobs][0];
  assert.equal(blob.type, 'audio/flac');
  assert.deepEqual([...new Uint8Array(await blob.arrayBuffer())], [1, 2, 3]);
  assert.equal(element.src, url);
  assert.equal(element.preload, 'auto');
  assert.equal(element.preservesPitch, true);
  assert.equal(r.player.position(), 0);
  assert.equal(r.player.playing(), false);
});

// Gives the same answer to every element a load tries, as a file that is
// truly broken gets; answers the elements tried.
async function answerEach(r: Rig, answer: (element: FakeMedia) => void): Promise<FakeMedia[]> {
  const tried: FakeMedia[] = [];
  while (tried.at(-1) !== r.last()) {
    tried.push(r.last());
    answer(r.last());
    mock.timers.tick(loadAnswerMs);
    await settle();
  }
  return tried;
}

test('a failed load keeps the song that plays, and lets its own element and URL go', async (t) => {
  // An error or no duration is tried again on fresh elements (the media
  // pipeline misreads a good song now and then); silence is not.
  const cases: [string, (element: FakeMedia) => void, string, number][] = [
    ['an error', (e) => e.fail(), cantPlayFormat, elementTries],
    ['no finite duration', (e) => e.answer(Infinity), noPlayableAudio, elementTries],
    ['an unknown duration', (e) => e.answer(NaN), noPlayableAudio, elementTries],
    ['a zero duration that stays', (e) => e.answer(0), noPlayableAudio, elementTries],
    ['an error after the metadata', (e) => (e.answer(0), e.fail()), cantPlayFormat, elementTries],
    ['no answer at all', () => mock.timers.tick(loadAnswerMs), cantPlayFormat, 1],
  ];
  for (const [what, answer, reason, tries] of cases) {
    await t.test(what, async () => {
      const r = rig();
      const first = await playing(r, state(null, null), 4);
      const refused = assert.rejects(r.player.load(new Uint8Array([9]), '/music/broken.mp3'), { message: reason });
      const tried = await answerEach(r, answer);
      await refused;
      assert.equal(tried.length, tries, 'elements tried');
      assert.ok(tried.every((e) => e.released), 'the failed elements let their decoders go');
      assert.deepEqual(r.revoked, ['blob:song-2']);
      assert.equal(first.paused, false, 'the first song still plays');
      assert.equal(r.player.playing(), true);
      assert.equal(r.player.position(), 4);
      r.player.seek(6);
      assert.equal(first.currentTime, 6, 'the player still drives the first song');
    });
  }
});

test('a load waits for the media pipeline as long as it shows signs of work, and no longer after the last one', async () => {
  // A busy machine: the pipeline reads and probes the stream for a minute
  // and more before its metadata is in.
  const slow = rig();
  const loaded = slow.player.load(new Uint8Array([5]), '/music/take.wav');
  for (const sign of ['loadstart', 'progress', 'progress', 'durationchange', 'suspend']) {
    mock.timers.tick(loadAnswerMs - 1);
    slow.last().dispatchEvent(new Event(sign));
  }
  slow.last().answer(8);
  assert.equal(await loaded, 8);
  assert.equal(slow.elements.length, 1, 'one element');

  // A pipeline that read the stream and then says nothing.
  const stuck = rig();
  let outcome = 'waiting';
  const refused = stuck.player.load(new Uint8Array([5]), '/music/take.wav').catch((e: Error) => (outcome = e.message));
  mock.timers.tick(loadAnswerMs - 1);
  stuck.last().dispatchEvent(new Event('progress'));
  mock.timers.tick(loadAnswerMs - 1);
  await settle();
  assert.equal(outcome, 'waiting', 'still waiting a moment before the bound after the last sign');
  mock.timers.tick(1);
  await refused;
  assert.equal(outcome, cantPlayFormat);
});

test('a good song that the media pipeline refuses at first plays from a fresh element on the same bytes', async () => {
  const r = rig();
  const first = await playing(r, state(null, null), 4);
  const done = r.player.load(new Uint8Array([5]), '/music/take.wav');
  r.last().fail();
  await settle();
  r.last().fail();
  await settle();
  const third = r.last();
  assert.equal(r.elements.length, 4, 'two refused elements, then a third');
  assert.equal(third.src, 'blob:song-2', 'on the one URL of the bytes');
  third.answer(8);
  assert.equal(await done, 8);
  assert.ok(r.elements.slice(1, 3).every((e) => e.released), 'the refused elements let go');
  assert.equal(first.released, true, 'the song before is unloaded once the new one is in');
  assert.deepEqual(r.revoked, ['blob:song-1']);
  r.player.sync(state(null, null, 100, 8));
  r.player.play(2);
  assert.equal(third.paused, false, 'the new song plays');
  assert.equal(third.currentTime, 2);
});

test('play from where the playhead already is starts without a seek', async () => {
  const r = rig();
  const element = await loaded(r);
  r.player.sync(state(null, null));
  r.player.play(0);
  assert.equal(element.seeks, 0, 'a new song starts from 0 as it stands');
  r.player.pause();
  r.player.play(0);
  assert.equal(element.seeks, 0);
  r.player.pause();
  r.player.play(6);
  assert.equal(element.seeks, 1);
  assert.equal(element.currentTime, 6);
});

test('the song counts as sounding only once its playhead moves after a start', async () => {
  const r = rig();
  const element = await loaded(r);
  r.player.sync(state(null, null));
  assert.equal(r.player.sounding(), false, 'paused');
  r.player.play(3);
  assert.equal(r.player.playing(), true);
  assert.equal(r.player.sounding(), false, 'the pipeline has not started yet');
  mock.timers.tick(watchStepMs * 20);
  assert.equal(r.player.sounding(), false, 'the playhead still stands');
  watchAt(element, 3.01);
  assert.equal(r.player.sounding(), true);
  r.player.pause();
  assert.equal(r.player.sounding(), false);

  r.player.play(3.01);
  assert.equal(r.player.sounding(), false, 'each start waits for movement again');
  watchAt(element, 3.2);
  assert.equal(r.player.sounding(), true);
  r.player.rebuild();
  const fresh = r.last();
  assert.equal(r.player.playing(), true);
  assert.equal(r.player.sounding(), false, 'the rebuilt element has no metadata yet');
  fresh.answer(30);
  assert.equal(r.player.sounding(), false);
  watchAt(fresh, 3.25);
  assert.equal(r.player.sounding(), true);
});

// On a busy machine the media pipeline takes seconds to start, and reads
// other times meanwhile (0 while it seeks). Until the playhead moves on, the
// song stands where it was asked to start: the audio strip shows that place,
// the loop keys take it, and "Audio playing" is not yet said.
test('a start is told once the song moves on; until then the song stands where it was asked to start', async () => {
  const r = rig();
  let started = 0;
  r.player.onStarted(() => started++);
  const element = await playing(r, state(null, null), 30.5);
  element.seeking = true;
  watchAt(element, 0);
  assert.equal(r.player.position(), 30.5, 'what the element reads while it seeks is not the song\'s place');
  element.seeking = false;
  watchAt(element, 30.5);
  watchAt(element, 29);
  assert.deepEqual([r.player.position(), r.player.sounding(), started], [30.5, false, 0], 'not moved on');
  r.player.seek(35);
  assert.equal(r.player.position(), 35, 'a jump before the song moves moves its place');
  watchAt(element, 35.2);
  assert.deepEqual([r.player.position(), r.player.sounding(), started], [35.2, true, 1], 'moving: told once');
  watchAt(element, 35.4);
  assert.equal(started, 1);

  // A start paused before it moved is never told; the next start is.
  r.player.pause();
  r.player.play(12);
  element.currentTime = 0;
  r.player.pause();
  assert.equal(r.player.position(), 12, 'paused where it was to start');
  watchAt(element, 13);
  assert.equal(started, 1);
  r.player.play(12);
  watchAt(element, 12.1);
  assert.equal(started, 2);

  // A rebuild before the song moved keeps its place and tells the start on
  // the new element.
  r.player.pause();
  r.player.play(20);
  r.player.rebuild();
  const fresh = r.last();
  fresh.answer(30);
  assert.equal(fresh.currentTime, 20);
  watchAt(fresh, 20.1);
  assert.equal(started, 3);
});

test('a rebuilt element that the media pipeline refuses is replaced; after the last try the song waits paused where it was', async () => {
  const r = rig();
  await playing(r, state(null, null, 80), 4);
  r.player.rebuild();
  r.last().fail();
  const second = r.last();
  assert.equal(r.elements.length, 3, 'a fresh element after the refusal');
  assert.equal(r.elements[1].released, true);
  assert.equal(second.src, 'blob:song-2', 'on the rebuilt URL');
  assert.equal(r.player.playing(), true, 'still to play');
  second.answer(30);
  assert.equal(second.currentTime, 4);
  assert.equal(second.paused, false, 'it plays on');
  assert.equal(second.playbackRate, 0.8);

  r.player.rebuild();
  for (let i = 0; i < elementTries; i++) r.last().fail();
  assert.equal(r.elements.length, 3 + elementTries);
  assert.equal(r.player.playing(), false, 'no element plays: the song does not claim to');
  assert.equal(r.player.sounding(), false);
  assert.equal(r.player.position(), 4, 'the song is where it was');
  r.player.rebuild();
  const later = r.last();
  later.answer(30);
  assert.equal(later.currentTime, 4, 'a later rebuild takes up the place');
  assert.equal(later.paused, true);
});

test('a Core Audio file, which this platform cannot decode, is refused before an element is made for it', async () => {
  const r = rig();
  const first = await playing(r, state(null, null), 4);
  await assert.rejects(r.player.load(new Uint8Array([1]), '/music/take.caf'), { message: cantPlayFormat });
  assert.equal(r.elements.length, 1, 'no element was made for it');
  assert.equal(first.paused, false, 'the first song still plays');
  assert.equal(r.player.position(), 4);
});

// Raw ADTS AAC in WebKitGTK: the metadata comes with a duration of 0, the
// real one a moment later with no event of its own, and the element's next
// progress event finds it; on a busy machine that moment comes seconds later.
test('a duration that comes in after the metadata is taken at the element\'s next event, however late', async (t) => {
  for (const lateMs of [100, 2500, loadAnswerMs - 1]) {
    await t.test(`${lateMs} ms after the metadata`, async () => {
      const r = rig();
      let outcome: number | string = 'waiting';
      const done = r.player.load(new Uint8Array([1]), '/music/take.aac').then(
        (d) => (outcome = d),
        (e: Error) => (outcome = e.message),
      );
      const element = r.last();
      element.answer(0);
      element.dispatchEvent(new Event('loadeddata'));
      element.dispatchEvent(new Event('canplay'));
      mock.timers.tick(lateMs);
      await settle();
      assert.equal(outcome, 'waiting', 'no timer decides that the song has no duration');
      element.duration = 5.02;
      element.dispatchEvent(new Event('progress'));
      await done;
      assert.equal(outcome, 5.02);
      mock.timers.tick(loadAnswerMs);
      assert.deepEqual(r.revoked, [], 'the song stays loaded');
      r.player.play(1);
      assert.equal(element.paused, false, 'and plays');
    });
  }
});

test('a stream that reports no duration is refused once each element tried says its fetch is at rest, or falls silent', async (t) => {
  // [what, the element's last word, the time that passes before its answer]
  const cases: [string, (e: FakeMedia) => void, number][] = [
    ['stalled', (e) => e.dispatchEvent(new Event('stalled')), 0],
    ['suspend', (e) => e.dispatchEvent(new Event('suspend')), 0],
    ['canplaythrough', (e) => e.dispatchEvent(new Event('canplaythrough')), 0],
    ['progress, then nothing', (e) => e.dispatchEvent(new Event('progress')), loadAnswerMs],
  ];
  for (const [what, last, silenceMs] of cases) {
    await t.test(what, async () => {
      const r = rig();
      const first = await playing(r, state(null, null), 4);
      let outcome = 'waiting';
      const done = r.player.load(new Uint8Array([1]), '/music/take.aac').catch((e: Error) => (outcome = e.message));
      const tried: FakeMedia[] = [];
      while (outcome === 'waiting' && r.last() !== tried.at(-1)) {
        const element = r.last();
        tried.push(element);
        element.answer(0);
        mock.timers.tick(loadAnswerMs - 1);
        last(element);
        if (silenceMs > 0) {
          mock.timers.tick(silenceMs - 1);
          await settle();
          assert.equal(r.last(), element, 'the silence bound runs from the last event');
          mock.timers.tick(1);
        }
        await settle();
      }
      await done;
      assert.equal(outcome, noPlayableAudio);
      assert.equal(tried.length, elementTries, 'a fresh element for each try: a good song may be misread');
      assert.ok(tried.every((e) => e.released), 'each let its decoder go');
      assert.deepEqual(r.revoked, ['blob:song-2']);
      assert.equal(first.paused, false, 'the song before plays on');
    });
  }
  await t.test('a duration learned just before the element comes to rest is taken', async () => {
    const r = rig();
    const done = r.player.load(new Uint8Array([1]), '/music/take.aac');
    const element = r.last();
    element.answer(0);
    element.duration = 4.5;
    element.dispatchEvent(new Event('stalled'));
    assert.equal(await done, 4.5);
  });
});

test('a second load unloads the first song only once it has succeeded', async () => {
  const r = rig();
  const first = await loaded(r);
  const second = await loaded(r, 8, '/music/other.wav');
  assert.equal(first.released, true);
  assert.deepEqual(r.revoked, ['blob:song-1']);
  r.player.play(1);
  assert.equal(second.paused, false);
  r.player.unload();
  assert.equal(second.released, true);
  assert.deepEqual(r.revoked, ['blob:song-1', 'blob:song-2']);
  assert.equal(r.player.position(), 0);
  assert.equal(r.player.playing(), false);
  r.player.play(3);
  assert.equal(second.paused, true, 'nothing plays without a song');
});

test('the watch jumps back to the loop start at the first step past the loop end', async () => {
  const r = rig();
  const element = await playing(r, state(10, 12), 11);
  assert.equal(element.currentTime, 11);
  watchAt(element, 11.995);
  assert.equal(element.currentTime, 11.995, 'still inside the loop');
  watchAt(element, 12.004);
  assert.equal(element.currentTime, 10, 'back at the loop start');
  assert.equal(r.ticks(), 2);

  r.player.play(13);
  watchAt(element, 13.5);
  assert.equal(element.currentTime, 13.5, 'a playhead after the loop is not pulled back');
});

test('sync changes the rate at once: speed 70 plays at 0.7', async () => {
  const r = rig();
  const element = await playing(r, state(null, null, 100), 0);
  assert.equal(element.playbackRate, 1);
  r.player.sync(state(null, null, 70));
  assert.equal(element.playbackRate, 0.7);
  assert.equal(element.preservesPitch, true);
  r.player.sync(null);
  mock.timers.tick(50);
  assert.equal(r.ticks(), 0, 'no state: the watch does nothing');
});

test('pause stops the watch and reports; without a song it still reports once', async () => {
  const r = rig();
  r.player.pause();
  assert.equal(r.ticks(), 1);
  r.player.seek(3);
  r.player.rebuild();
  assert.equal(r.ticks(), 1, 'seek and rebuild do nothing without a song');
  assert.equal(r.elements.length, 0);

  const element = await playing(r, state(null, null), 2);
  mock.timers.tick(30);
  assert.equal(r.ticks(), 4);
  r.player.pause();
  assert.equal(element.paused, true);
  assert.equal(r.ticks(), 5);
  mock.timers.tick(100);
  assert.equal(r.ticks(), 5, 'no steps while paused');
  r.player.seek(7.5);
  assert.equal(element.currentTime, 7.5);
  assert.equal(r.ticks(), 6);
});

test('a refused start is ignored and leaves the song paused', async () => {
  const r = rig();
  const element = await loaded(r);
  element.refuseStart = true;
  r.player.sync(state(null, null));
  r.player.play(5);
  await settle();
  assert.equal(r.player.playing(), false);
  assert.equal(r.player.position(), 5);
});

test('the end of the song stops the watch and calls the end callback', async () => {
  const r = rig();
  const element = await playing(r, state(null, null), 29);
  element.reachEnd();
  assert.equal(r.ends(), 1);
  const ticks = r.ticks();
  mock.timers.tick(100);
  assert.equal(r.ticks(), ticks, 'the watch stopped');
});

test('a loop that ends where the song ends keeps looping', async (t) => {
  await t.test('the end comes before the watch sees the loop end', async () => {
    const r = rig();
    const element = await playing(r, state(25, 30), 26);
    watchAt(element, 29.995);
    element.reachEnd();
    assert.equal(r.ends(), 0, 'not the end: the loop goes on');
    assert.equal(element.currentTime, 25);
    assert.equal(element.paused, false);
    watchAt(element, 29.999);
    element.reachEnd();
    assert.equal(element.currentTime, 25, 'and again');
    assert.equal(r.ends(), 0);
  });
  await t.test('the watch sees the end first; the end event then is stale', async () => {
    const r = rig();
    const element = await playing(r, state(25, 30), 26);
    watchAt(element, 29.995);
    element.currentTime = 30;
    element.paused = true;
    element.ended = true;
    mock.timers.tick(10);
    assert.equal(element.currentTime, 25);
    assert.equal(element.paused, false, 'started again from the loop start');
    element.dispatchEvent(new Event('ended'));
    assert.equal(r.ends(), 0);
    assert.equal(element.currentTime, 25);
  });
  await t.test('a playhead that was after the loop plays to the end', async () => {
    const r = rig();
    const element = await playing(r, state(20, 25), 28);
    element.reachEnd();
    assert.equal(r.ends(), 1);
  });
});

test('rebuild lets the old element go and resumes on a new one where the song was', async () => {
  const r = rig();
  const old = await playing(r, state(10, 12, 60), 11);
  old.currentTime = 11.5;
  r.player.rebuild();
  const fresh = r.last();
  assert.notEqual(fresh, old);
  assert.equal(old.released, true, 'the old decoder is let go');
  assert.deepEqual(r.revoked, ['blob:song-1']);
  assert.equal(fresh.src, 'blob:song-2');
  assert.equal(r.blobs.get('blob:song-2'), r.blobs.get('blob:song-1'), 'the same bytes, not read again');
  assert.equal(fresh.preservesPitch, true);
  assert.equal(r.player.position(), 11.5, 'the song is where the rebuild found it');
  assert.equal(r.player.playing(), true);

  old.reachEnd();
  assert.equal(r.ends(), 0, 'the old element is no longer heard');

  fresh.answer(30);
  assert.equal(fresh.currentTime, 11.5);
  assert.equal(fresh.playbackRate, 0.6);
  assert.equal(fresh.paused, false);
  watchAt(fresh, 12.003);
  assert.equal(fresh.currentTime, 10, 'the loop still wraps on the new element');
});

test('rebuild of a paused song waits at the old place, paused', async () => {
  const r = rig();
  const old = await loaded(r);
  r.player.sync(state(null, null));
  r.player.seek(7);
  r.player.rebuild();
  const fresh = r.last();
  fresh.answer(30);
  assert.equal(old.released, true);
  assert.equal(fresh.currentTime, 7);
  assert.equal(fresh.paused, true);
  assert.equal(fresh.starts, 0);
});

test('a burst of rebuilds keeps the song; only the newest element takes over', async () => {
  const r = rig();
  await playing(r, state(null, null), 4);
  r.player.rebuild();
  const second = r.last();
  r.player.rebuild();
  const third = r.last();
  r.player.rebuild();
  const fourth = r.last();
  assert.ok([second, third].every((e) => e.released), 'each replaced element lets go');
  assert.deepEqual(r.revoked, ['blob:song-1', 'blob:song-2', 'blob:song-3']);
  second.answer(30);
  assert.equal(second.currentTime, 0, "a replaced element's metadata changes nothing");
  assert.equal(second.starts, 0);
  fourth.answer(30);
  assert.equal(fourth.currentTime, 4);
  assert.equal(fourth.paused, false);
});

test('a seek or pause between a rebuild and its metadata is kept', async () => {
  const r = rig();
  await playing(r, state(null, null), 4);
  r.player.rebuild();
  r.player.seek(9);
  r.player.pause();
  assert.equal(r.player.position(), 9);
  const fresh = r.last();
  fresh.answer(30);
  assert.equal(fresh.currentTime, 9);
  assert.equal(fresh.paused, true);
});
