// The synthesizer's audio context renders silence for as long as it runs,
// which keeps the page process busy at a few per cent of a core with nothing
// playing. It is suspended whenever the library's output stops and resumed
// when the output starts again; both come in the order the synthesizer's
// worker sent them, so a stop that arrives late cannot silence a new start.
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

// A context that is closed refuses; the next start tries again.
const quietly = (step: Promise<void> | undefined) => void step?.catch(() => {});

// Suspends the player's audio while it does not play, from now on; answers
// whether the player had an output to rest. Called again, it does nothing.
export function restAudioBetweenPlays(api: AlphaTab.AlphaTabApi, playing: () => boolean): boolean {
  const output = outputOf(api);
  if (!output) return false;
  if (resting.has(output)) return true;
  resting.add(output);
  const play = output.play.bind(output);
  const pause = output.pause.bind(output);
  output.play = () => {
    // Its state says "running" until a suspend asked for has been done, so
    // the resume is asked for whatever the state reads.
    quietly(output.context?.resume());
    play();
  };
  output.pause = () => {
    pause();
    quietly(output.context?.suspend());
  };
  if (!playing()) quietly(output.context?.suspend());
  return true;
}

// Whether the player's audio context runs now (none counts as not), for the
// tests that hold the page to resting.
export function audioRunning(api: AlphaTab.AlphaTabApi): boolean {
  return outputOf(api)?.context?.state === 'running';
}
