// Prints what each kind of edit costs the score view at 150 and 1,000 bars,
// measured in the program's own web view by the page suite
// score-edits-bench (key → settled and → drawn, update or new score, lines
// laid out again), beside alphaTab's full render of the same score text in
// the same run. Figures only; it never fails. By hand, some kinds only:
//   BRINDLET_EDIT_KINDS='in the middle,bar 1' BRINDLET_EDIT_BARS=1000 node --import tsx tests/e2e/score-edits.bench.ts
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';

import { e2eProgram, startXServer, stopAll } from './harness.ts';
import { runPageSuite } from './page-suite-run.ts';

async function main(): Promise<void> {
  if (!existsSync(e2eProgram)) {
    console.log(`edit figures not measured: ${e2eProgram} is not built`);
    return;
  }
  const server = await startXServer();
  try {
    const load = loadavg()[0].toFixed(1);
    const kinds = process.env.BRINDLET_EDIT_KINDS?.split(',');
    const bars = process.env.BRINDLET_EDIT_BARS?.split(',').map(Number);
    const run = await runPageSuite(server, 'score-edits-bench', { timeoutMs: 900000, instructions: { ...(kinds ? { kinds } : {}), ...(bars ? { bars } : {}) } });
    const report = run.report;
    if (!report) {
      console.log(`edit figures not measured: ${run.problem || 'no report'}`);
      return;
    }
    console.log(`score view, each kind of edit (WebKitGTK, Xvfb; load ${load} at the start, ${loadavg()[0].toFixed(1)} at the end):`);
    for (const [name, value] of Object.entries(report.figures)) console.log(`  ${name}: ${value}`);
    for (const c of report.cases.filter((c) => !c.pass)) console.log(`  not measured: ${c.name}: ${c.message.split('\n')[0]}`);
    if (run.problem) console.log(`  ${run.problem}`);
  } finally {
    stopAll();
    server.stop();
  }
}

main().catch((e) => {
  console.log(`edit figures not measured: ${e instanceof Error ? e.message : String(e)}`);
});
