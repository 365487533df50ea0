// The host's native dialogs and the script context of its answers, on the
// X server of this test: a GoogleTest program of its own (src/tests/gtk),
// which needs a display to run at all.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

import { gtkTests, programEnv, useXServer } from './harness.ts';

const server = useXServer(gtkTests);

test('the native dialogs are let go only once their answer has run through, and answers keep no script context alive', { timeout: 120000 }, () => {
  const env: Record<string, string> = {};
  for (const [k, v] of Object.entries({ ...process.env, ...programEnv(server().display, {}) })) if (v !== undefined) env[k] = v;
  const run = spawnSync(gtkTests, [], { env, encoding: 'utf8', timeout: 100000, killSignal: 'SIGKILL' });
  assert.equal(run.status, 0, `${run.stdout}\n${run.stderr}`);
  assert.match(run.stdout, /\[  PASSED  \] 3 tests/);
});
