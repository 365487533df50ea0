// Prints the web view's memory over a long session, measured in the
// program's own web view by the page suite memory-bench: 20,000 edits of a
// document of 8,000 entries that keeps its size, the web view's resident
// memory after 2,000, 5,000, 10,000 and 20,000 of them, at once and after
// 10 s at rest (and what grew after the first 2,000), with what the page
// held at each. Figures only; it never fails.
import { existsSync } from 'node:fs';

import { e2eProgram, MemorySampler, startXServer, stopAll } from './harness.ts';
import { runPageSuite } from './page-suite-run.ts';

async function main(): Promise<void> {
  if (!existsSync(e2eProgram)) {
    console.log(`memory figures not measured: ${e2eProgram} is not built`);
    return;
  }
  const server = await startXServer();
  let sampler: MemorySampler | undefined;
  try {
    // A shorter run for a quick look: BRINDLET_MEMORY_CHECKPOINTS=1000,2000.
    const checkpoints = process.env.BRINDLET_MEMORY_CHECKPOINTS?.split(',').map(Number);
    const run = await runPageSuite(server, 'memory-bench', {
      timeoutMs: 560000,
      instructions: checkpoints ? { checkpoints } : {},
      started: (program) => (sampler = new MemorySampler(program.child.pid!)),
    });
    sampler?.stop();
    const report = run.report;
    if (!report) {
      console.log(`memory figures not measured: ${run.problem || 'no report'}`);
      return;
    }
    console.log('web view memory over 20,000 edits (WebKitGTK, Xvfb):');
    const resident = new Map<string, number | undefined>();
    for (const [name, value] of Object.entries(report.figures)) {
      if (!name.endsWith('(epoch ms)')) {
        console.log(`  ${name}: ${value}`);
        continue;
      }
      const moment = name.replace(' (epoch ms)', '');
      const mib = sampler?.webAt(Number(value));
      resident.set(moment, mib);
      console.log(`  web view resident ${moment}: ${mib !== undefined ? `${mib} MiB` : 'not read'}`);
    }
    for (const later of ['', ', 10 s later']) {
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
