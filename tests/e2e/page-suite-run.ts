// Runs one suite of page tests (tests/e2e/page/suites/<name>.ts) in the real
// program under an X server: the program is started with the suite's
// instructions, bounded by a timeout on the wait for its next case and ended
// by its process id, and the report the page wrote through save_results is
// read back.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { e2eProgram, programEnv, sleep, startProgram, tempFolder, type Run, type XServer } from './harness.ts';
import type { SuiteReport } from './page/suite-report.ts';

export interface SuiteRun {
  report: SuiteReport | undefined;
  exitCode: number | null;
  // Why the run did not end normally (timed out, crashed), or ''.
  problem: string;
  stderr: string;
}

export const suitesDir = fileURLToPath(new URL('./page/suites', import.meta.url));

// The suite names in tests/e2e/page/suites, benchmarks ("-bench") apart.
export function suiteNames(): { tests: string[]; benches: string[] } {
  const names = existsSync(suitesDir)
    ? readdirSync(suitesDir)
        .filter((f) => f.endsWith('.ts'))
        .map((f) => f.slice(0, -3))
        .sort()
    : [];
  return { tests: names.filter((n) => !n.endsWith('-bench')), benches: names.filter((n) => n.endsWith('-bench')) };
}

// The cases the report in `results` holds so far; 0 while there is none or
// the page is writing it.
function casesIn(results: string): number {
  try {
    return (JSON.parse(readFileSync(results, 'utf8')) as SuiteReport).cases.length;
  } catch {
    return 0;
  }
}

// The last lines a program wrote to its standard error, without the script
// engine's account of its collections (a memory bench has it write them).
function stderrEnd(text: string, lines = 40): string {
  return text
    .split('\n')
    .filter((line) => !/^\[GC<|^GC END|^Requesting GC/.test(line))
    .slice(-lines)
    .join('\n');
}

// Waits for the program to end while its suite moves on. The page bounds
// each case itself and rewrites its report after every case, so the run is
// given `quietMs` from its start and again from each case that ends: a busy
// machine makes the suite slower, not wrong, while a page that stops
// answering is ended by its id.
async function endOfSuite(run: Run, results: string, quietMs: number): Promise<number | null> {
  let seen = 0;
  let deadline = Date.now() + quietMs;
  for (;;) {
    const ended = await Promise.race([run.ended, sleep(Math.max(0, Math.min(1000, deadline - Date.now()))).then(() => 'running' as const)]);
    if (ended !== 'running') return ended;
    const cases = casesIn(results);
    if (cases > seen) {
      seen = cases;
      deadline = Date.now() + quietMs;
    } else if (Date.now() >= deadline) {
      run.stop();
      await run.ended;
      throw new Error(`no case of the suite ended within ${quietMs} ms (${seen} had); the end of its stderr:\n${stderrEnd(run.stderr())}`);
    }
  }
}

export async function runPageSuite(
  server: XServer,
  suite: string,
  // `timeoutMs` bounds the wait for the first case and for each next one to
  // end. `started` is told the program's run as soon as it is started, for
  // a bench that watches the processes meanwhile.
  options: { timeoutMs?: number; instructions?: Record<string, unknown>; started?: (run: Run) => void } = {},
): Promise<SuiteRun> {
  const dir = tempFolder();
  try {
    const results = join(dir.path, 'results.json');
    const run = startProgram(
      e2eProgram,
      programEnv(server.display, {
        BRINDLET_SELFTEST: JSON.stringify({ ...options.instructions, mode: 'suite', suite }),
        BRINDLET_RESULTS: results,
        XDG_CONFIG_HOME: join(dir.path, 'config'),
      }),
    );
    options.started?.(run);
    let exitCode: number | null = null;
    let problem = '';
    try {
      exitCode = await endOfSuite(run, results, options.timeoutMs ?? 300000);
      if (exitCode !== 0) problem = `the program ended with ${exitCode}`;
    } catch (e) {
      problem = (e as Error).message;
    }
    let report: SuiteReport | undefined;
    try {
      report = JSON.parse(readFileSync(results, 'utf8')) as SuiteReport;
    } catch {
      report = undefined;
    }
    return { report, exitCode, problem, stderr: run.stderr() };
  } finally {
    dir.remove();
  }
}
