// Prints the score view's figures, measured in the program's own web view by
// the page suite score-view-bench: a fret key at the end of 10, 100 and
// 1,000 bars until settled and drawn beside the full render it cost before,
// a key far from the end, a caret-only show, and 2,000 keys sent 1 ms apart
// into 1,000 bars with the web view's memory after them. Figures only; it
// never fails.
import { existsSync } from 'node:fs';

import { e2eProgram, MemorySampler, startXServer, stopAll } from './harness.ts';
import { runPageSuite } from './page-suite-run.ts';

async function main(): Promise<void> {
  if (!existsSync(e2eProgram)) {
    console.log(`score view figures not measured: ${e2eProgram} is not built`);
    return;
  }
  const server = await startXServer();
  let sampler: MemorySampler | undefined;
  try {
    const run = await runPageSuite(server, 'score-view-bench', {
      timeoutMs: 900000,
      started: (program) => (sampler = new MemorySampler(program.child.pid!)),
    });
    sampler?.stop();
    const report = run.report;
    if (!report) {
      console.log(`score view figures not measured: ${run.problem || 'no report'}`);
      return;
    }
    console.log('score view (WebKitGTK, Xvfb):');
    for (const [name, value] of Object.entries(report.figures)) {
      if (!name.endsWith('(epoch ms)')) {
        console.log(`  ${name}: ${value}`);
        continue;
      }
      const resident = sampler?.webAt(Number(value));
      console.log(`  web view resident ${name.replace(' (epoch ms)', '')}: ${resident !== undefined ? `${resident} MiB` : 'not read'}`);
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
  console.log(`score view figures not measured: ${e instanceof Error ? e.message : String(e)}`);
});
