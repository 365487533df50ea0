import assert from 'node:assert/strict';
import { test } from 'node:test';

import { answerFloats, batchFor, SampleQueue } from './synth-worklet.ts';

// An answer of the synthesizer whose frames count on from `first`
// (left = the frame's number, right = its negative).
function answer(first: number, floats = answerFloats): Float32Array {
  const samples = new Float32Array(floats);
  for (let i = 0; i < floats / 2; i++) {
    samples[2 * i] = first + i;
    samples[2 * i + 1] = -(first + i);
  }
  return samples;
}

// Plays render quanta of 128 frames until the queue is empty; answers the
// left channel's frames in the order played.
function drain(queue: SampleQueue): number[] {
  const played: number[] = [];
  const left = new Float32Array(128);
  const right = new Float32Array(128);
  while (queue.holds > 0) {
    const frames = queue.play(left, right);
    for (let i = 0; i < frames; i++) {
      assert.equal(right[i], -left[i]);
      played.push(left[i]);
    }
  }
  return played;
}

test('the requests follow the buffer time as the synthesizer expects: half the buffer in whole answers', () => {
  assert.equal(batchFor(500, 44100), 2);
  assert.equal(batchFor(500, 48000), 2);
  assert.equal(batchFor(1000, 48000), 5);
  assert.equal(batchFor(10, 44100), 1);
});

test('every sample given is played once, in order, however many answers come at once, also ones nobody asked for', () => {
  const queue = new SampleQueue(2);
  assert.equal(queue.requests(), 2);
  // Twelve answers at once where two were asked for (late answers to an
  // earlier start's worklet): nothing is dropped, an empty answer counts as
  // one, and a short last answer plays to its end.
  const frames = answerFloats / 2;
  for (let i = 0; i < 11; i++) queue.add(answer(i * frames));
  queue.add(new Float32Array(0));
  queue.add(answer(11 * frames, 1000));
  const played = drain(queue);
  assert.equal(played.length, 11 * frames + 500);
  assert.ok(played.every((v, i) => v === i), 'in order, none twice');
});

test('it asks again once what it holds and has asked for falls below the batch, and an unasked answer gives no credit', () => {
  const queue = new SampleQueue(2);
  assert.equal(queue.requests(), 2);
  assert.equal(queue.requests(), 0, 'two asked for');
  // Two answers nobody asked for before the two that were: the queue does
  // not think it owes less than nothing.
  queue.add(new Float32Array(0));
  queue.add(new Float32Array(0));
  queue.add(new Float32Array(0));
  queue.add(new Float32Array(0));
  assert.equal(queue.requests(), 2, 'empty, nothing asked for');
  queue.add(answer(0));
  queue.add(answer(answerFloats / 2));
  assert.equal(queue.requests(), 0, 'holds two answers');
  const left = new Float32Array(128);
  const right = new Float32Array(128);
  queue.play(left, right);
  assert.equal(queue.requests(), 2, 'below two answers after one quantum');
});

test('a reset drops what is held; a quantum with nothing held is silence', () => {
  const queue = new SampleQueue(2);
  queue.add(answer(0));
  queue.add(answer(answerFloats / 2));
  const left = new Float32Array(128).fill(7);
  const right = new Float32Array(128).fill(7);
  assert.equal(queue.play(left, right), 128);
  queue.reset();
  assert.equal(queue.holds, 0);
  assert.equal(queue.play(left, right), 0);
  assert.ok(left.every((v) => v === 0) && right.every((v) => v === 0));
  queue.add(answer(100));
  assert.deepEqual(drain(queue).slice(0, 3), [100, 101, 102]);
});
