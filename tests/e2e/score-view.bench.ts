// Prints the score view's figures, measured in the program's own web view by
// the page suite score-view-bench: a new score until settled at 16, 256 and
// 1,024 bars beside alphaTab alone, a caret-only show, and a burst of typing
// into a large document. Figures only; it never fails.
import { existsSync } from 'node:fs';

import { e2eProgram, startXServer, stopAll } from './harness.ts';
import { runPageSuite } from './page-suite-run.ts';

async function main(): Promise<void> {
  if (!existsSync(e2eProgram)) {
    console.log(`score view figures not measured: ${e2eProgram} is not built`);
    return;
  }
  const server = await startXServer();
  try {
    const run = await runPageSuite(server, 'score-view-bench', { timeoutMs: 900000 });
    const report = run.report;
    if (!report) {
      console.log(`score view figures not measured: ${run.problem || 'no report'}`);
      return;
    }
    console.log('score view (WebKitGTK, Xvfb):');
    for (const [name, value] of Object.entries(report.figures)) console.log(`  ${name}: ${value}`);
    for (const c of report.cases.filter((c) => !c.pass)) console.log(`  not measured: ${c.name}: ${c.message.split('\n')[0]}`);
    if (run.problem) console.log(`  ${run.problem}`);
  } finally {
    stopAll();
    server.stop();
  }
}

main().catch((e) => {
  console.log(`score view figures not measured: ${e instanceof Error ? e.message : String(e)}`);
});
