// Runs one suite of page tests (tests/e2e/page/suites/<name>.ts) in the real
// program under an X server: the program is started with the suite's
// instructions, bounded by a timeout and ended by its process id, and the
// report the page wrote through save_results is read back.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { e2eProgram, programEnv, startProgram, tempFolder, type Run, type XServer } from './harness.ts';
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

export async function runPageSuite(
  server: XServer,
  suite: string,
  // `started` is told the program's run as soon as it is started, for a
  // bench that watches the processes meanwhile.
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
      exitCode = await run.exited(options.timeoutMs ?? 300000);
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
