// Prints the web view's memory over a long session, measured in the
// program's own web view by the page suite memory-bench: 20,000 edits of a
// document of 8,000 entries that keeps its size, the web view's resident
// memory after 2,000, 5,000, 10,000 and 20,000 of them, at once and after
// 10 s at rest (and what grew after the first 2,000), with what the page
// held at each. Figures only; it never fails.
import { runBench, printRest, sampledSuite } from './bench-run.ts';
import { e2eProgram } from './harness.ts';

runBench('memory figures', e2eProgram, async ({ server }) => {
  // A shorter run for a quick look: BRINDLET_MEMORY_CHECKPOINTS=1000,2000.
  const checkpoints = process.env.BRINDLET_MEMORY_CHECKPOINTS?.split(',').map(Number);
  const { run, sampler } = await sampledSuite(server, 'memory-bench', {
    timeoutMs: 560000,
    instructions: checkpoints ? { checkpoints } : {},
  });
  const report = run.report;
  if (!report) throw new Error(run.problem || 'no report');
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
  printRest(run, sampler);
});
