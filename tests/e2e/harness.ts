// Runs the real program under an X server of its own. Every process started
// here is bounded by a timeout and ended by its process id.
import assert from 'node:assert/strict';
import { execFile, spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, type TestContext } from 'node:test';

export const buildDir = resolve(process.env.BRINDLET_NATIVE_DIR ?? 'build/native');
// The program with its own page, and the one with the test page compiled in.
export const program = join(buildDir, 'src/brindlet');
export const e2eProgram = join(buildDir, 'src/brindlet-e2e');
export const xhelper = join(buildDir, 'src/xhelper');
// The tests of the host's native dialogs, which need a display.
export const gtkTests = join(buildDir, 'src/gtk_tests');
// What the program's window titles end with.
export const titleEnd = ' — Brindlet';

// Ends a child by its process id when it still runs. A child that ended the
// moment before is no fault: the kill of a process already gone is ignored,
// where process.kill throws ESRCH.
export function endChild(child: ChildProcess, signal: NodeJS.Signals = 'SIGKILL'): void {
  if (child.pid && child.exitCode === null && child.signalCode === null) child.kill(signal);
}

export function sleep(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

export interface XServer {
  display: string;
  stop(): void;
}

export async function startXServer(): Promise<XServer> {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  const display = await new Promise<string>((resolveDisplay, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Xvfb did not start within 20 s')), 20000);
    child.stdio[3]!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolveDisplay(`:${text.trim()}`);
      }
    });
    child.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  return {
    display,
    stop() {
      endChild(child, 'SIGTERM');
    },
  };
}

// The X server of a test file: started before its tests once `program` is
// found built, and ended after them with every program still running. The
// answer reads the server once the tests run.
export function useXServer(program: string): () => XServer {
  let server: XServer | undefined;
  before(async () => {
    assert.ok(existsSync(program), `${program} is not built`);
    server = await startXServer();
  });
  after(() => {
    stopAll();
    server?.stop();
  });
  return () => {
    if (!server) throw new Error('the X server is not started');
    return server;
  };
}

export interface Run {
  child: ChildProcess;
  stderr: () => string;
  // The exit code; the process is killed (by its id) when it outlives `ms`.
  exited: (ms: number) => Promise<number | null>;
  // Settles with the exit code when the program ends, however long it runs.
  ended: Promise<number | null>;
  alive: () => boolean;
  // How it ended: its exit code or the signal that ended it.
  ending: () => string;
  // Ends the program by its id when it still runs.
  stop: () => void;
  // Ends the program and the processes it started (its web view's) by
  // their ids, and settles once all of them are gone: a folder they write
  // into can be removed then.
  stopAndWait: () => Promise<void>;
}

// A process as /proc tells it: its parent, its state and when it started
// (which tells it from a later process given the same id); null once gone.
function processFacts(pid: number): { parent: number; state: string; start: string } | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { state: fields[0], parent: Number(fields[1]), start: fields[19] };
  } catch {
    return null;
  }
}

// Every process below `pid`, with its start time.
function descendantsOf(pid: number): Array<{ pid: number; start: string }> {
  const parents = new Map<number, number[]>();
  const starts = new Map<number, string>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const facts = processFacts(Number(entry));
    if (!facts) continue;
    starts.set(Number(entry), facts.start);
    parents.set(facts.parent, [...(parents.get(facts.parent) ?? []), Number(entry)]);
  }
  const found: Array<{ pid: number; start: string }> = [];
  const queue = [pid];
  while (queue.length > 0) {
    for (const child of parents.get(queue.shift()!) ?? []) {
      found.push({ pid: child, start: starts.get(child)! });
      queue.push(child);
    }
  }
  return found;
}

// The same process still runs (not ended, not only waiting to be reaped).
function stillRuns(p: { pid: number; start: string }): boolean {
  const facts = processFacts(p.pid);
  return facts !== null && facts.start === p.start && facts.state !== 'Z';
}

const started = new Set<Run>();

// Ends every program this harness started that still runs.
export function stopAll(): void {
  for (const run of started) run.stop();
  started.clear();
}

// Ends every program this harness started and settles once they and their
// web views' processes are gone: a folder they write into can be removed
// then (ended with their program, the page processes still write their
// last data for a while on a busy machine).
export async function stopAllAndWait(): Promise<void> {
  const runs = [...started];
  started.clear();
  await Promise.all(runs.map((run) => run.stopAndWait()));
}

// `before`: a command that runs the program in its place (with the same
// process id), such as setpriv.
export function startProgram(program: string, env: Record<string, string | undefined>, before: string[] = []): Run {
  const childEnv: Record<string, string> = {};
  for (const [k, v] of Object.entries({ ...process.env, ...env })) if (v !== undefined) childEnv[k] = v;
  const [command, ...args] = [...before, program];
  const child = spawn(command, args, { env: childEnv, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr!.on('data', (c: Buffer) => (stderr += c.toString()));
  const done = new Promise<number | null>((r) => child.on('exit', (code) => r(code)));
  const alive = () => child.exitCode === null && child.signalCode === null;
  const run: Run = {
    child,
    stderr: () => stderr,
    alive,
    ending: () => `the program ended with ${child.signalCode ?? `exit code ${child.exitCode}`}`,
    ended: done,
    stop() {
      endChild(child);
    },
    async stopAndWait() {
      const family = child.pid && alive() ? descendantsOf(child.pid) : [];
      endChild(child);
      await done;
      // Ended with their program, they would still write their last data.
      for (const p of family) {
        try {
          if (stillRuns(p)) process.kill(p.pid, 'SIGKILL');
        } catch {
          // It ended a moment before.
        }
      }
      await waitFor("the program's processes to end", 60000, () => (family.some(stillRuns) ? undefined : true));
    },
    async exited(ms: number) {
      let timer: NodeJS.Timeout | undefined;
      const timeout = new Promise<'timeout'>((r) => (timer = setTimeout(() => r('timeout'), ms)));
      const result = await Promise.race([done, timeout]);
      clearTimeout(timer);
      if (result === 'timeout') {
        endChild(child);
        await done;
        throw new Error(`the program did not end within ${ms} ms; stderr:\n${stderr}`);
      }
      return result;
    },
  };
  started.add(run);
  return run;
}

// Polls until `check` answers a value, or fails after `ms`.
export async function waitFor<T>(what: string, ms: number, check: () => T | undefined): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = check();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// Runs a check of the sound itself, as the test's own audio server records
// it, a second time when its first try fails. The page waits on the song's
// playhead, but the recording can still lose a stretch of sound when a
// loaded machine starves the audio server or its recorder, which is none of
// the program's doing. The first failure is printed, never hidden; a second
// one fails. Only the pitch test uses it: every other test waits for what
// the program shows.
export async function withSecondTry(t: TestContext, attempt: () => Promise<void>): Promise<void> {
  try {
    await attempt();
  } catch (first) {
    t.diagnostic(`first try failed, trying once more: ${first instanceof Error ? first.message : String(first)}`);
    stopAll();
    await attempt();
  }
}

export function x(display: string, command: string, args: string[]): { status: number | null; stdout: string } {
  const r = spawnSync(command, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8', timeout: 10000 });
  return { status: r.status, stdout: r.stdout ?? '' };
}

// Removed again and again while it is not empty: the web view's processes
// outlive the program that ended by a moment, and may still write its web
// data into the folder as they go.
const removeFolder = (path: string) => rmSync(path, { recursive: true, force: true, maxRetries: 20 });

export function tempFolder(): { path: string; remove: () => void } {
  const path = mkdtempSync(join(tmpdir(), 'brindlet-e2e-'));
  return { path, remove: () => removeFolder(path) };
}

// A data folder of the test process's own for programs that are given none,
// so that the recovery copies of the programs a test ends never reach the
// user's own; removed when the process exits.
let scratchData: string | undefined;
function scratchDataFolder(): string {
  if (!scratchData) {
    const made = mkdtempSync(join(tmpdir(), 'brindlet-e2e-data-'));
    process.on('exit', () => removeFolder(made));
    scratchData = made;
  }
  return scratchData;
}

// The test's environment for the program: its own display and folders, and
// none of the desktop session's services.
export function programEnv(display: string, extra: Record<string, string>): Record<string, string | undefined> {
  return {
    DISPLAY: display,
    WAYLAND_DISPLAY: undefined,
    DBUS_SESSION_BUS_ADDRESS: undefined,
    NO_AT_BRIDGE: '1',
    XDG_DATA_HOME: scratchDataFolder(),
    ...extra,
  };
}

export interface Window {
  id: string;
  name: string;
}

// The keyboard and the dialogs of one program's windows on one X server, as
// a user drives them. Every call is asynchronous, so that runs on other
// servers go on meanwhile, and bounded by a timeout after which xdotool is
// ended by its process id.
export class Desk {
  constructor(
    readonly server: XServer,
    readonly run: Run,
  ) {}

  get pid(): number {
    return this.run.child.pid!;
  }

  // `windowfocus --sync` waits for the window manager and the program; on a
  // machine loaded many times over its cores that takes seconds.
  xdo(args: string[], timeoutMs = 30000): Promise<string> {
    return new Promise((resolve, reject) => {
      execFile(
        'xdotool',
        args,
        { env: { ...process.env, DISPLAY: this.server.display }, timeout: timeoutMs, killSignal: 'SIGKILL' },
        (error, stdout) => (error ? reject(new Error(`xdotool ${args.join(' ')}: ${error.message}`)) : resolve(stdout.trim())),
      );
    });
  }

  async windows(): Promise<Window[]> {
    let ids: string[];
    try {
      ids = (await this.xdo(['search', '--onlyvisible', '--pid', String(this.pid)])).split('\n').filter(Boolean);
    } catch {
      ids = [];
    }
    return Promise.all(ids.map(async (id) => ({ id, name: await this.title(id) })));
  }

  // A window's title; '' for one that has gone.
  title(id: string): Promise<string> {
    return this.xdo(['getwindowname', id]).catch(() => '');
  }

  // Every title the window shows from now on, as the X server reports each
  // change, until the window is gone (bounded by `ms`). `stop` ends the
  // follower by its id and settles once every title it printed is read.
  followTitles(id: string, ms = 600000): { titles: string[]; stop: () => Promise<void> } {
    const titles: string[] = [];
    const child = spawn(xhelper, ['titles', id], {
      env: { ...process.env, DISPLAY: this.server.display },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let text = '';
    child.stdout!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      const lines = text.split('\n');
      text = lines.pop()!;
      titles.push(...lines);
    });
    const closed = new Promise<void>((resolve) => child.on('close', () => resolve()));
    const end = () => endChild(child);
    const limit = setTimeout(end, ms);
    return {
      titles,
      stop: async () => {
        clearTimeout(limit);
        end();
        await closed;
      },
    };
  }

  visible(id: string): boolean {
    return x(this.server.display, xhelper, ['visible', id]).stdout.trim() === '1';
  }

  // Asks the program's window to close, as its title bar's close button does.
  requestClose(): void {
    assert.equal(x(this.server.display, xhelper, ['close', String(this.pid)]).status, 0, 'the close request was sent');
  }

  alive(): void {
    if (!this.run.alive()) throw new Error(`${this.run.ending()}; stderr:\n${this.run.stderr()}`);
  }

  // The first window for which `pick` answers true.
  async window(what: string, ms: number, pick: (w: Window) => boolean): Promise<Window> {
    const end = Date.now() + ms;
    for (;;) {
      this.alive();
      const shown = await this.windows();
      const found = shown.find(pick);
      if (found) return found;
      if (Date.now() > end) {
        const names = shown.map((w) => JSON.stringify(w.name)).join(', ') || 'none';
        throw new Error(`timed out waiting for ${what}; the windows were: ${names}; stderr:\n${this.run.stderr()}`);
      }
      await sleep(100);
    }
  }

  // The main window once its title is `title`.
  titled(title: string, ms = 90000): Promise<Window> {
    return this.window(`a window titled ${JSON.stringify(title)}`, ms, (w) => w.name === title);
  }

  // The main window once the page has set its title.
  main(): Promise<Window> {
    return this.window('the main window', 90000, (w) => w.name.endsWith(titleEnd));
  }

  async keys(id: string, ...names: string[]): Promise<void> {
    await this.xdo(['windowfocus', '--sync', id, ...names.flatMap((name) => ['key', '--clearmodifiers', name])]);
  }

  // The X server's time now, in the stamps of its events.
  serverTime(): number {
    return Number(x(this.server.display, xhelper, ['time']).stdout.trim());
  }

  // The stamp of the last key or button press the window's toolkit took;
  // 'gone' once the window is.
  userTime(id: string): number | 'gone' {
    const answer = x(this.server.display, xhelper, ['usertime', id]).stdout.trim();
    return answer === 'gone' || answer === '' ? 'gone' : Number(answer);
  }

  // Waits until the window's toolkit has taken a key pressed at or after
  // `since` (server time), or the window has gone: the sign that the keys
  // sent before it reached the dialog, however busy the machine.
  private async taken(id: string, since: number, what: string): Promise<void> {
    await waitFor(`${what} to reach the window`, 120000, () => {
      this.alive();
      const time = this.userTime(id);
      return time === 'gone' || time >= since || !this.visible(id) ? true : undefined;
    });
  }

  // Keys as `keys` sends them, then waits until the window has taken the last.
  async press(id: string, ...names: string[]): Promise<void> {
    if (names.length > 1) await this.keys(id, ...names.slice(0, -1));
    const since = this.serverTime();
    await this.keys(id, names[names.length - 1]);
    await this.taken(id, since, `the key ${names[names.length - 1]}`);
  }

  // Answers a dialog with a key once it is mapped and has the focus, and
  // waits for it to close. A key the dialog took without closing (one it
  // had no use for yet) is pressed again.
  async answer(id: string, key: string): Promise<void> {
    for (let attempt = 0; attempt < 3 && this.visible(id); attempt++) {
      // The window may go away between the look and the key.
      await this.press(id, key).catch((e: unknown) => {
        if (this.visible(id)) throw e;
      });
      await waitFor(`the dialog to close on ${key}`, 30000, () => (this.visible(id) ? undefined : true)).catch(() => undefined);
    }
    await this.closes(id);
  }

  async closes(id: string): Promise<void> {
    await waitFor('the dialog to close', 60000, () => (this.visible(id) ? undefined : true));
  }

  // Types into the focused box; `type` takes every argument after it as
  // text, so it ends its xdotool run.
  async type(id: string, text: string): Promise<void> {
    await this.xdo(['windowfocus', '--sync', id, 'type', '--delay', '10', text]);
  }

  // As `type`, then waits until the window has taken the last character.
  async typeIn(id: string, text: string): Promise<void> {
    if (text.length > 1) await this.type(id, text.slice(0, -1));
    const since = this.serverTime();
    await this.type(id, text.slice(-1));
    await this.taken(id, since, 'the text');
  }

  // Types a full path into the file dialog that opens next and accepts it;
  // answers the dialog's title. Each key waits until the dialog has taken the
  // ones before it. The name box may be showing completions, which take a
  // Return; the dialog may also take a while to check the name and close:
  // Return is pressed again only when it is still open after a generous
  // while, and the whole answer given again after three. (A dialog that
  // took a later key may still be on its way out: keys sent then would
  // reach the main window as it closes.) Keys that come while the dialog
  // still builds its name box can lose characters of the path; the dialog
  // then says it can't find the file in a window of its own, which holds
  // every key until it is answered: it is answered, and the path typed again.
  async answerFileDialog(main: string, path: string): Promise<string> {
    const dialog = await this.window('a file dialog', 120000, (w) => w.id !== main);
    const open = () => this.visible(dialog.id);
    // The dialog may close between a look and a key (it may still have been
    // checking the name an earlier Return gave it).
    const whileOpen = (keys: Promise<void>) =>
      keys.catch((e: unknown) => {
        if (open()) throw e;
      });
    const complaint = async () => (await this.windows()).find((w) => w.id !== main && w.id !== dialog.id);
    for (let attempt = 0; attempt < 4 && open(); attempt++) {
      await whileOpen(this.press(dialog.id, 'ctrl+a'));
      if (open()) await whileOpen(this.typeIn(dialog.id, path));
      for (let press = 0; press < 3 && open(); press++) {
        await whileOpen(this.press(dialog.id, 'Return'));
        let error: Window | undefined;
        const end = Date.now() + 20000;
        while (open() && Date.now() < end && !(error = await complaint())) await sleep(100);
        if (error) {
          await this.answer(error.id, 'Return');
          break;
        }
      }
    }
    await this.closes(dialog.id);
    return dialog.name;
  }
}

// The program with its own page on `server`, at home in `home` (its settings
// in home/config, its data folder in home/data), with no self-test script or
// results file unless `env` gives them.
export function startAtHome(
  server: XServer,
  home: string,
  env: Record<string, string | undefined> = {},
  before: string[] = [],
): Run {
  return startProgram(
    program,
    {
      ...programEnv(server.display, { HOME: home, XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data') }),
      BRINDLET_SELFTEST: undefined,
      BRINDLET_RESULTS: undefined,
      ...env,
    },
    before,
  );
}

// The program's data folder under `home` as startAtHome gives it.
export function dataFolderOf(home: string): string {
  return join(home, 'data', 'org.brindlet.editor');
}

// The program's web page process, found among its children by name.
export function webProcessOf(pid: number): number | undefined {
  return webProcessesOf(pid)[0];
}

// Every page process of the program, in the order of their ids (the
// toolkit may start another one for a page and let the first go).
export function webProcessesOf(pid: number): number[] {
  const found: number[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    if (processFacts(Number(entry))?.parent !== pid) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('WebKitWebProces')) found.push(Number(entry));
    } catch {
      // The process ended while we looked.
    }
  }
  return found.sort((a, b) => a - b);
}

// A field of /proc/<pid>/status in MiB (VmRSS now, VmHWM the largest so
// far); 0 once the process has gone.
export function memoryMiB(pid: number, field: 'VmRSS' | 'VmHWM'): number {
  try {
    const match = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? Math.round(Number(match[1]) / 1024) : 0;
  } catch {
    return 0;
  }
}

// Samples the resident memory of a program and of its page process every
// 50 ms while it runs: the peaks, and the page's samples over time.
export class MemorySampler {
  hostPeakMiB = 0;
  webPeakMiB = 0;
  // [epoch ms, MiB] of the page processes together.
  readonly webSamples: [number, number][] = [];
  private web: number[] = [];
  private lookedAt = 0;
  private readonly timer: NodeJS.Timeout;

  constructor(readonly pid: number) {
    this.timer = setInterval(() => this.sample(), 50);
  }

  private sample(): void {
    this.hostPeakMiB = Math.max(this.hostPeakMiB, memoryMiB(this.pid, 'VmHWM'));
    // Looked for again every second: the one found first may not be the
    // one that shows the page for long.
    if (this.web.length === 0 || Date.now() - this.lookedAt > 1000) {
      this.web = webProcessesOf(this.pid);
      this.lookedAt = Date.now();
    }
    const web = this.web;
    if (web.length === 0) return;
    for (const p of web) this.webPeakMiB = Math.max(this.webPeakMiB, memoryMiB(p, 'VmHWM'));
    const now = web.reduce((sum, p) => sum + memoryMiB(p, 'VmRSS'), 0);
    if (now > 0) this.webSamples.push([Date.now(), now]);
  }

  // The page process's resident memory at the last sample before `epochMs`.
  webAt(epochMs: number): number | undefined {
    return this.webSamples.filter(([t]) => t <= epochMs).at(-1)?.[1];
  }

  stop(): void {
    clearInterval(this.timer);
  }
}
