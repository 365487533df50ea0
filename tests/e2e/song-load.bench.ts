// Prints how long a song takes to load in the real program: the self-test
// report's lastKeyMs (from just before the last token to the score view
// settling after it) of a script whose only token loads a 40 s song
// ("@audio:": read through the host, opened by the web view's media
// pipeline, taken by the engine). Median of five runs, with the machine's
// load. (How long a started song takes to move is the song suite's figure,
// printed by tests/e2e/song.e2e.ts.) Figures only; this never fails the
// build.
import { loadavg } from 'node:os';
import { join } from 'node:path';

import { startXServer, stopAll, tempFolder } from './harness.ts';
import { runScript, writeSong } from './selftest/program.ts';

const runs = 5;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs: number[]) => `${Math.min(...xs)} to ${Math.max(...xs)} ms`;

async function main(): Promise<void> {
  const server = await startXServer();
  const dir = tempFolder();
  const loadBefore = loadavg()[0];
  try {
    const song = join(dir.path, 'take.wav');
    writeSong(song, 40);
    const loads: number[] = [];
    const missed: string[] = [];
    for (let i = 0; i < runs; i++) {
      const run = await runScript(server, `@audio:${song}`, { timeoutMs: 300000 });
      const report = run.report;
      if (report?.audio.state) loads.push(report.lastKeyMs);
      else missed.push(report ? `no song loaded after ${report.lastKeyMs} ms` : `no report, exit ${run.exitCode}`);
    }
    const figure = loads.length ? `median ${median(loads)} ms over ${loads.length} runs (${spread(loads)})` : 'not measured';
    console.log(`song load, a 40 s WAV through the host and the media pipeline: ${figure}`);
    if (missed.length) console.log(`  runs without a figure: ${missed.join('; ')}`);
    console.log(`  machine load (1-minute average) before and after: ${loadBefore.toFixed(1)}, ${loadavg()[0].toFixed(1)}`);
  } finally {
    stopAll();
    dir.remove();
    server.stop();
  }
}

main().catch((e) => {
  console.log(`song load figure not measured: ${e instanceof Error ? e.message : String(e)}`);
});
