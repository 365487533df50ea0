// Prints how much of a core the program uses at rest, measured in the real
// program under Xvfb: a piece of 161 bars opened through the open dialog, no
// key for a few seconds, then the processor time of the web view's page
// process and of the host over a minute (from /proc/<pid>/stat); again after
// the tab was played and stopped. Figures only; this never fails the build:
// a busy machine changes them. The page suite "idle" holds the page to
// asking for no timer and no frame at rest.
import { readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';

import type { TabEntry } from '../../web/core/types.ts';
import { loadCore } from '../node/load-core.ts';
import { runBench } from './bench-run.ts';
import { Desk, program, sleep, startAtHome, titleEnd, waitFor, webProcessOf } from './harness.ts';

const bars = 161;
const restMs = 5000;
const measureMs = Number(process.env.BRINDLET_IDLE_MS ?? 60000);
// The kernel's clock ticks per second, as /proc/<pid>/stat counts them.
const ticksPerSecond = 100;

// User and system time of a process so far, in seconds.
function cpuSeconds(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
}

async function share(pids: Record<string, number>): Promise<string> {
  const before = Object.fromEntries(Object.entries(pids).map(([k, pid]) => [k, cpuSeconds(pid)]));
  const start = performance.now();
  await sleep(measureMs);
  const seconds = (performance.now() - start) / 1000;
  return Object.entries(pids)
    .map(([k, pid]) => `${k} ${(((cpuSeconds(pid) - before[k]) / seconds) * 100).toFixed(2)} %`)
    .join(', ');
}

runBench('idle figures', program, async ({ server, folder }) => {
  const core = await loadCore();
  const home = folder();
  const doc = core.newDocument();
  doc.tracks[0].entries = Array.from({ length: bars * 4 }, (_, i): TabEntry => ({
    notes: [{ string: i % 4, fret: (i * 5) % 13, tech: [] }],
    duration: 4,
  }));
  const path = join(home, 'piece.brindlet');
  writeFileSync(path, core.serializeDocument(doc));
  const run = startAtHome(server, home);
  const desk = new Desk(server, run);
  const main = await desk.titled(`Untitled${titleEnd}`, 120000);
  await desk.keys(main.id, 'ctrl+o');
  await desk.answerFileDialog(main.id, path);
  await desk.titled(`piece.brindlet${titleEnd}`, 120000);
  const web = await waitFor('the page process', 10000, () => webProcessOf(run.child.pid!));
  const pids = { 'web view': web, host: run.child.pid! };
  const load = () => loadavg()[0].toFixed(1);
  console.log(`at rest, a piece of ${bars} bars, over ${measureMs / 1000} s (one core = 100 %):`);
  await sleep(restMs);
  console.log(`  opened, no key since: ${await share(pids)} (machine load ${load()})`);
  await desk.keys(main.id, 'shift+backslash');
  await sleep(3000);
  await desk.keys(main.id, 'shift+backslash');
  await sleep(restMs);
  console.log(`  after the tab played and stopped: ${await share(pids)} (machine load ${load()})`);
  run.stop();
});
