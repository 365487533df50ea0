// Songs through the web view's real media stack, in the real program under
// Xvfb (page suite "song" with instructions):
// - every format the song player lists, as a 5 s, 440 Hz tone written by
//   GStreamer's gst-launch-1.0 (Debian package gstreamer1.0-tools), read with
//   read_bytes and played;
// - the pitch kept at half speed, measured in the sound itself: the program
//   plays into a PulseAudio server of its own (Debian package pulseaudio)
//   whose null sink is recorded with parec. (The web view's analyser nodes
//   can't tell: they hear the song before its rate is applied.)
// - a new audio device on that server while a song plays: the web view
//   reports the change, the song's media element is rebuilt and plays on.
// Every process started here is bounded by a timeout and ended by its id.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { e2eProgram, endChild, programEnv, startProgram, tempFolder, useXServer, waitFor, withSecondTry } from './harness.ts';
import { runPageSuite, type SuiteRun } from './page-suite-run.ts';
import type { SuiteReport } from './page/suite-report.ts';

// No demuxer for Core Audio files ships with GStreamer's good, bad and libav
// plugin sets: the web view cannot open them on this platform.
const unplayable = ['caf'];

const tone =
  'audiotestsrc wave=sine freq=440 volume=0.5 num-buffers=215 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1 ! audioconvert';
const encoders: Record<string, string> = {
  mp3: 'lamemp3enc ! xingmux',
  m4a: 'avenc_aac ! mp4mux',
  mp4: 'avenc_aac ! mp4mux',
  aac: 'avenc_aac ! aacparse ! audio/mpeg,stream-format=adts',
  wav: 'wavenc',
  aif: 'aiffmux',
  aiff: 'aiffmux',
  flac: 'flacenc',
  caf: 'audio/x-raw,format=S16BE ! avmux_caf',
};

function needs(program: string, debianPackage: string): void {
  const found = spawnSync('sh', ['-c', `command -v ${program}`], { timeout: 5000 }).status === 0;
  assert.ok(found, `${program} is missing; it comes with the Debian package ${debianPackage}`);
}

// Writes the tone in each format.
function writeToneSongs(dir: string): Record<string, string> {
  needs('gst-launch-1.0', 'gstreamer1.0-tools');
  const songs: Record<string, string> = {};
  for (const [extension, encoder] of Object.entries(encoders)) {
    const path = join(dir, `tone.${extension}`);
    const pipeline = `${tone} ! ${encoder} ! filesink location=${path}`;
    const run = spawnSync('gst-launch-1.0', ['-q', ...pipeline.split(' ')], { encoding: 'utf8', timeout: 30000 });
    assert.equal(run.status, 0, `writing ${extension}: ${run.error?.message ?? ''}${run.stderr}${run.stdout}`);
    assert.ok(existsSync(path), `${path} was written`);
    songs[extension] = path;
  }
  return songs;
}

function caseResults(run: SuiteRun): { name: string; pass: boolean; message: string }[] {
  assert.ok(run.report, `the page wrote no report; ${run.problem}\nstderr:\n${run.stderr.slice(-4000)}`);
  return run.report.cases;
}

function finished(run: SuiteRun): void {
  assert.ok(run.report?.done && !run.problem && !run.report.failure, `${run.problem} ${run.report?.failure ?? ''}`);
}

interface Pulse {
  server: string;
  stop(): void;
}

// A PulseAudio server of the test's own with one null sink, "out".
async function startPulse(dir: string): Promise<Pulse> {
  needs('pulseaudio', 'pulseaudio');
  const socket = join(dir, 'native');
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, DBUS_SESSION_BUS_ADDRESS: undefined, DISPLAY: undefined };
  const child = spawn(
    'pulseaudio',
    [
      '-n',
      '--daemonize=no',
      '--exit-idle-time=-1',
      '--disable-shm=yes',
      '--use-pid-file=no',
      '--log-target=stderr',
      // Info level, for its word that the start-up is complete.
      '--log-level=info',
      '-L',
      `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
      '-L',
      'module-null-sink sink_name=out rate=44100 channels=1',
    ],
    { env, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let log = '';
  // The server says when its start-up is complete (its modules loaded, the
  // socket listening), or ends; the bound is for one that hangs.
  const started = await new Promise<boolean>((resolve) => {
    const limit = setTimeout(() => resolve(false), 120000);
    child.stderr!.on('data', (c: Buffer) => {
      log += c.toString();
      if (log.includes('Daemon startup complete.')) {
        clearTimeout(limit);
        resolve(true);
      }
    });
    child.on('exit', () => {
      clearTimeout(limit);
      resolve(false);
    });
  });
  const server = `unix:${socket}`;
  if (!started || spawnSync('pactl', ['info'], { env: { ...env, PULSE_SERVER: server }, timeout: 30000 }).status !== 0) {
    endChild(child, 'SIGTERM');
    throw new Error(`PulseAudio did not start:\n${log}`);
  }
  // Its log goes on only as far as the test reads it.
  child.stderr!.removeAllListeners('data');
  child.stderr!.resume();
  return { server, stop: () => endChild(child, 'SIGTERM') };
}

interface Recording {
  samples: Int16Array;
  // The wall-clock time (ms) of the first sample: the earliest that the
  // samples' arrivals allow (a chunk that comes late only says later).
  startMs: number;
}

// Records the null sink as 16-bit mono samples at 44.1 kHz until stopped.
function record(pulse: Pulse): { stop: () => Promise<Recording> } {
  const args = ['-d', 'out.monitor', '--rate=44100', '--channels=1', '--format=s16le', '--raw', '--latency-msec=100'];
  const child = spawn('parec', args, { env: { ...process.env, PULSE_SERVER: pulse.server }, stdio: ['ignore', 'pipe', 'ignore'] });
  const chunks: Buffer[] = [];
  let bytesSoFar = 0;
  let startMs = Infinity;
  child.stdout!.on('data', (c: Buffer) => {
    chunks.push(c);
    bytesSoFar += c.length;
    startMs = Math.min(startMs, Date.now() - (bytesSoFar / 2 / rate) * 1000);
  });
  const limit = setTimeout(() => endChild(child, 'SIGTERM'), 120000);
  return {
    async stop() {
      clearTimeout(limit);
      const done = new Promise((r) => child.on('exit', r));
      endChild(child, 'SIGTERM');
      await done;
      const bytes = Buffer.concat(chunks);
      return { samples: new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2)), startMs };
    },
  };
}

const rate = 44100;

// The recording is judged in steps of 20 ms: a step sounds when its level
// is over 2 % of full scale.
const step = rate / 50;
function sounds(samples: Int16Array, at: number): boolean {
  let sum = 0;
  for (let i = at; i < at + step; i++) sum += (samples[i] / 32768) ** 2;
  return Math.sqrt(sum / step) > 0.02;
}

// The stretches of sound, as [first, end) sample ranges, split by silence.
// A gap shorter than 0.4 s is a dropout of a loaded machine's audio server,
// not the second of silence the page leaves between its tones.
function soundingParts(samples: Int16Array): [number, number][] {
  const dropout = rate * 0.4;
  const parts: [number, number][] = [];
  let from = -1;
  const close = (end: number) => {
    const last = parts[parts.length - 1];
    if (last && from - last[1] < dropout) last[1] = end;
    else if (end - from > rate / 2) parts.push([from, end]);
    from = -1;
  };
  for (let at = 0; at + step <= samples.length; at += step) {
    const loud = sounds(samples, at);
    if (loud && from < 0) from = at;
    if (!loud && from >= 0) close(at);
  }
  if (from >= 0) close(samples.length - (samples.length % step));
  return parts;
}

// The strongest frequency between 100 and 1000 Hz, to the hertz (Goertzel).
function strongestFrequency(samples: Int16Array, from: number, to: number): number {
  let best = 0;
  let bestPower = -1;
  for (let f = 100; f <= 1000; f++) {
    const k = 2 * Math.cos((2 * Math.PI * f) / rate);
    let s1 = 0;
    let s2 = 0;
    for (let i = from; i < to; i++) {
      const s0 = samples[i] / 32768 + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const power = s1 * s1 + s2 * s2 - k * s1 * s2;
    if (power > bestPower) [best, bestPower] = [f, power];
  }
  return best;
}

const server = useXServer(e2eProgram);

// Runs the song page suite with `instructions` on a sound server of its own,
// recording its output; every case must pass. Answers what it recorded and
// the figures the page reported.
async function recordedSuite(
  instructions: Record<string, unknown>,
  timeoutMs: number,
): Promise<Recording & { figures: Record<string, number | string> }> {
  const dir = tempFolder();
  const pulse = await startPulse(dir.path);
  try {
    const recording = record(pulse);
    // The program takes the server from the environment it inherits.
    process.env.PULSE_SERVER = pulse.server;
    let run: SuiteRun;
    try {
      run = await runPageSuite(server(), 'song', { timeoutMs, instructions });
    } finally {
      delete process.env.PULSE_SERVER;
    }
    const recorded = await recording.stop();
    for (const c of caseResults(run)) assert.ok(c.pass, `${c.name}: ${c.message}`);
    finished(run);
    return { ...recorded, figures: run.report!.figures };
  } finally {
    pulse.stop();
    dir.remove();
  }
}

test('every listed song format that the platform decodes plays through read_bytes', { timeout: 240000 }, async (t) => {
  const dir = tempFolder();
  try {
    const songs = writeToneSongs(dir.path);
    const run = await runPageSuite(server(), 'song', { timeoutMs: 200000, instructions: { songs, unplayable } });
    for (const c of caseResults(run)) {
      await t.test(c.name, () => {
        if (!c.pass) assert.fail(c.message);
      });
    }
    t.diagnostic(JSON.stringify(run.report?.figures));
    assert.equal(run.report?.cases.length, Object.keys(songs).length, 'one case per format');
    finished(run);
  } finally {
    dir.remove();
  }
});

test('a 440 Hz tone played at 50 % still sounds at 440 Hz in the audio output', { timeout: 240000 }, (t) =>
  withSecondTry(t, async () => {
    const { samples } = await recordedSuite({ pitch: true }, 90000);
    const parts = soundingParts(samples);
    const heard = parts.map(([from, to]) => {
      const middle = Math.floor((from + to) / 2);
      return strongestFrequency(samples, middle - rate / 2, middle + rate / 2);
    });
    const lengths = parts.map(([from, to]) => Math.round(((to - from) / rate) * 10) / 10);
    t.diagnostic(`sounding parts (s): ${lengths.join(', ')}; strongest frequencies (Hz): ${heard.join(', ')}`);
    assert.equal(parts.length, 3, 'three tones with silence between');
    assert.ok(Math.abs(heard[0] - 440) <= 3, `full speed: ${heard[0]} Hz`);
    assert.ok(Math.abs(heard[1] - 440) <= 3, `half speed, pitch kept: ${heard[1]} Hz`);
    assert.ok(Math.abs(heard[2] - 220) <= 3, `the control, a 220 Hz tone: ${heard[2]} Hz`);
  }),
);

test('the tab sounds in the audio output, also from a start on a new audio context', { timeout: 360000 }, (t) =>
  withSecondTry(t, async () => {
    const { samples, startMs, figures } = await recordedSuite({ tabSound: true }, 250000);
    // Sixteen eighths at 120 beats a minute are four seconds of notes; the
    // page stops them, its audio context is closed, and two seconds later
    // the second start is pressed. The recording is parted a
    // second before that key: the first start's sound ends well before, the
    // second's begins after. A loaded machine's audio server breaks a
    // start's sound up (seen: a gap of 1.6 s at a load of forty-seven), and
    // a new stream to it may begin late (two seconds at fifty): each start
    // sounds for at least a second and a half.
    const secondStartMs = Number(figures['a start after the audio closed: key at']);
    assert.ok(Number.isFinite(secondStartMs) && Number.isFinite(startMs), 'the second start and the recording are timed');
    const parting = Math.max(0, Math.round((((secondStartMs - 1000 - startMs) / 1000) * rate) / step) * step);
    const seconds = (samples: number) => Math.round((samples / rate) * 10) / 10;
    const soundBetween = (from: number, to: number) => {
      let loud = 0;
      for (let at = from; at + step <= to; at += step) if (sounds(samples, at)) loud += step;
      return loud;
    };
    const starts = [soundBetween(0, parting), soundBetween(parting, samples.length)];
    const parts = soundingParts(samples);
    t.diagnostic(
      `sounding parts (s): ${parts.map(([from, to]) => `${seconds(to - from)} from ${seconds(from)}`).join(', ')}; ` +
        `parted at ${seconds(parting)} s; sound of each start: ${starts.map(seconds).join(', ')} s`,
    );
    for (const [i, sound] of starts.entries()) assert.ok(sound >= 1.5 * rate, `start ${i + 1}: ${seconds(sound)} s of sound`);
  }),
);

test('a new audio device while the song plays rebuilds it, and it plays on', { timeout: 360000 }, async () => {
  const dir = tempFolder();
  const pulse = await startPulse(dir.path);
  try {
    const results = join(dir.path, 'results.json');
    const run = startProgram(
      e2eProgram,
      programEnv(server().display, {
        BRINDLET_SELFTEST: JSON.stringify({ mode: 'suite', suite: 'song', devices: true }),
        BRINDLET_RESULTS: results,
        XDG_CONFIG_HOME: join(dir.path, 'config'),
        PULSE_SERVER: pulse.server,
      }),
    );
    const report = () => {
      try {
        return JSON.parse(readFileSync(results, 'utf8')) as SuiteReport;
      } catch {
        return undefined;
      }
    };
    // The report is written after each case: the song plays once the first
    // one is in, and the web view has taken its look at the devices (a
    // device added before that look is no change to it).
    await waitFor('the song to play', 120000, () => ((report()?.cases.length ?? 0) >= 1 || !run.alive() ? true : undefined));
    const added = spawnSync('pactl', ['load-module', 'module-null-sink', 'sink_name=added'], {
      env: { ...process.env, PULSE_SERVER: pulse.server },
      encoding: 'utf8',
      timeout: 30000,
    });
    assert.equal(added.status, 0, `adding a device: ${added.stderr}`);
    assert.equal(await run.exited(180000), 0, run.stderr());
    const done = report();
    assert.ok(done?.done && !done.failure, `the suite finished: ${done?.failure ?? ''}`);
    assert.equal(done.cases.length, 2);
    for (const c of done.cases) assert.ok(c.pass, `${c.name}: ${c.message}`);
  } finally {
    pulse.stop();
    dir.remove();
  }
});
