// Prints what opening a file costs in the program's own web view with the
// real host, stage by stage (page suite open-bench), beside the peak memory
// of the host process and of the web view's page process: documents of
// 1,000, 10,000 and 250,000 entries, and hostile files: 50 MB of NUL bytes,
// of spaces, a JSON object without the format, and NUL bytes at the most
// that is read as text (64 MiB) and at the read limit (1 GiB). One program
// run per file, so that each peak is that file's. Figures only; it never
// fails.
import { statSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import type { TabEntry, TabNote } from '../../web/core/types.ts';
import { loadCore } from '../node/load-core.ts';
import { runBench, sampledSuite } from './bench-run.ts';
import { e2eProgram } from './harness.ts';

runBench('open figures', e2eProgram, async ({ server, folder }) => {
  const core = await loadCore();
  const files = folder();
  const documents: [string, string][] = [];
  for (const count of [1000, 10000, 250000]) {
    const doc = core.newDocument();
    // Eighths across the strings, every fourth with a technique and a
    // finger, as a played bass line has them.
    doc.tracks[0].entries = Array.from({ length: count }, (_, i): TabEntry => {
      const note: TabNote = { string: i % 4, fret: (i * 5) % 13, tech: i % 4 === 0 ? ['legato'] : [] };
      return { notes: [i % 8 === 0 ? { ...note, lf: 1 + (i % 4) } : note], duration: 8 };
    });
    const path = join(files, `${count}.brindlet`);
    writeFileSync(path, core.serializeDocument(doc));
    documents.push([`a document of ${count.toLocaleString('en')} entries`, path]);
  }
  const size = 50 * 1024 * 1024;
  const hostile: [string, Buffer | string][] = [
    ['50 MB of NUL bytes', Buffer.alloc(size)],
    ['50 MB of spaces', ' '.repeat(size)],
    ['a 50 MB JSON object without the format', `{"x": "${'a'.repeat(size - 10)}"}`],
  ];
  for (const [what, bytes] of hostile) {
    const path = join(files, `${what.replaceAll(' ', '-')}.txt`);
    writeFileSync(path, bytes);
    documents.push([what, path]);
  }
  // At the most that is read as text, and the read limit of 1 GiB (a
  // sparse file: its NUL bytes take no disk space).
  for (const [what, length] of [
    ['64 MiB of NUL bytes', 64 * 1024 * 1024],
    ['1 GiB of NUL bytes', 1024 * 1024 * 1024],
  ] as const) {
    const path = join(files, `${length}.txt`);
    writeFileSync(path, '');
    truncateSync(path, length);
    documents.push([what, path]);
  }
  console.log('opening a file (WebKitGTK, Xvfb, the real host):');
  for (const [what, path] of documents) {
    const { run, sampler } = await sampledSuite(server, 'open-bench', { timeoutMs: 900000, instructions: { path } });
    const bytes = statSync(path).size;
    console.log(`  ${what} (${(bytes / 1024 / 1024).toFixed(1)} MiB):`);
    const figures = Object.entries(run.report?.figures ?? {});
    for (const [name, value] of figures) if (!name.endsWith('(epoch ms)')) console.log(`    ${name}: ${value}`);
    // The web view's resident size at the end of each stage: the last
    // sample taken before the stage ended.
    const stages = figures.filter(([name]) => name.endsWith(' ended at (epoch ms)'));
    const resident = stages.map(([name, at]) => {
      const before = sampler?.webAt(Number(at));
      return `${name.replace(' ended at (epoch ms)', '')} ${before !== undefined ? `${before} MiB` : '?'}`;
    });
    if (resident.length > 0) console.log(`    web view resident at the end of: ${resident.join(', ')}`);
    console.log(`    peak memory: host ${sampler?.hostPeakMiB ?? 0} MiB, web view ${sampler?.webPeakMiB ?? 0} MiB`);
    for (const c of run.report?.cases.filter((c) => !c.pass) ?? []) console.log(`    not measured: ${c.message.split('\n')[0]}`);
    if (run.problem) console.log(`    ${run.problem}`);
  }
});
