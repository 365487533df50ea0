// The synthesizer's audio context renders silence for as long as it runs,
// which keeps the page process busy at a few per cent of a core with nothing
// playing. It is closed as soon as the library's output stops, and every
// start plays on a new one (at the rate the synthesizer was set up for),
// made and given its worklet module while the start waits for the
// synthesizer to reach its beat (they take the best part of 100 ms); a
// start given up closes it again. Stops and starts come in the order the
// synthesizer's worker sent them, so a stop that arrives late cannot
// silence a new start.
//
// A context that has played plays no second start. Suspended at a stop and
// resumed at the next start, WebKitGTK's context at times said it ran on a
// busy machine while it rendered nothing (its time stood still), and the
// tab stood still with the player saying it played; a new context for
// every start is the path held to under load (tests/e2e/page/suites).
import type * as AlphaTab from '@coderline/alphatab';

// The library's web audio output, as it plays the synthesizer's samples.
interface AudioOutput {
  context: AudioContext | null;
  // The worklet of the start that plays, if it has been made.
  _worklet?: AudioWorkletNode | null;
  play(): void;
  pause(): void;
}

// What a start does with a resting output's audio.
interface Rest {
  prepare(): void;
  restUnlessPlaying(): void;
}
const resting = new WeakMap<AudioOutput, Rest>();

// Where the library loads its worklet from (web/build.mjs puts ours there).
const workletUrl = () => new URL('alphatab/alphaTab.worklet.mjs', document.baseURI).href;

function outputOf(api: AlphaTab.AlphaTabApi): AudioOutput | null {
  const player = api.player as unknown as { instance?: { output?: AudioOutput } } | null;
  const output = player?.instance?.output;
  return output && 'context' in output && typeof output.play === 'function' ? output : null;
}

// A context that is closed already refuses; nothing is lost.
const quietly = (step: Promise<void> | undefined) => void step?.catch(() => {});

// Closes the player's audio while it does not play, from now on; answers
// whether the player had an output to rest. Called again, it does nothing.
export function restAudioBetweenPlays(api: AlphaTab.AlphaTabApi, playing: () => boolean): boolean {
  const output = outputOf(api);
  if (!output) return false;
  if (resting.has(output)) return true;
  // The synthesizer's worker makes its samples at the rate it was told when
  // it was set up: the rate of the first context.
  const sampleRate = output.context?.sampleRate;
  const play = output.play.bind(output);
  const pause = output.pause.bind(output);
  let plays = false;
  // The context made for the next start, which has not played yet.
  let fresh = false;
  const open = () => {
    if (output.context && output.context.state !== 'closed') return false;
    output.context = new AudioContext(sampleRate ? { sampleRate } : {});
    fresh = true;
    return true;
  };
  const close = () => {
    const context = output.context;
    output.context = null;
    fresh = false;
    quietly(context?.close());
  };
  output.play = () => {
    // A context left from a play (a stop the worker has not reported yet)
    // makes way for a new one.
    if (!fresh) close();
    open();
    fresh = false;
    plays = true;
    play();
  };
  output.pause = () => {
    plays = false;
    const worklet = output._worklet;
    pause();
    // The stopped worklet's channel is closed now, not left to the garbage
    // collector: WebKitGTK, collecting the channels of worklets stopped
    // and let go, at times broke the channel of the worklet that played
    // (its answers from the synthesizer stopped arriving, and the tab stood
    // still from there on, even on new contexts).
    worklet?.port.close();
    close();
  };
  resting.set(output, {
    prepare() {
      if (!plays && open()) quietly(output.context?.audioWorklet.addModule(workletUrl()));
    },
    restUnlessPlaying() {
      if (!plays) close();
    },
  });
  if (!playing()) close();
  return true;
}

// Makes the audio context the next start plays on and loads its worklet,
// while the start waits for the synthesizer.
export function prepareAudio(api: AlphaTab.AlphaTabApi): void {
  const output = outputOf(api);
  if (output) resting.get(output)?.prepare();
}

// A start given up: its audio rests again, unless the output plays.
export function restAudioUnlessPlaying(api: AlphaTab.AlphaTabApi): void {
  const output = outputOf(api);
  if (output) resting.get(output)?.restUnlessPlaying();
}

// The player's audio context now (none between plays once it rests), and
// whether it runs (none counts as not), for the tests that hold the page to
// resting and a start to a context of its own.
export function audioContextOf(api: AlphaTab.AlphaTabApi): AudioContext | null {
  return outputOf(api)?.context ?? null;
}

export function audioRunning(api: AlphaTab.AlphaTabApi): boolean {
  return audioContextOf(api)?.state === 'running';
}
