// The long run of the differential test of the score view (the page suite
// score-exact) in the real program under Xvfb, by hand:
//
//   node --import tsx tests/e2e/score-exact.run.ts --seeds 1-40 --edits 250 --bars 10-500 --jobs 3 --shrink 600
//   node --import tsx tests/e2e/score-exact.run.ts --replay '<the replay line of a failure>'
//
// Each seed runs in a program of its own, `jobs` at a time: a document of a
// size drawn from `bars`, `edits` seeded steps, each compared with a fresh
// render; a failure is shrunk for up to `shrink` seconds. Prints a line per
// seed as it ends, each failure's seed and shrunk sequence, and the totals
// with the machine's load; ends with 1 when a seed failed.
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';

import { e2eProgram, startXServer, stopAll } from './harness.ts';
import { runPageSuite } from './page-suite-run.ts';

function option(name: string, fallback: string): string {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}

function range(text: string): [number, number] {
  const [a, b] = text.split('-').map(Number);
  return [a, b ?? a];
}

const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');

async function main(): Promise<number> {
  if (!existsSync(e2eProgram)) {
    console.log(`${e2eProgram} is not built (scripts/lib.sh: build_wasm; build_native)`);
    return 1;
  }
  const replay = option('replay', '');
  if (replay) {
    const server = await startXServer();
    try {
      const run = await runPageSuite(server, 'score-exact', { instructions: { exact: { replay: JSON.parse(replay) } }, timeoutMs: 3600 * 1000 });
      const failure = run.report?.cases.find((c) => !c.pass);
      console.log(failure ? failure.message : run.report?.cases.length ? 'no difference' : `no result (${run.problem || run.report?.failure || 'no report'})`);
      return failure || !run.report?.cases.length ? 1 : 0;
    } finally {
      stopAll();
      server.stop();
    }
  }
  const [low, high] = range(option('seeds', '1-10'));
  const edits = Number(option('edits', '200'));
  const bars = range(option('bars', '10-500'));
  const jobs = Number(option('jobs', '2'));
  const shrinkS = Number(option('shrink', '600'));
  const seeds = Array.from({ length: high - low + 1 }, (_, i) => low + i);
  console.log(`score-exact: seeds ${low}–${high}, ${edits} edits each, documents of ${bars[0]}–${bars[1]} bars, ${jobs} at a time; load ${load()}`);
  const begun = Date.now();
  const server = await startXServer();
  // Stopped by hand (or by a timeout), the run ends its programs and its X
  // server first, by their ids.
  for (const signal of ['SIGINT', 'SIGTERM'] as const)
    process.on(signal, () => {
      stopAll();
      server.stop();
      process.exit(1);
    });
  let checked = 0;
  const failed: number[] = [];
  try {
    const next = async (): Promise<void> => {
      const seed = seeds.shift();
      if (seed === undefined) return;
      const run = await runPageSuite(server, 'score-exact', {
        instructions: { exact: { seeds: [seed], edits, bars, shrinkS } },
        timeoutMs: 12 * 3600 * 1000,
      });
      const figures = run.report?.figures ?? {};
      const line = figures[`seed ${seed}`];
      const edited = typeof line === 'string' ? Number(/(\d+) edits/.exec(line)?.[1] ?? 0) : 0;
      checked += edited;
      const failure = run.report?.cases.find((c) => !c.pass);
      if (failure || !line || run.problem) failed.push(seed);
      console.log(`seed ${seed}: ${line ?? `no result (${run.problem || run.report?.failure || 'no report'})`}; load ${load()}`);
      if (figures[`seed ${seed} ms per step`]) console.log(`  ms per step: ${figures[`seed ${seed} ms per step`]}`);
      if (failure) console.log(failure.message.replace(/^/gm, '  '));
      await next();
    };
    await Promise.all(Array.from({ length: jobs }, () => next()));
  } finally {
    stopAll();
    server.stop();
  }
  const minutes = Math.round((Date.now() - begun) / 60000);
  console.log(`score-exact: ${checked} edits checked over ${high - low + 1} seeds in ${minutes} min, ${failed.length ? `failing seeds ${failed.join(' ')}` : 'all clean'}; load ${load()}`);
  return failed.length ? 1 : 0;
}

main().then(
  (code) => (process.exitCode = code),
  (e) => {
    console.log(`score-exact: ${e instanceof Error ? e.message : String(e)}`);
    process.exitCode = 1;
  },
);
