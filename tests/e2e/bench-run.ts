// What the benchmarks of the program under an X server do around their
// figures. A benchmark prints figures and never fails: a program that is not
// built, or a run that fails, is said in a line; and however it ends, the
// programs it started and its X server are ended by their ids, and then its
// folder is removed (the web view's processes write into it until they end).
import { existsSync } from 'node:fs';

import { MemorySampler, startXServer, stopAll, tempFolder, type Run, type XServer } from './harness.ts';
import { runPageSuite, type SuiteRun } from './page-suite-run.ts';

export interface Bench {
  server: XServer;
  // A folder of the benchmark's own, made at the first call.
  folder(): string;
}

// Runs `measure` for the figures named `what` ("memory figures").
export function runBench(what: string, program: string, measure: (bench: Bench) => Promise<void>): void {
  const notMeasured = (why: string) => console.log(`${what} not measured: ${why}`);
  const run = async () => {
    if (!existsSync(program)) return notMeasured(`${program} is not built`);
    const server = await startXServer();
    let dir: ReturnType<typeof tempFolder> | undefined;
    try {
      await measure({ server, folder: () => (dir ??= tempFolder()).path });
    } finally {
      stopAll();
      server.stop();
      dir?.remove();
    }
  };
  run().catch((e: unknown) => notMeasured(e instanceof Error ? e.message : String(e)));
}

// A page suite's run in the test program with the memory of its processes
// sampled from its start to its end.
export async function sampledSuite(
  server: XServer,
  suite: string,
  options: { timeoutMs: number; instructions?: Record<string, unknown>; started?: (program: Run) => void },
): Promise<{ run: SuiteRun; sampler: MemorySampler | undefined }> {
  let sampler: MemorySampler | undefined;
  try {
    const run = await runPageSuite(server, suite, {
      ...options,
      started: (program) => {
        sampler = new MemorySampler(program.child.pid!);
        options.started?.(program);
      },
    });
    return { run, sampler };
  } finally {
    sampler?.stop();
  }
}

// The last lines of a sampled suite's figures: the web view's peak, the
// cases that measured nothing and why the run ended early.
export function printRest(run: SuiteRun, sampler: MemorySampler | undefined): void {
  if (sampler) console.log(`  web view peak over the run: ${sampler.webPeakMiB} MiB`);
  for (const c of run.report?.cases.filter((c) => !c.pass) ?? []) console.log(`  not measured: ${c.name}: ${c.message.split('\n')[0]}`);
  if (run.problem) console.log(`  ${run.problem}`);
}
