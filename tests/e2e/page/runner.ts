// The page-test runner: suites of page tests that run in the program's own
// web view (WebKitGTK), inside the end-to-end test build of the program.
//
// Adding a suite: write tests/e2e/page/suites/<name>.ts (a plain name: lower
// case letters, digits and dashes) that registers its cases with `test` from
// ../suite.ts. tests/e2e/page-suites.e2e.ts picks it up by itself: it starts
// the program once per suite with the self-test instructions
//   {"mode": "suite", "suite": "<name>"}
// and turns every case of the report into a node test case. Suites whose
// name ends in "-bench" are benchmarks: the node tests skip them and a bench
// script runs them (runPageSuite in tests/e2e/page-suite-run.ts) and prints
// their figures.
//
// Each suite starts on a page with an empty body and no style rules of the
// test page, so it builds the elements and styles it needs itself. The report, rewritten through save_results
// after every case so that a hung case still leaves the earlier ones:
//   {"suite", "done", "cases": [{"name", "pass", "message", "ms"}],
//    "figures": {...}, "failure"?}
// After the last case the page calls quit.
import { invoke } from '../../../web/host/host.ts';
import { figures, registeredCases, setInstructions } from './suite.ts';
import type { SuiteReport } from './suite-report.ts';

function messageOf(e: unknown): string {
  if (e instanceof Error) return e.stack && !e.stack.startsWith(e.message) ? `${e.message}\n${e.stack}` : e.message;
  return String(e);
}

function bounded(run: () => unknown, ms: number): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the case did not end within ${ms} ms`)), ms);
    Promise.resolve()
      .then(run)
      .then(
        (v) => {
          clearTimeout(timer);
          resolve(v);
        },
        (e) => {
          clearTimeout(timer);
          reject(e);
        },
      );
  });
}

export async function runSuite(instructions: Record<string, unknown>): Promise<void> {
  const suite = String(instructions.suite ?? '');
  const report: SuiteReport = { suite, done: false, cases: [], figures };
  const save = () => invoke('save_results', { json: JSON.stringify(report) });
  setInstructions(instructions);
  document.body.replaceChildren();
  for (const style of document.head.querySelectorAll('style')) style.remove();
  try {
    if (!/^[a-z0-9-]+$/.test(suite)) throw new Error(`"${suite}" is not a suite name`);
    try {
      await import(`./suites/${suite}.ts`);
    } catch (e) {
      throw new Error(`the suite ${suite} could not be loaded: ${messageOf(e)}`);
    }
    if (registeredCases.length === 0) throw new Error(`the suite ${suite} has no cases`);
    for (const c of registeredCases) {
      const start = performance.now();
      let pass = true;
      let message = '';
      try {
        await bounded(c.run, c.timeoutMs);
      } catch (e) {
        pass = false;
        message = messageOf(e);
      }
      report.cases.push({ name: c.name, pass, message, ms: Math.round(performance.now() - start) });
      await save();
    }
  } catch (e) {
    report.failure = messageOf(e);
  }
  report.done = true;
  await save();
  await invoke('quit');
}
