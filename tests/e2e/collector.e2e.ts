// The web process's script engine collects before its heap grows far past
// what the page holds: over 1,000 edits of a long score (the memory bench's
// page suite: the page keeps the layout of 1,000 bars, and edits that move
// lines lay much of it out anew), the page's heap never grows to three and
// a half times the most a full collection kept (the engine's own policy let
// it grow to four and a half to seven times). Read from the engine's log of
// its collections on standard error.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { CollectorLog } from './collector-log.ts';
import { e2eProgram, useXServer } from './harness.ts';
import { runPageSuite } from './page-suite-run.ts';

const server = useXServer(e2eProgram);

test('the page heap is collected before it grows to three and a half times what it holds', { timeout: 900000 }, async (t) => {
  process.env.JSC_logGC = '1';
  let log: CollectorLog | undefined;
  const run = await runPageSuite(server(), 'memory-bench', {
    timeoutMs: 560000,
    instructions: { checkpoints: [1000], rests: [] },
    started: (program) => (log = new CollectorLog(program.child.stderr!)),
  });
  const report = run.report;
  assert.ok(report?.done && report.cases.every((c) => c.pass), `the suite did not finish: ${run.problem}\n${run.stderr.slice(-4000)}`);
  // The score is laid out by then: what the page holds no longer grows.
  const { heldKiB, largestKiB } = log!.grownSince(Number(report.figures['before the edits (epoch ms)']));
  const mib = (kib: number) => `${Math.round(kib / 1024)} MiB`;
  t.diagnostic(`held ${mib(heldKiB)}, grew to ${mib(largestKiB)}`);
  assert.ok(heldKiB > 0, `no full collection during the edits:\n${run.stderr.slice(-4000)}`);
  assert.ok(largestKiB < 3.5 * heldKiB, `the heap grew to ${mib(largestKiB)}, ${(largestKiB / heldKiB).toFixed(2)} times the ${mib(heldKiB)} held`);
});
