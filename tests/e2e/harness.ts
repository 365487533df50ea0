// Runs the real program under an X server of its own. Every process started
// here is bounded by a timeout and ended by its process id.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const buildDir = resolve(process.env.BRINDLET_NATIVE_DIR ?? 'build/native');
export const e2eProgram = join(buildDir, 'src/brindlet-e2e');
export const xhelper = join(buildDir, 'src/xhelper');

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
      if (child.pid && child.exitCode === null) process.kill(child.pid, 'SIGTERM');
    },
  };
}

export interface Run {
  child: ChildProcess;
  stderr: () => string;
  // The exit code; the process is killed (by its id) when it outlives `ms`.
  exited: (ms: number) => Promise<number | null>;
  alive: () => boolean;
  // Ends the program by its id when it still runs.
  stop: () => void;
}

const started = new Set<Run>();

// Ends every program this harness started that still runs.
export function stopAll(): void {
  for (const run of started) run.stop();
  started.clear();
}

export function startProgram(program: string, env: Record<string, string | undefined>): Run {
  const childEnv: Record<string, string> = {};
  for (const [k, v] of Object.entries({ ...process.env, ...env })) if (v !== undefined) childEnv[k] = v;
  const child = spawn(program, [], { env: childEnv, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr!.on('data', (c: Buffer) => (stderr += c.toString()));
  const done = new Promise<number | null>((r) => child.on('exit', (code) => r(code)));
  const alive = () => child.exitCode === null && child.signalCode === null;
  const run: Run = {
    child,
    stderr: () => stderr,
    alive,
    stop() {
      if (child.pid && alive()) process.kill(child.pid, 'SIGKILL');
    },
    async exited(ms: number) {
      let timer: NodeJS.Timeout | undefined;
      const timeout = new Promise<'timeout'>((r) => (timer = setTimeout(() => r('timeout'), ms)));
      const result = await Promise.race([done, timeout]);
      clearTimeout(timer);
      if (result === 'timeout') {
        if (child.pid) process.kill(child.pid, 'SIGKILL');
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

export function x(display: string, command: string, args: string[]): { status: number | null; stdout: string } {
  const r = spawnSync(command, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8', timeout: 10000 });
  return { status: r.status, stdout: r.stdout ?? '' };
}

export function tempFolder(): { path: string; remove: () => void } {
  const path = mkdtempSync(join(tmpdir(), 'brindlet-e2e-'));
  return { path, remove: () => rmSync(path, { recursive: true, force: true }) };
}

// The test's environment for the program: its own display and folders, and
// none of the desktop session's services.
export function programEnv(display: string, extra: Record<string, string>): Record<string, string | undefined> {
  return {
    DISPLAY: display,
    WAYLAND_DISPLAY: undefined,
    DBUS_SESSION_BUS_ADDRESS: undefined,
    NO_AT_BRIDGE: '1',
    ...extra,
  };
}
