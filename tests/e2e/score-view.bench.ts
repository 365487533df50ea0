// Prints the score view's figures, measured in the program's own web view by
// the page suite score-view-bench: a fret key at the end of 10, 100 and
// 1,000 bars until settled and drawn beside the full render it cost before,
// a key far from the end, a caret-only show, and 2,000 keys sent 1 ms apart
// into 1,000 bars with the web view's memory after them. Figures only; it
// never fails.
import { runBench, printRest, sampledSuite } from './bench-run.ts';
import { e2eProgram } from './harness.ts';

runBench('score view figures', e2eProgram, async ({ server }) => {
  const { run, sampler } = await sampledSuite(server, 'score-view-bench', { timeoutMs: 900000 });
  const report = run.report;
  if (!report) throw new Error(run.problem || 'no report');
  console.log('score view (WebKitGTK, Xvfb):');
  for (const [name, value] of Object.entries(report.figures)) {
    if (!name.endsWith('(epoch ms)')) {
      console.log(`  ${name}: ${value}`);
      continue;
    }
    const resident = sampler?.webAt(Number(value));
    console.log(`  web view resident ${name.replace(' (epoch ms)', '')}: ${resident !== undefined ? `${resident} MiB` : 'not read'}`);
  }
  printRest(run, sampler);
});
