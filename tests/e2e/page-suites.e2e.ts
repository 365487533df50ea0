// Every suite of page tests in tests/e2e/page/suites (benchmarks apart), each
// in one run of the real program under Xvfb; every case of a suite's report
// becomes a node test case. BRINDLET_SUITES (names separated by commas)
// runs only those suites. See tests/e2e/page/runner.ts for writing a suite.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { e2eProgram, useXServer } from './harness.ts';
import { runPageSuite, suiteNames } from './page-suite-run.ts';

const chosen = process.env.BRINDLET_SUITES?.split(',').map((s) => s.trim()).filter(Boolean);
const suites = chosen ?? suiteNames().tests;
// The longest a case may take in the page (each is bounded there), with the
// program's start: the bound on the wait for the next case of a suite. A
// whole suite takes as long as the machine makes it.
const caseWaitMs = 360000;

const server = useXServer(e2eProgram);

for (const suite of suites) {
  test(`page suite ${suite}`, async (t) => {
    const run = await runPageSuite(server(), suite, { timeoutMs: caseWaitMs });
    const report = run.report;
    for (const c of report?.cases ?? []) {
      await t.test(c.name, (tc) => {
        // How long the case took in the page: the node runner only replays it.
        tc.diagnostic(`${c.ms} ms in the page`);
        if (!c.pass) assert.fail(c.message);
      });
    }
    const trouble = [run.problem, report?.failure].filter(Boolean).join('\n');
    assert.ok(report, `the page wrote no report; ${run.problem}\nstderr:\n${run.stderr}`);
    assert.ok(report.done && !trouble, `the suite did not finish: ${trouble}\nstderr:\n${run.stderr.slice(-4000)}`);
  });
}
