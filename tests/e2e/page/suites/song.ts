// The song player and the audio strip in the program's own web view: the
// strip's texts and geometry under its real stylesheet, seeking by a press on
// the track, the loop watch against a real media element, rebuilds, failed
// loads and the speed.
//
// Given `songs` (extension → path of a generated 440 Hz tone), as
// tests/e2e/song.e2e.ts does, the suite instead reads each file with the
// host's read_bytes and checks that the web view's media stack plays it.
// Given `pitch`, it plays a tone at full speed, at half speed and at half
// speed without pitch keeping, with silence between, into the audio output
// that tests/e2e/song.e2e.ts records and measures. Given `devices`, a song
// plays while the node side adds an audio device; the device-change listener
// of the song flows rebuilds the media element and the song plays on. (The web view's analyser
// nodes can't tell: they hear the song before its rate is applied.) Given
// `tabSound`, the tab of a score view plays sixteen eighths, its audio
// context is closed at the stop, and after a rest it plays sixteen again on
// a new one, for the node side to hear both.
import stripCss from '../../../../web/view/audio-strip.css' with { type: 'text' };
import { wrapCore, type Core, type CoreModule } from '../../../../web/core/core.ts';
import type { AudioState } from '../../../../web/core/types.ts';
import { hostErrorText, invoke } from '../../../../web/host/host.ts';
import { createSongFlows, type SongFlowsContext } from '../../../../web/shell/song-flows.ts';
import { AudioStrip } from '../../../../web/view/audio-strip.ts';
import {
  cantPlayFormat,
  noPlayableAudio,
  songMimeTypes,
  SongPlayer,
  type SongPlayer as Player,
} from '../../../../web/view/song-player.ts';
import { audioContextOf } from '../../../../web/view/audio-rest.ts';
import { assert, figure, instructions, sleep, test, until } from '../suite.ts';
import { e, n } from '../../../node/text-form-documents.ts';
import { startViewPage } from '../view/setup.ts';

// Real song files of every listed format, made by the node side.
const songs = instructions.songs as Record<string, string> | undefined;
// The cases that need no song files run when no files are given.
const pitch = instructions.pitch === true;
const devices = instructions.devices === true;
const tabSound = instructions.tabSound === true;
const pageCase: typeof test = songs || pitch || devices || tabSound ? () => undefined : test;

// Every wait on the media pipeline is bounded this generously: on a machine
// loaded at twice its cores a new element takes seconds to open a song.
const mediaMs = 60000;

// How many times the playhead went back (each loop wrap).
const wraps = (positions: number[], by = 0) => positions.filter((p, i) => i > 0 && p < positions[i - 1] - by).length;

// The playhead's speed, in song seconds per second: the median over short
// stretches of `ms` in all, so that a stall of a busy machine's audio
// thread in one stretch does not decide it.
async function playheadSpeed(player: Player, ms: number): Promise<number> {
  const speeds: number[] = [];
  const end = performance.now() + ms;
  let [at, clock] = [player.position(), performance.now()];
  while (performance.now() < end) {
    await sleep(200);
    const [nextAt, nextClock] = [player.position(), performance.now()];
    speeds.push((nextAt - at) / ((nextClock - clock) / 1000));
    [at, clock] = [nextAt, nextClock];
  }
  speeds.sort((a, b) => a - b);
  return speeds[Math.floor(speeds.length / 2)];
}

let corePromise: Promise<Core> | undefined;
function loadCore(): Promise<Core> {
  corePromise ??= (async () => {
    const url = new URL('/core/brindlet-core.mjs', location.href).href;
    const factory = ((await import(/* @vite-ignore */ url)) as { default: () => Promise<CoreModule> }).default;
    return wrapCore(await factory());
  })();
  return corePromise;
}

// A mono 16-bit WAV file of a sine tone.
function toneWav(seconds: number, frequency = 440, rate = 44100): Uint8Array<ArrayBuffer> {
  const count = Math.round(seconds * rate);
  const bytes = new Uint8Array(44 + count * 2);
  const view = new DataView(bytes.buffer);
  const text = (at: number, s: string) => [...s].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, 'RIFF');
  view.setUint32(4, 36 + count * 2, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, count * 2, true);
  for (let i = 0; i < count; i++) {
    view.setInt16(44 + i * 2, Math.round(0.5 * 32767 * Math.sin((2 * Math.PI * frequency * i) / rate)), true);
  }
  return bytes;
}

const audio = (duration: number, loopStart: number | null, loopEnd: number | null, speed = 100): AudioState => ({
  path: '/music/tone.wav',
  duration,
  loopStart,
  loopEnd,
  speed,
});

interface Rig {
  player: Player;
  // Every element the player made, oldest first.
  elements: HTMLAudioElement[];
  // The player's element now: the newest (a load may have tried more than
  // one, and a rebuild makes another).
  newest: () => HTMLAudioElement;
  positions: number[];
  ends: () => number;
}

const players: Player[] = [];

async function rig(): Promise<Rig> {
  const core = await loadCore();
  const elements: HTMLAudioElement[] = [];
  const positions: number[] = [];
  let ends = 0;
  const player = SongPlayer({
    loop: core,
    makeElement: () => {
      const element = document.createElement('audio');
      elements.push(element);
      return element;
    },
  });
  player.onTick(() => positions.push(player.position()));
  player.onEnded(() => ends++);
  players.push(player);
  return { player, elements, newest: () => elements[elements.length - 1], positions, ends: () => ends };
}

function stopPlayers(): void {
  for (const player of players.splice(0)) player.unload();
}

// The strip on a page skeleton with its stylesheet; the notices and the
// score get the positions the shell's stylesheet gives them.
async function stripPage() {
  const core = await loadCore();
  document.body.replaceChildren();
  document.head.querySelectorAll('style').forEach((s) => s.remove());
  const style = document.createElement('style');
  style.textContent = `html, body { margin: 0; } #score { overflow: auto; } #notices { position: fixed; } ${stripCss}`;
  document.head.append(style);
  const score = Object.assign(document.createElement('div'), { id: 'score' });
  const notices = Object.assign(document.createElement('div'), { id: 'notices' });
  const bar = Object.assign(document.createElement('footer'), { id: 'audiobar', hidden: true });
  document.body.append(score, notices, bar);
  const strip = AudioStrip(bar, core);
  const part = (name: string) => bar.querySelector<HTMLElement>(`.${name}`)!;
  return { core, strip, bar, score, notices, part };
}

pageCase('the strip is built in its six parts and hidden until a song is shown', async () => {
  const { strip, bar } = await stripPage();
  assert.deepEqual(
    [...bar.children].map((c) => `${c.tagName.toLowerCase()}.${c.className}`),
    ['span.ab-state', 'span.ab-name', 'span.ab-time', 'div.ab-track', 'span.ab-loop-text', 'span.ab-speed'],
  );
  assert.deepEqual(
    [...bar.querySelector('.ab-track')!.children].map((c) => c.className),
    ['ab-loop', 'ab-head'],
  );
  strip.show(null, 0, false);
  assert.equal(bar.hidden, true);
  assert.equal(getComputedStyle(bar).display, 'none');
  assert.equal(document.body.classList.contains('has-audio'), false);
});

pageCase("the strip's texts follow the song, its loop and its speed", async () => {
  const { strip, bar, part } = await stripPage();
  const texts = () => ['ab-state', 'ab-name', 'ab-time', 'ab-loop-text', 'ab-speed'].map((n) => part(n).textContent);
  const cases: [AudioState, number, boolean, (string | null)[], boolean][] = [
    [{ ...audio(75, 12.3, 20), path: '/music/take one.mp3' }, 14.05, true,
      ['▶', 'take one.mp3', '0:14.0 / 1:15.0', 'loop 0:12.3–0:20.0', '100%'], false],
    [{ ...audio(75, 5, null, 90), path: 'C:\\music\\take.wav' }, 0, false,
      ['❚❚', 'take.wav', '0:00.0 / 1:15.0', 'loop from 0:05.0', '90%'], true],
    [{ ...audio(75, null, 65.5, 50), path: 'D:\\a/b\\c/take.flac' }, 65.5, false,
      ['❚❚', 'take.flac', '1:05.5 / 1:15.0', 'loop to 1:05.5', '50%'], true],
    [{ ...audio(3599.99, null, null), path: 'take' }, 600, true,
      ['▶', 'take', '10:00.0 / 59:59.9', 'no loop', '100%'], false],
  ];
  for (const [state, position, playing, expected, slow] of cases) {
    strip.show(state, position, playing);
    assert.equal(bar.hidden, false);
    assert.equal(document.body.classList.contains('has-audio'), true);
    assert.deepEqual(texts(), expected);
    assert.equal(part('ab-speed').classList.contains('slow'), slow, `slow at ${state.speed}%`);
  }
  const last = texts();
  strip.show(null, 0, false);
  assert.equal(bar.hidden, true);
  assert.equal(document.body.classList.contains('has-audio'), false);
  assert.deepEqual(texts(), last, 'hidden, the parts keep their last content');
  strip.show(audio(10, null, null), 2, false);
  assert.deepEqual(texts(), ['❚❚', 'tone.wav', '0:02.0 / 0:10.0', 'no loop', '100%'], 'shown again, fresh texts');
});

pageCase('the strip lies along the bottom; playhead and loop band stand at their times', async () => {
  const { strip, bar, score, notices, part } = await stripPage();
  strip.show(audio(60, 12.3, 20), 15, false);
  const box = bar.getBoundingClientRect();
  assert.equal(box.height, 40);
  assert.equal(box.bottom, innerHeight);
  assert.equal(box.width, document.documentElement.clientWidth);
  assert.equal(score.getBoundingClientRect().height, innerHeight - 40, 'the score ends above the strip');
  assert.equal(getComputedStyle(notices).bottom, '58px');

  const track = part('ab-track').getBoundingClientRect();
  assert.equal(track.height, 8);
  assert.near(track.top + 4, box.top + 20, 0.5, 'the track is centred in the strip');
  assert.near(track.right + 14, part('ab-loop-text').getBoundingClientRect().left, 0.5, 'items 14 px apart');
  assert.near(part('ab-speed').getBoundingClientRect().right, box.right - 16, 0.5, '16 px padding');
  assert.near(part('ab-state').getBoundingClientRect().left, box.left + 16, 0.5);

  const head = part('ab-head').getBoundingClientRect();
  assert.near(head.left, track.left + track.width / 4 - 1, 0.5, 'the playhead at a quarter, 1 px to the left');
  assert.equal(head.width, 3);
  assert.equal(head.height, 20);
  assert.near(head.top, track.top - 6, 0.01);

  const band = part('ab-loop');
  const loopBox = band.getBoundingClientRect();
  assert.equal(band.hidden, false);
  assert.near(loopBox.left, track.left + (track.width * 12.3) / 60, 0.5);
  assert.near(loopBox.width, (track.width * 7.7) / 60, 0.5);
  assert.near(loopBox.top, track.top - 4, 0.01);
  assert.equal(loopBox.height, 16);
  assert.equal(band.classList.contains('partial'), false);
  assert.equal(getComputedStyle(band).borderRightWidth, '2px');

  strip.show(audio(60, null, 45), 15, false);
  const mark = band.getBoundingClientRect();
  const shorter = part('ab-track').getBoundingClientRect();
  assert.near(mark.left, shorter.left + (shorter.width * 3) / 4, 0.5, 'a lone loop end marks its place');
  assert.equal(mark.width, 2);
  assert.equal(band.classList.contains('partial'), true);
  assert.equal(getComputedStyle(band).borderRightWidth, '0px');

  strip.show(audio(60, null, null), 15, false);
  assert.equal(band.hidden, true);
  assert.equal(band.getBoundingClientRect().width, 0);

  strip.show({ ...audio(60, null, null, 70), path: `/music/${'a very long song name '.repeat(12)}.mp3` }, 0, false);
  assert.atMost(part('ab-name').getBoundingClientRect().width, innerWidth * 0.22 + 0.5);
  assert.equal(getComputedStyle(part('ab-speed')).backgroundColor, 'rgb(255, 212, 0)');
});

pageCase('a press on the track seeks to its place in the song', async () => {
  const { strip, part } = await stripPage();
  const seeks: number[] = [];
  strip.onSeek((t) => seeks.push(t));
  strip.show(audio(80, null, null), 0, false);
  const track = part('ab-track').getBoundingClientRect();
  const y = track.top + 4;
  for (const [x, button] of [
    [track.left, 0],
    [track.left + track.width / 2, 2],
    [track.right, 0],
    [track.right + 50, 1],
    [track.left - 50, 0],
  ]) {
    part('ab-track').dispatchEvent(new MouseEvent('mousedown', { clientX: x, clientY: y, button, bubbles: true }));
  }
  // The pointer's place comes in whole pixels: one pixel of the track is
  // the tolerance.
  const pixel = 80 / track.width;
  assert.equal(seeks.length, 5);
  [0, 40, 80, 80, 0].forEach((expected, i) => assert.near(seeks[i], expected, pixel, `press ${i + 1}`));
  assert.equal(seeks[0], 0);
  assert.equal(seeks[3], 80, 'beyond the right end: the end of the song');
  const head = document.elementFromPoint(track.left + track.width / 4, y);
  assert.equal(head, part('ab-track'), 'the band and the head let the press through');
});

pageCase('a song from bytes plays in the web view and the loop watch jumps back', async () => {
  const r = await rig();
  try {
    const duration = await r.player.load(toneWav(3), '/music/tone.WAV');
    assert.near(duration, 3, 0.01);
    r.player.sync(audio(duration, 1, 1.4));
    r.player.play(1);
    assert.equal(r.player.sounding(), false, 'not sounding before the playhead moves');
    await until('the song to sound', () => r.player.sounding(), mediaMs);
    await until('the loop to wrap twice', () => wraps(r.positions) >= 2, mediaMs);
    const seen = r.positions.filter((p) => p > 0);
    assert.atMost(Math.max(...seen), 1.4 + 0.2, 'the loop end is overshot by a step at most');
    assert.ok(Math.min(...seen) >= 0.99, 'the playhead stays in the loop');
    assert.equal(r.player.playing(), true);
    assert.equal(r.ends(), 0);
  } finally {
    stopPlayers();
  }
}, { timeoutMs: 180000 });

pageCase('a loop that ends at the end of the song keeps looping', async () => {
  const r = await rig();
  try {
    const duration = await r.player.load(toneWav(1.5), 'tone.wav');
    r.player.sync(audio(duration, 1, duration));
    r.player.play(1);
    await until('the loop to wrap twice', () => wraps(r.positions, 0.2) >= 2, mediaMs);
    assert.equal(r.ends(), 0, 'the end of the song is not reached');
    assert.equal(r.player.playing(), true);
    const at = r.player.position();
    assert.ok(at >= 0.99 && at <= duration, `inside the loop: ${at}`);

    // Without the loop the song plays out and reports its end once.
    r.player.sync(audio(duration, null, null));
    r.player.play(1.2);
    await until('the end of the song', () => r.ends() === 1, mediaMs);
    assert.equal(r.player.playing(), false);
  } finally {
    stopPlayers();
  }
}, { timeoutMs: 180000 });

pageCase('a failed load keeps the song that plays', async () => {
  const r = await rig();
  try {
    await r.player.load(toneWav(60), 'tone.wav');
    r.player.sync(audio(60, null, null));
    r.player.play(0.5);
    for (const [bytes, path, reason] of [
      [new TextEncoder().encode('not a song at all, just words'), 'words.mp3', cantPlayFormat],
      [new Uint8Array(0), 'empty.wav', cantPlayFormat],
      [toneWav(0), 'no-samples.wav', null],
    ] as const) {
      const started = performance.now();
      const error = (await assert.rejects(r.player.load(bytes as Uint8Array<ArrayBuffer>, path), path)) as Error;
      figure(`load failure ${path} (ms)`, Math.round(performance.now() - started));
      if (reason) assert.equal(error.message, reason, path);
      else assert.ok([cantPlayFormat, noPlayableAudio].includes(error.message), `${path}: ${error.message}`);
      figure(`load failure ${path}`, error.message);
    }
    assert.equal(r.player.playing(), true, 'the first song still plays');
    assert.ok(r.player.position() > 0.5);
    const live = r.elements.filter((e) => e.getAttribute('src'));
    assert.equal(live.length, 1, 'the failed elements let go of their data');
  } finally {
    stopPlayers();
  }
}, { timeoutMs: 240000 });

pageCase('a good song opens every time, though the media pipeline may refuse it once on a busy machine', async () => {
  const r = await rig();
  try {
    const bytes = toneWav(40);
    const loads = 10;
    for (let i = 0; i < loads; i++) assert.near(await r.player.load(bytes, 'tone.wav'), 40, 0.01, `load ${i + 1}`);
    figure('media elements made for ten loads', r.elements.length);
    assert.equal(r.elements.filter((e) => e.getAttribute('src')).length, 1, 'only the last song holds its data');
  } finally {
    stopPlayers();
  }
}, { timeoutMs: 300000 });

pageCase('rebuild resumes a playing song on a new element and lets the old one go', async () => {
  const r = await rig();
  try {
    await r.player.load(toneWav(6), 'tone.wav');
    const loaded = r.elements.length;
    r.player.sync(audio(6, null, null, 80));
    r.player.play(1);
    await until('the song to move', () => r.player.position() > 1.2, mediaMs);
    const before = r.player.position();
    r.player.rebuild();
    r.player.rebuild();
    const [old, middle] = r.elements.slice(loaded - 1);
    assert.equal(r.elements.length, loaded + 2);
    assert.ok(old.paused && middle.paused, 'the replaced elements are paused');
    assert.equal(old.getAttribute('src'), null, 'and hold no source');
    assert.equal(middle.getAttribute('src'), null);
    // One the pipeline refused is replaced by another.
    const newest = r.newest;
    await until('the new element to play', () => !newest().paused && newest().currentTime > before, mediaMs);
    const fresh = newest();
    assert.equal(fresh.playbackRate, 0.8);
    assert.ok(fresh.played.length >= 1, 'the new element has played');
    assert.near(fresh.played.start(0), before, 0.05, 'from where the old one was');

    r.player.pause();
    const pausedAt = r.player.position();
    const made = r.elements.length;
    r.player.rebuild();
    // The new element takes the place on its metadata, and would start
    // playing in that same step.
    await until(
      'the paused song to wait at its place',
      () => r.elements.length > made && newest().readyState >= 1 && Math.abs(newest().currentTime - pausedAt) < 0.01,
      mediaMs,
    );
    assert.equal(newest().paused, true);
    assert.near(r.player.position(), pausedAt, 0.01);
  } finally {
    stopPlayers();
  }
}, { timeoutMs: 180000 });

pageCase('speed 50 plays the song at half speed in the web view', async () => {
  const r = await rig();
  try {
    await r.player.load(toneWav(20), 'tone.wav');
    const element = r.newest();
    r.player.sync(audio(20, null, null, 100));
    r.player.play(0);
    await until('the song to play', () => element.currentTime > 0.3, mediaMs);
    const full = await playheadSpeed(r.player, 2000);
    r.player.sync(audio(20, null, null, 50));
    assert.equal(element.playbackRate, 0.5);
    const at = r.player.position();
    await until('the song to play on', () => r.player.position() > at + 0.1, mediaMs);
    const half = await playheadSpeed(r.player, 3000);
    figure('playhead speed at 100 % and at 50 %', `${full.toFixed(2)}, ${half.toFixed(2)}`);
    assert.near(half / full, 0.5, 0.1);
  } finally {
    stopPlayers();
  }
}, { timeoutMs: 180000 });

pageCase('what the web view offers: pitch keeping, media-device events', () => {
  const element = document.createElement('audio');
  figure('preservesPitch', String('preservesPitch' in element));
  figure('webkitPreservesPitch', String('webkitPreservesPitch' in element));
  figure('mediaDevices', String(typeof navigator.mediaDevices?.addEventListener === 'function'));
  assert.ok('preservesPitch' in element || 'webkitPreservesPitch' in element, 'a pitch-keeping switch');
});

for (const [extension, path] of Object.entries(songs ?? {})) {
  test(`a ${extension} file read through read_bytes`, async () => {
    const r = await rig();
    try {
      const bytes = await invoke<ArrayBuffer>('read_bytes', { path });
      let outcome: string;
      try {
        const duration = await r.player.load(bytes, path);
        r.player.sync(audio(duration, null, null));
        const asked = performance.now();
        r.player.play(0);
        await until(`${extension} to sound`, () => r.player.sounding(), mediaMs);
        const moved = Math.round(performance.now() - asked);
        await until(`${extension} to play`, () => r.player.position() > 0.5, mediaMs);
        outcome = `plays ${Math.round(duration * 100) / 100} s`;
        figure(`${extension}: play to the playhead moving (ms)`, moved);
        assert.near(duration, 5, 0.2, `${extension}: the length of the tone`);
      } catch (e) {
        outcome = `refused: ${hostErrorText(e)}`;
      }
      figure(`${extension} (${songMimeTypes[extension]})`, outcome);
      const expected = instructions.unplayable as string[] | undefined;
      if (expected?.includes(extension)) assert.equal(outcome, `refused: ${cantPlayFormat}`, extension);
      else assert.ok(outcome.startsWith('plays'), `${extension}: ${outcome}`);
    } finally {
      stopPlayers();
    }
  }, { timeoutMs: 180000 });
}

if (pitch) {
  test('a tone at 100 % and at 50 %, then a control tone an octave lower, into the audio output', async () => {
    const r = await rig();
    try {
      await r.player.load(toneWav(30), 'tone.wav');
      // Plays for 3 s once the sound has started, then a second of silence
      // for the recording to tell the tones apart; answers the playhead's
      // speed.
      const phase = async (speed: number) => {
        r.player.sync(audio(30, null, null, speed));
        const from = r.player.position();
        r.player.play(from);
        await until('the sound to start', () => r.player.position() > from + 0.05, mediaMs);
        const rate = await playheadSpeed(r.player, 3000);
        r.player.pause();
        await sleep(1000);
        return rate;
      };
      await sleep(1000);
      assert.near(await phase(100), 1, 0.1, 'full speed');
      assert.near(await phase(50), 0.5, 0.1, 'half speed');
      // The control: the tone an octave lower, which the measurement must
      // tell from the first.
      const duration = await r.player.load(toneWav(30, 220), 'low.wav');
      assert.near(duration, 30, 0.01);
      assert.near(await phase(100), 1, 0.1, 'the control at full speed');
    } finally {
      stopPlayers();
    }
  }, { timeoutMs: 180000 });
}

if (tabSound) {
  test('the tab plays sixteen eighths, closes its audio, and after a rest plays sixteen again on a new audio context', async () => {
    const page = await startViewPage();
    // Eighths on the two high strings: a note that rings into the next, so
    // that the recording hears each start as one stretch of sound.
    await page.showDoc(page.bassDoc(Array.from({ length: 64 }, (_, i) => e(8, [n(2 + (i % 2), 2 + (i % 7))]))), 0);
    await until('the player', () => page.view.diagnostics().playerReady, mediaMs);
    for (const what of ['the first start', 'a start after the audio closed']) {
      let beats = 0;
      const off = page.api.playedBeatChanged.on(() => beats++);
      try {
        // The node side parts its recording of the two starts by this time.
        figure(`${what}: key at`, Date.now());
        assert.equal(await page.view.togglePlay(0, false, false), true, what);
        await until(`${what}: sixteen eighths played`, () => beats >= 16, mediaMs);
      } finally {
        off();
        page.view.stop();
      }
      await until(`${what}: the stop`, () => !page.view.diagnostics().playing, mediaMs);
      await until(`${what}: its audio closed`, () => audioContextOf(page.api) === null, mediaMs);
      // Two seconds of silence, as a user rests between two starts: what
      // the recording parts the two starts' sound by (no wait for the page).
      if (what === 'the first start') await sleep(2000);
    }
  }, { timeoutMs: 240000 });
}

if (devices) {
  let playing: { r: Rig; at: number; loaded: number } | undefined;
  test('a song plays, with the media-device listener of the song flows started', async () => {
    const r = await rig();
    await r.player.load(toneWav(60), 'tone.wav');
    const state = audio(60, null, null, 90);
    r.player.sync(state);
    r.player.play(0);
    await until('the song to play', () => r.player.position() > 1, mediaMs);
    const context = { engine: { audio: state }, songPlayer: r.player } as unknown as SongFlowsContext;
    createSongFlows(context, { mediaDevices: navigator.mediaDevices }).start();
    // The web view's first look at the devices: a device added before it
    // ends is no change to it.
    await navigator.mediaDevices.enumerateDevices();
    playing = { r, at: r.player.position(), loaded: r.elements.length };
  }, { timeoutMs: 180000 });
  test('a new audio device rebuilds the media element; the song plays on from where it was', async () => {
    assert.ok(playing, 'the song plays');
    const { r, at, loaded } = playing;
    try {
      await until('a rebuild', () => r.elements.length > loaded, mediaMs);
      const old = r.elements[loaded - 1];
      assert.ok(old.paused && old.getAttribute('src') === null, 'the old element let go');
      // After any further device change or an element the pipeline refused.
      const newest = r.newest;
      await until('the new element to play', () => !newest().paused && newest().currentTime > at, mediaMs);
      assert.equal(newest().playbackRate, 0.9);
      assert.equal(r.player.playing(), true);
    } finally {
      stopPlayers();
    }
  }, { timeoutMs: 120000 });
}
