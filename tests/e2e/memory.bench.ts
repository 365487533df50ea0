// Prints the web view's memory over a long session, measured in the
// program's own web view by the page suite memory-bench: 20,000 edits of a
// document of 8,000 entries that keeps its size, the web view's resident
// memory after 2,000, 5,000, 10,000 and 20,000 of them, at once and after
// 10 s at rest (and what grew after the first 2,000), with what the page
// held at each, and the script engine's account of its collections: what
// its last full collection before each moment kept (what the page holds)
// and the largest its heap grew to since the moment before (garbage not
// yet collected). Figures only; it never fails.
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';

import { CollectorLog } from './collector-log.ts';
import { e2eProgram, MemorySampler, startXServer, stopAll } from './harness.ts';
import { runPageSuite } from './page-suite-run.ts';

async function main(): Promise<void> {
  if (!existsSync(e2eProgram)) {
    console.log(`memory figures not measured: ${e2eProgram} is not built`);
    return;
  }
  const server = await startXServer();
  let sampler: MemorySampler | undefined;
  let collector: CollectorLog | undefined;
  // The web process, which inherits the program's environment, reports its collections.
  process.env.JSC_logGC ??= '1';
  try {
    // A shorter run for a quick look: BRINDLET_MEMORY_CHECKPOINTS=1000,2000.
    const checkpoints = process.env.BRINDLET_MEMORY_CHECKPOINTS?.split(',').map(Number);
    // Longer rests, in seconds: BRINDLET_MEMORY_RESTS=10,60.
    const rests = process.env.BRINDLET_MEMORY_RESTS?.split(',').map(Number);
    const load = loadavg()[0].toFixed(1);
    const run = await runPageSuite(server, 'memory-bench', {
      // Longer by the longer rests.
      timeoutMs: 560000 + (checkpoints ?? [0, 0, 0, 0]).length * (Math.max(10, ...(rests ?? [])) - 10) * 1000,
      instructions: { ...(checkpoints ? { checkpoints } : {}), ...(rests ? { rests } : {}) },
      started: (program) => {
        sampler = new MemorySampler(program.child.pid!);
        collector = new CollectorLog(program.child.stderr!);
      },
    });
    sampler?.stop();
    const report = run.report;
    if (!report) {
      console.log(`memory figures not measured: ${run.problem || 'no report'}`);
      return;
    }
    console.log(`web view memory over 20,000 edits (WebKitGTK, Xvfb; load ${load} at the start, ${loadavg()[0].toFixed(1)} at the end):`);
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
      if (heap.largestMiB !== undefined)
        console.log(`  script heap at most since the moment before (${heap.fullCollections} full collections): ${heap.largestMiB} MiB`);
    }
    for (const later of ['', ...(rests ?? [10]).map((s) => `, ${s} s later`)]) {
      const from = resident.get(`after 2,000 edits${later}`);
      const to = resident.get(`after 20,000 edits${later}`);
      if (from !== undefined && to !== undefined) console.log(`  web view growth from 2,000 to 20,000 edits${later}: ${to - from} MiB`);
    }
    if (sampler) console.log(`  web view peak over the run: ${sampler.webPeakMiB} MiB`);
    for (const c of report.cases.filter((c) => !c.pass)) console.log(`  not measured: ${c.name}: ${c.message.split('\n')[0]}`);
    if (run.problem) console.log(`  ${run.problem}`);
  } finally {
    sampler?.stop();
    stopAll();
    server.stop();
  }
}

main().catch((e) => {
  console.log(`memory figures not measured: ${e instanceof Error ? e.message : String(e)}`);
});
