// The audio worklet that plays the synthesizer's samples for tab playback,
// served in place of the library's worklet module (web/build.mjs). It speaks
// the library's protocol: the processor "alphatab" with the buffer time in
// its options, answers of the synthesizer's worker ("addSamples",
// "resetSamples", "stop") in, and "samplesPlayed" after every render quantum
// and "sampleRequest" out.
//
// Why our own: the library's module loads the whole library into the
// worklet's scope, which takes seconds on a busy machine, and every start
// now has an audio context of its own (audio-rest.ts) that loads it again.
// And its buffer dropped what came past its end, while the synthesizer
// still waited for those samples to be played: a count-in that lost some
// never ended. This queue keeps every sample it is given until it is played.

// What the synthesizer answers one request with: 64 × 32 frames of two
// channels.
export const answerFloats = 4096;

export class SampleQueue {
  private readonly chunks: Float32Array[] = [];
  // Floats of the first chunk already played.
  private head = 0;
  // Floats held and not yet played.
  private held = 0;
  // Requests sent and not yet answered.
  private asked = 0;

  // `batch`: the requests sent at once, whenever what is held and asked for
  // falls below as many answers.
  constructor(private readonly batch: number) {}

  // An answer. One that nobody here asked for (the late answer to the
  // worklet of an earlier start) is played all the same, as the next of the
  // synthesizer's samples, and counts against no request.
  add(samples: Float32Array): void {
    if (samples.length > 0) {
      this.chunks.push(samples);
      this.held += samples.length;
    }
    this.asked = Math.max(0, this.asked - 1);
  }

  // The synthesizer moved elsewhere: what is held is not to be played.
  reset(): void {
    this.chunks.length = 0;
    this.head = 0;
    this.held = 0;
  }

  get holds(): number {
    return this.held;
  }

  // Plays into the two channels (silence where nothing is held) and answers
  // the frames played.
  play(left: Float32Array, right: Float32Array): number {
    let frame = 0;
    while (frame < left.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      let at = this.head;
      while (frame < left.length && at + 1 < chunk.length) {
        left[frame] = chunk[at];
        right[frame] = chunk[at + 1];
        at += 2;
        frame++;
      }
      // An odd float at a chunk's end is no frame; it is dropped with it.
      if (at + 1 >= chunk.length) {
        this.held -= chunk.length - this.head;
        this.chunks.shift();
        this.head = 0;
      } else {
        this.held -= at - this.head;
        this.head = at;
      }
    }
    left.fill(0, frame);
    right.fill(0, frame);
    return frame;
  }

  // The requests to send now.
  requests(): number {
    if (this.held + this.asked * answerFloats >= this.batch * answerFloats) return 0;
    this.asked += this.batch;
    return this.batch;
  }
}

// The requests sent at once for a buffer time, as the synthesizer's worker
// expects: half the buffer, in whole answers.
export function batchFor(bufferMs: number, rate: number): number {
  return Math.max(1, Math.floor(Math.floor((bufferMs * rate) / 1000 / answerFloats) / 2));
}

interface ProcessorOptions {
  processorOptions?: { bufferTimeInMilliseconds?: number };
}

interface WorkletScope {
  brindletRegistered?: boolean;
  registerProcessor?: (name: string, processor: unknown) => void;
  AudioWorkletProcessor?: new (options: ProcessorOptions) => { readonly port: MessagePort };
  sampleRate?: number;
}

// Loaded twice into one context (a start loads it early, the library
// again), it registers its processor once.
const scope = globalThis as unknown as WorkletScope;
if (scope.registerProcessor && scope.AudioWorkletProcessor && !scope.brindletRegistered) {
  scope.brindletRegistered = true;
  const rate = scope.sampleRate ?? 44100;
  class SynthProcessor extends scope.AudioWorkletProcessor {
    private readonly queue: SampleQueue;
    private stopped = false;

    constructor(options: ProcessorOptions) {
      super(options);
      this.queue = new SampleQueue(batchFor(options.processorOptions?.bufferTimeInMilliseconds ?? 500, rate));
      this.port.onmessage = (e: MessageEvent<{ cmd: string; samples?: Float32Array }>) => {
        const { cmd, samples } = e.data;
        if (cmd === 'alphaSynth.output.addSamples') this.queue.add(samples ?? new Float32Array(0));
        else if (cmd === 'alphaSynth.output.resetSamples') this.queue.reset();
        else if (cmd === 'alphaSynth.output.stop') this.stopped = true;
      };
    }

    process(_inputs: Float32Array[][], outputs: Float32Array[][]): boolean {
      const [left, right] = outputs[0] ?? [];
      if (!left || !right) return true;
      const frames = this.queue.play(left, right);
      this.port.postMessage({ cmd: 'alphaSynth.output.samplesPlayed', samples: frames });
      for (let i = this.queue.requests(); i > 0; i--) this.port.postMessage({ cmd: 'alphaSynth.output.sampleRequest' });
      return this.queue.holds > 0 || !this.stopped;
    }
  }
  scope.registerProcessor('alphatab', SynthProcessor);
}
