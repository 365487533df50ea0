// Figures of the real program in its self-test mode: the report's lastKeyMs,
// from just before the last token to the score view settling after it, for a
// fret key at the end of a document of 100 and of 1,000 bars. The documents
// are built by the script itself: one bar typed, copied and pasted into ten,
// those ten into a hundred, and a hundred into a thousand. Figures only;
// this never fails the build.
import { existsSync } from 'node:fs';
import { after, test } from 'node:test';

import { program, startXServer, stopAll, type XServer } from './harness.ts';
import { runScript } from './selftest/program.ts';

const servers: XServer[] = [];
after(() => {
  stopAll();
  for (const server of servers) server.stop();
});

const repeat = (token: string, times: number) => Array.from({ length: times }, () => token).join(' ');

// From n bars with the cursor at the end, 10 × n bars: the last n bars are
// selected and copied, the selection is walked back off, and nine pastes follow.
const tenfold = (n: number) =>
  [repeat('Mod+Shift+Left', n), 'Mod+C', repeat('Mod+Shift+Right', n), repeat('Mod+V', 9)].join(' ');

function barsScript(bars: 100 | 1000): string {
  const steps = ['3 Shift+5 Ctrl+7 Alt+9', tenfold(1), tenfold(10)];
  if (bars === 1000) steps.push(tenfold(100));
  // The timed token: one more note.
  steps.push('Shift+7');
  return steps.join('\n');
}

test('lastKeyMs of a fret key at 100 and 1,000 bars', { timeout: 500000 }, async () => {
  if (!existsSync(program)) {
    console.log(`self-test figures not measured: ${program} is not built`);
    return;
  }
  for (let i = 0; i < 2; i++) servers.push(await startXServer());
  const sizes = [100, 1000] as const;
  const runs = await Promise.allSettled(
    sizes.map((bars, i) => runScript(servers[i], barsScript(bars), { timeoutMs: 300000 })),
  );
  console.log('self-test figures (one run each; lastKeyMs runs from the key to the score settled, its render included):');
  runs.forEach((run, i) => {
    const label = `  fret key at ${sizes[i].toLocaleString('en')} bars:`.padEnd(30);
    if (run.status === 'rejected') {
      console.log(`${label} not measured (${run.reason instanceof Error ? run.reason.message : String(run.reason)})`);
      return;
    }
    const report = run.value.report;
    if (!report) {
      console.log(`${label} not measured (no report; exit ${run.value.exitCode})`);
      return;
    }
    const view = report.view as { renders?: number; systems?: number | null };
    console.log(
      `${label} lastKeyMs ${report.lastKeyMs} ms; ${report.entries} entries; ` +
        `the view rendered ${view.renders ?? '?'} times, ${view.systems ?? '?'} systems ` +
        '(the report gives no render time of its own)',
    );
  });
});
