// Prints how long the program takes from its start to the page's first host
// call: the test page calls selftest_keys first and save_results right after,
// so the results file appears one call after the first. Figures only.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { e2eProgram, programEnv, startProgram, startXServer, stopAll, tempFolder, waitFor } from './harness.ts';

const runs = 5;

async function main(): Promise<void> {
  const server = await startXServer();
  const dir = tempFolder();
  const wall: number[] = [];
  const page: number[] = [];
  try {
    for (let i = 0; i < runs; i++) {
      const results = join(dir.path, `results-${i}.json`);
      const started = performance.now();
      const run = startProgram(
        e2eProgram,
        programEnv(server.display, { BRINDLET_SELFTEST: JSON.stringify({ mode: 'bench' }), BRINDLET_RESULTS: results }),
      );
      const report = await waitFor('the first call', 60000, () => {
        try {
          return JSON.parse(readFileSync(results, 'utf8')) as { firstCallMs: number };
        } catch {
          return undefined;
        }
      });
      wall.push(performance.now() - started);
      page.push(report.firstCallMs);
      await run.exited(30000);
    }
  } finally {
    stopAll();
    dir.remove();
    server.stop();
  }
  const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log(`program start to the page's first host call: median ${median(wall).toFixed(0)} ms over ${runs} runs`);
  console.log(`  of which the page's own start (navigation to first call): median ${median(page).toFixed(0)} ms`);
}

main().catch((e) => {
  console.log(`start-up figure not measured: ${e instanceof Error ? e.message : String(e)}`);
});
