// The synthesizer's audio context renders silence for as long as it runs,
// which keeps the page process busy at a few per cent of a core with nothing
// playing. It is closed a moment after the library's output stops, and a
// new one (at the rate the synthesizer was set up for) is made when the
// output starts again; both come in the order the synthesizer's worker sent
// them, so a stop that arrives late cannot silence a new start. A start
// within that moment (play, stop and play again, as one does transcribing)
// plays on the context that still runs, at once; a later one makes its
// context and loads its worklet while it waits for the synthesizer to reach
// the start's beat (they take the best part of 100 ms), and a start given
// up lets it close again.
//
// Suspending the context and resuming it instead is not enough: on a busy
// machine WebKitGTK's context, resumed a moment after it was suspended, at
// times said it ran while it rendered nothing (its time stood still), so
// the worklet never asked for samples and the tab stood still with the
// player saying it played.
import type * as AlphaTab from '@coderline/alphatab';

// The library's web audio output, as it plays the synthesizer's samples.
interface AudioOutput {
  context: AudioContext | null;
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

// How long a context that played runs on after the output stopped.
export const keepAfterStopMs = 2000;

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
  let closing: ReturnType<typeof setTimeout> | undefined;
  const keep = () => {
    clearTimeout(closing);
    closing = undefined;
  };
  const open = () => {
    keep();
    if (output.context && output.context.state !== 'closed') return false;
    output.context = new AudioContext(sampleRate ? { sampleRate } : {});
    return true;
  };
  const close = () => {
    keep();
    const context = output.context;
    output.context = null;
    quietly(context?.close());
  };
  const closeSoon = () => {
    keep();
    if (output.context) closing = setTimeout(close, keepAfterStopMs);
  };
  output.play = () => {
    open();
    plays = true;
    play();
  };
  output.pause = () => {
    plays = false;
    pause();
    closeSoon();
  };
  resting.set(output, {
    prepare() {
      if (!plays && open()) quietly(output.context?.audioWorklet.addModule(workletUrl()));
    },
    restUnlessPlaying() {
      if (!plays) closeSoon();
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
