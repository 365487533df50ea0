// Prints how long the program takes to start. Figures only; this never fails
// the build.
//
// Cold start to the first rendered score: the program itself, with its own
// page, started with a self-test script of only white space. Such a run
// replays nothing: it waits for the score view to settle on the first render
// of the new document, waits a fixed 500 ms, writes its report and quits. The
// figure is the report file's modification time less the process's start and
// less those 500 ms, so it still holds the building of the report of an
// empty document (a few milliseconds).
//
// Program start to the page's first host call: the test page calls
// selftest_keys first and save_results right after, so the results file
// appears one call after the first.
import { readFileSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';

import {
  e2eProgram,
  program,
  programEnv,
  startProgram,
  startXServer,
  stopAll,
  tempFolder,
  waitFor,
  type XServer,
} from './harness.ts';

const runs = 5;
// The self-test's fixed wait between settling and its report.
const reportWaitMs = 500;

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs: number[]) => `${Math.min(...xs).toFixed(0)} to ${Math.max(...xs).toFixed(0)} ms`;

async function coldStarts(server: XServer, dir: string): Promise<number[]> {
  const figures: number[] = [];
  for (let i = 0; i < runs; i++) {
    const results = join(dir, `report-${i}.json`);
    const started = Date.now();
    const run = startProgram(
      program,
      programEnv(server.display, {
        BRINDLET_SELFTEST: ' ',
        BRINDLET_RESULTS: results,
        XDG_CONFIG_HOME: join(dir, `config-${i}`),
      }),
    );
    const written = await waitFor('the self-test report', 60000, () => {
      try {
        JSON.parse(readFileSync(results, 'utf8'));
        return statSync(results).mtimeMs;
      } catch {
        return undefined;
      }
    });
    figures.push(written - started - reportWaitMs);
    await run.exited(30000);
  }
  return figures;
}

async function firstCalls(server: XServer, dir: string): Promise<{ wall: number[]; page: number[] }> {
  const wall: number[] = [];
  const page: number[] = [];
  for (let i = 0; i < runs; i++) {
    const results = join(dir, `results-${i}.json`);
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
  return { wall, page };
}

async function main(): Promise<void> {
  const server = await startXServer();
  const dir = tempFolder();
  const loadBefore = loadavg()[0];
  try {
    const cold = await coldStarts(server, dir.path);
    console.log(
      `cold start to first rendered score (the program, a new document): median ${median(cold).toFixed(0)} ms ` +
        `over ${runs} runs (${spread(cold)})`,
    );
    const { wall, page } = await firstCalls(server, dir.path);
    console.log(`program start to the page's first host call: median ${median(wall).toFixed(0)} ms over ${runs} runs`);
    console.log(`  of which the page's own start (navigation to first call): median ${median(page).toFixed(0)} ms`);
    console.log(`  machine load (1-minute average) before and after: ${loadBefore.toFixed(1)}, ${loadavg()[0].toFixed(1)}`);
  } finally {
    stopAll();
    dir.remove();
    server.stop();
  }
}

main().catch((e) => {
  console.log(`start-up figure not measured: ${e instanceof Error ? e.message : String(e)}`);
});
