// The synthesizer's audio context renders silence for as long as it runs,
// which keeps the page process busy at a few per cent of a core with nothing
// playing. It is closed whenever the library's output stops, and a new one
// (at the rate the synthesizer was set up for) is made when the output
// starts again; both come in the order the synthesizer's worker sent them,
// so a stop that arrives late cannot silence a new start.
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

const resting = new WeakSet<AudioOutput>();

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
  resting.add(output);
  // The synthesizer's worker makes its samples at the rate it was told when
  // it was set up: the rate of the first context.
  const sampleRate = output.context?.sampleRate;
  const play = output.play.bind(output);
  const pause = output.pause.bind(output);
  const close = () => {
    const context = output.context;
    output.context = null;
    quietly(context?.close());
  };
  output.play = () => {
    if (!output.context || output.context.state === 'closed') output.context = new AudioContext(sampleRate ? { sampleRate } : {});
    play();
  };
  output.pause = () => {
    pause();
    close();
  };
  if (!playing()) close();
  return true;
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
