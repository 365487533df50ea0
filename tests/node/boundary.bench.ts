// Prints what the page pays at the core boundary next to what the same work
// costs natively: a fret key with the data a refresh reads, a key that only
// moves the caret, and opening and saving a large document. Figures only; it
// never fails. The native figures come from the core's benchmark program
// (BRINDLET_NATIVE_DIR, default build/native) in the same run. Both sides
// answer the median of several repetitions' means, so that a moment of load
// from other work on the machine moves neither side much; the WebAssembly
// side is measured only once its code has been compiled by the optimizing
// tier, as it is for a user who has typed for a moment.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

import type { Core, EditorEngine } from '../../web/core/core.ts';
import type { KeyStroke, TabDocument, TabEntry } from '../../web/core/types.ts';
import { loadCore } from './load-core.ts';

// The same document as the native benchmarks' fingered fixture: bars of 4/4
// in eighths whose last quarter is tied over the barline, every third entry
// with a fretting and a plucking finger.
function fingeredDocument(core: Core, bars: number): TabDocument {
  const doc = core.newDocument();
  const entries: TabEntry[] = [];
  for (let bar = 0; bar < bars; bar++) {
    for (let i = 0; i < 7; i++) {
      if (i === 0 && bar > 0) continue;
      entries.push({ notes: [{ string: (bar + i) % 4, fret: (bar * 3 + i) % 13, tech: [] }], duration: 8 });
    }
    entries.push({ notes: [{ string: bar % 4, fret: 5, tech: [] }], duration: 4 });
  }
  entries.forEach((entry, i) => {
    if (i % 3 === 0) Object.assign(entry.notes[0], { lf: 1 + (i % 4), rf: 'i' });
  });
  doc.tracks[0].entries = entries;
  return doc;
}

// Mean milliseconds of `runs` runs of `run`; `between` runs untimed after each.
function batchMean(run: () => void, between: () => void, runs: number): number {
  let total = 0;
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    run();
    total += performance.now() - t;
    between();
  }
  return total / runs;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Milliseconds per run of `run`: the median of the means of `batches`
// batches of about `batchMs` each. Before them the code warms up until two
// batches in a row agree within a tenth (V8 first runs WebAssembly from its
// baseline compiler and moves hot functions to the optimizing one while they
// run), for at most `warmMs`.
function measure(
  run: () => void,
  between: () => void = () => {},
  { batchMs = 40, batches = 9, warmMs = 3000 }: { batchMs?: number; batches?: number; warmMs?: number } = {},
): number {
  const first = batchMean(run, between, 1);
  const runs = Math.max(1, Math.round(batchMs / Math.max(first, 0.001)));
  const warmStart = performance.now();
  let previous = batchMean(run, between, runs);
  for (;;) {
    const mean = batchMean(run, between, runs);
    const settled = Math.abs(mean - previous) <= 0.1 * Math.min(mean, previous);
    previous = mean;
    const warmed = performance.now() - warmStart;
    if ((settled && warmed > Math.max(4 * batchMs, 250)) || warmed > warmMs) break;
  }
  const timedRuns = Math.max(1, Math.round(batchMs / Math.max(previous, 0.001)));
  const means: number[] = [];
  for (let i = 0; i < batches; i++) means.push(batchMean(run, between, timedRuns));
  return median(means);
}

// What the shell reads from the engine on a refresh.
function refreshData(engine: EditorEngine): void {
  void engine.audio;
  engine.viewModel();
  void engine.cursor;
  engine.selection();
  void engine.upperOctave;
  engine.status();
  void engine.dirty;
  engine.takeEffects();
}

// Native means in ms by benchmark name, or an empty map when the program is
// missing or fails.
function nativeFigures(filter: string): Map<string, number> {
  const figures = new Map<string, number>();
  const program = resolve(process.env.BRINDLET_NATIVE_DIR ?? 'build/native', 'core/core_bench');
  if (!existsSync(program)) {
    console.log(`(no native figures: ${program} is missing)`);
    return figures;
  }
  const args = [
    `--benchmark_filter=${filter}`,
    '--benchmark_format=json',
    '--benchmark_min_time=0.1',
    '--benchmark_repetitions=5',
    '--benchmark_report_aggregates_only=true',
  ];
  const run = spawnSync(program, args, { encoding: 'utf8', timeout: 300000, maxBuffer: 16 * 1024 * 1024 });
  if (run.status !== 0) {
    console.log(`(no native figures: the benchmark program ended with ${run.status ?? run.signal})`);
    return figures;
  }
  const perMs: Record<string, number> = { ns: 1e-6, us: 1e-3, ms: 1, s: 1000 };
  const report = JSON.parse(run.stdout) as {
    benchmarks: Array<{ run_name: string; aggregate_name?: string; real_time: number; time_unit: string }>;
  };
  for (const b of report.benchmarks) {
    if (b.aggregate_name === 'median') figures.set(b.run_name, b.real_time * (perMs[b.time_unit] ?? NaN));
  }
  return figures;
}

const five: KeyStroke = { code: 'Digit5' };
const left: KeyStroke = { code: 'ArrowLeft' };
const right: KeyStroke = { code: 'ArrowRight' };

async function main(): Promise<void> {
  const core = await loadCore();
  const rows: Array<[string, number | undefined, number | undefined]> = [];
  const native = nativeFigures('BM_(KeyPressWithViewModel|CaretKey|OpenFile|FileText)/|BM_ParseDocument/10000$');

  for (const bars of [100, 1000, 10000]) {
    const engine = core.createEngine({ platform: 'linux', doc: fingeredDocument(core, bars) });
    engine.cursor = engine.entries.length;
    const ms = measure(
      () => {
        engine.key(five);
        refreshData(engine);
      },
      () => engine.undo(),
    );
    rows.push([`fret key + refresh data, ${bars} bars`, native.get(`BM_KeyPressWithViewModel/${bars}`), ms]);
    engine.dispose();
  }

  {
    const engine = core.createEngine({ platform: 'linux', doc: fingeredDocument(core, 1000) });
    engine.cursor = 100;
    refreshData(engine);
    let toggle = false;
    const ms = measure(() => {
      toggle = !toggle;
      engine.key(toggle ? left : right);
      refreshData(engine);
    });
    rows.push(['caret key + refresh data, 1000 bars', native.get('BM_CaretKey/1000'), ms]);
    engine.dispose();
  }

  {
    const song = { path: '/songs/take.mp3', loopStart: 1.5, loopEnd: 9.25, speed: 80 };
    const text = core.serializeDocument(fingeredDocument(core, 10000), song);
    const engine = core.createEngine({ platform: 'linux' });
    const large = { batchMs: 1, batches: 9, warmMs: 1500 };
    const open = measure(() => engine.openFile(text), undefined, large);
    rows.push(['open (text to engine), 10000 bars', native.get('BM_OpenFile/10000'), open]);
    // The reader alone, without the engine replacing its document.
    rows.push(['parseDocument (native only), 10000 bars', native.get('BM_ParseDocument/10000'), undefined]);
    const save = measure(() => engine.fileText(), undefined, large);
    rows.push(['save (engine to text), 10000 bars', native.get('BM_FileText/10000'), save]);
    engine.dispose();
  }

  const cell = (ms: number | undefined) => {
    if (ms === undefined) return '—'.padStart(12);
    return (ms < 0.1 ? `${(ms * 1000).toFixed(2)} µs` : `${ms.toFixed(3)} ms`).padStart(12);
  };
  console.log(`${'core boundary'.padEnd(42)}${'native'.padStart(12)} | ${'wasm'.padStart(12)} | ratio`);
  for (const [what, nativeMs, wasmMs] of rows) {
    const ratio = nativeMs === undefined || wasmMs === undefined ? '' : `${(wasmMs / nativeMs).toFixed(1)}×`;
    console.log(`${what.padEnd(42)}${cell(nativeMs)} | ${cell(wasmMs)} | ${ratio}`);
  }
}

main().catch((e: unknown) => {
  console.log(`boundary figures not measured: ${e instanceof Error ? e.message : String(e)}`);
});
