// Prints the web view's memory over a long session, measured in the
// program's own web view by the page suite memory-bench: 20,000 edits of a
// document of 8,000 entries that keeps its size, the web view's resident
// memory after 2,000, 5,000, 10,000 and 20,000 of them, at once and after
// 10 s at rest (and what grew after the first 2,000), with what the page
// held at each, and the script engine's account of its collections: what
// its last full collection before each moment kept (what the page holds)
// and the largest its heap grew to since the moment before (garbage not
// yet collected). Figures only; it never fails.
import { loadavg } from 'node:os';

import { runBench, printRest, sampledSuite } from './bench-run.ts';
import { CollectorLog } from './collector-log.ts';
import { e2eProgram } from './harness.ts';

runBench('memory figures', e2eProgram, async ({ server }) => {
  // The web process, which inherits the program's environment, reports its collections.
  process.env.JSC_logGC ??= '1';
  // A shorter run for a quick look: BRINDLET_MEMORY_CHECKPOINTS=1000,2000.
  const checkpoints = process.env.BRINDLET_MEMORY_CHECKPOINTS?.split(',').map(Number);
  // Longer rests, in seconds: BRINDLET_MEMORY_RESTS=10,60.
  const rests = process.env.BRINDLET_MEMORY_RESTS?.split(',').map(Number);
  const load = loadavg()[0].toFixed(1);
  let collector: CollectorLog | undefined;
  const { run, sampler } = await sampledSuite(server, 'memory-bench', {
    // Longer by the longer rests, and for a long run by its edits.
    timeoutMs:
      Math.max(560000, Math.max(...(checkpoints ?? [20000])) * 160) +
      (checkpoints ?? [0, 0, 0, 0]).length * (Math.max(10, ...(rests ?? [])) - 10) * 1000,
    instructions: { ...(checkpoints ? { checkpoints } : {}), ...(rests ? { rests } : {}) },
    started: (program) => (collector = new CollectorLog(program.child.stderr!)),
  });
  const report = run.report;
  if (!report) throw new Error(run.problem || 'no report');
  const marks = (checkpoints ?? [2000, 5000, 10000, 20000]).map((n) => n.toLocaleString('en'));
  const [first, last] = [marks[0], marks[marks.length - 1]];
  console.log(`web view memory over ${last} edits (WebKitGTK, Xvfb; load ${load} at the start, ${loadavg()[0].toFixed(1)} at the end):`);
  const resident = new Map<string, number | undefined>();
  let since = 0;
  for (const [name, value] of Object.entries(report.figures)) {
    if (!name.endsWith('(epoch ms)')) {
      console.log(`  ${name}: ${value}`);
      continue;
    }
    const moment = name.replace(' (epoch ms)', '');
    const at = Number(value);
    const mib = sampler?.webAt(at);
    resident.set(moment, mib);
    console.log(`  web view resident ${moment}: ${mib !== undefined ? `${mib} MiB` : 'not read'}`);
    const heap = collector?.between(since, at);
    since = at;
    if (!heap || heap.keptMiB === undefined) continue;
    console.log(`  script heap kept by the last full collection ${moment}: ${heap.keptMiB} MiB`);
    if (heap.largestMiB !== undefined) console.log(`  script heap at most since the moment before (${heap.fullCollections} full collections): ${heap.largestMiB} MiB`);
  }
  for (const later of ['', ...(rests ?? [10]).map((s) => `, ${s} s later`)]) {
    const from = resident.get(`after ${first} edits${later}`);
    const to = resident.get(`after ${last} edits${later}`);
    if (from !== undefined && to !== undefined && first !== last) console.log(`  web view growth from ${first} to ${last} edits${later}: ${to - from} MiB`);
  }
  printRest(run, sampler);
});
