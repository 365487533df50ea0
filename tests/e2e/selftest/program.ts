// The real program (build/native/src/brindlet, with its own page) started with
// a key script in BRINDLET_SELFTEST, bounded by a timeout and ended by its
// process id, and what the test does beside the script: answering dialogs
// and typing into the command palette through the X server, as a user would.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import type { SelfTestReport } from '../../../web/shell/selftest.ts';
import { dataFolderOf, Desk, program, sleep, startAtHome, tempFolder, waitFor, type Run, type XServer } from '../harness.ts';

// The self-test's own handshake beside the desk's keys and dialogs.
export class ScriptDesk extends Desk {
  constructor(
    server: XServer,
    run: Run,
    readonly home: string,
  ) {
    super(server, run);
  }

  // Until the program's data folder holds a recovery copy of unsaved work.
  async recoveryCopy(): Promise<void> {
    const folder = dataFolderOf(this.home);
    await waitFor('a recovery copy', 120000, () => {
      this.alive();
      return existsSync(folder) && readdirSync(folder).some((name) => name.endsWith('.recovery')) ? true : undefined;
    });
  }

  // One palette command typed by hand while the script waits. The script
  // opens the palette and then asks for a new document (`Mod+K @cmd:new
  // @wait:…`) on unsaved work: the question that appears says that the
  // palette is open, and is answered Cancel, which keeps everything. Then
  // the search text picks the command (the first row) and each argument
  // goes into its box. Everything after the question is one xdotool run, so
  // that a loaded machine still finishes inside the script's wait.
  async paletteCommand(main: string, search: string, args: string[]): Promise<void> {
    const found = await this.xdo(
      ['search', '--sync', '--all', '--onlyvisible', '--pid', String(this.pid), '--name', '^Unsaved changes$'],
      60000,
    );
    const question = found.split('\n')[0];
    const boxes = args.flatMap((arg, i) => ['sleep', '0.3', ...(i > 0 ? ['key', 'Tab'] : []), 'key', ...keysyms(arg)]);
    await this.xdo([
      'windowfocus', '--sync', question, 'sleep', '0.2', 'key', 'Escape', 'sleep', '0.5',
      'windowfocus', '--sync', main, 'sleep', '0.2',
      'key', ...keysyms(search), 'sleep', '0.3', 'key', 'Return',
      ...boxes,
      'sleep', '0.2', 'key', 'Return',
    ]);
  }
}

const keysymNames: Record<string, string> = { ' ': 'space', '#': 'numbersign', '-': 'minus', '/': 'slash', '.': 'period' };

// A text as xdotool key names, one per character: `type` would take every
// argument after it as text and so could not be followed in one run.
function keysyms(text: string): string[] {
  return [...text].map((c) => {
    if (/^[A-Za-z0-9]$/.test(c)) return c;
    const name = keysymNames[c];
    if (!name) throw new Error(`no key name for ${JSON.stringify(c)}`);
    return name;
  });
}

export interface ScriptRun {
  report: SelfTestReport | null;
  // The results file's text as written.
  reportText: string | null;
  exitCode: number | null;
  stderr: string;
  // What the hands returned.
  handsDone: boolean;
}

export interface ScriptOptions {
  // The results file; null leaves BRINDLET_RESULTS unset.
  results?: string | null;
  // How long the program may run before it is ended by its id.
  timeoutMs?: number;
  // Runs beside the script with the program's keyboard and dialogs.
  hands?: (desk: ScriptDesk) => Promise<void>;
  // For runs that must not quit: how long to watch before ending the
  // program, answering then instead of waiting for an exit.
  watchMs?: number;
}

// Starts the program with the script, lets the hands work, and waits for it
// to quit; the report is read back from the results file.
export async function runScript(server: XServer, script: string, options: ScriptOptions = {}): Promise<ScriptRun> {
  if (!existsSync(program)) throw new Error(`${program} is not built`);
  const temp = tempFolder();
  try {
    const results = options.results === undefined ? join(temp.path, 'results.json') : options.results;
    const run = startAtHome(server, temp.path, { BRINDLET_SELFTEST: script, BRINDLET_RESULTS: results ?? undefined });
    try {
      const desk = new ScriptDesk(server, run, temp.path);
      let handsDone = false;
      const hands = options.hands
        ? options.hands(desk).then(() => {
            handsDone = true;
          })
        : Promise.resolve();
      let exitCode: number | null = null;
      if (options.watchMs !== undefined) {
        await hands;
        await sleep(options.watchMs);
        if (!run.alive()) exitCode = run.child.exitCode;
      } else {
        const exited = run.exited(options.timeoutMs ?? 120000);
        // The hands fail the run at once instead of waiting for the timeout.
        await Promise.race([hands.then(() => exited), exited]);
        exitCode = await exited;
        await hands;
      }
      const reportText = results !== null && existsSync(results) ? readFileSync(results, 'utf8') : null;
      const report = reportText === null ? null : (JSON.parse(reportText) as SelfTestReport);
      return { report, reportText, exitCode, stderr: run.stderr(), handsDone };
    } finally {
      await run.stopAndWait();
    }
  } finally {
    temp.remove();
  }
}

// A song of `seconds` (a 440 Hz tone, mono, 44.1 kHz) written by GStreamer's
// gst-launch-1.0 (Debian package gstreamer1.0-tools), bounded by a timeout.
export function writeSong(path: string, seconds: number): void {
  const buffers = Math.round((seconds * 44100) / 1024);
  const pipeline = `audiotestsrc wave=sine freq=440 volume=0.5 num-buffers=${buffers} samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! wavenc ! filesink location=${path}`;
  const made = spawnSync('gst-launch-1.0', ['-q', ...pipeline.split(' ')], { encoding: 'utf8', timeout: 30000 });
  if (made.error) throw new Error(`gst-launch-1.0 could not run (${made.error.message}); it comes with gstreamer1.0-tools`);
  if (made.status !== 0 || !existsSync(path)) throw new Error(`writing ${path} failed: ${made.stderr}${made.stdout}`);
}

// Jobs on one X server, one at a time: the keyboard focus is the server's.
export class Lane {
  private last: Promise<unknown> = Promise.resolve();
  constructor(readonly server: () => XServer) {}

  // The job's answer or its failure; never rejects, so a job that fails
  // before its test looks at it is no unhandled rejection.
  run<T>(job: (server: XServer) => Promise<T>): Promise<{ value: T } | { error: unknown }> {
    const result = this.last
      .then(() => job(this.server()))
      .then(
        (value) => ({ value }),
        (error: unknown) => ({ error }),
      );
    this.last = result;
    return result;
  }
}

export async function outcome<T>(job: Promise<{ value: T } | { error: unknown }>): Promise<T> {
  const done = await job;
  if ('error' in done) throw done.error;
  return done.value;
}
