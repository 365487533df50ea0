// The self-test: an outside harness starts the program with a key script in
// BRINDLET_SELFTEST, the page replays it through the paths real keys and
// palette commands take, times the last token, and hands a JSON report of the
// editor's, the score view's and the page's state to the host, which writes
// it to BRINDLET_RESULTS; then the program quits.
import type { AudioState, CommandArgs, Platform, StatusRecord } from '../core/types.ts';
import type { ShellContext, SongFlowsPart } from './parts.ts';
import { failureText, type ShellHost } from './shell-host.ts';

// One parsed key chord: a physical key code and the modifiers named with it;
// a modifier member is present (and true) only when named.
export interface KeyChord {
  code: string;
  shift?: true;
  ctrl?: true;
  alt?: true;
  meta?: true;
}

export interface KeyScriptStep {
  token: string;
  ev: KeyChord;
}

// A parse answers its value or the error text that stops the run.
export type Parsed<T> = { ok: true; value: T } | { ok: false; error: string };

export const keyNameCodes: Readonly<Record<string, string>> = {
  Space: 'Space',
  Return: 'Enter',
  Tab: 'Tab',
  Esc: 'Escape',
  Backspace: 'Backspace',
  CapsLock: 'CapsLock',
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  Up: 'ArrowUp',
  Down: 'ArrowDown',
  '`': 'Backquote',
  '-': 'Minus',
  '=': 'Equal',
  '.': 'Period',
  "'": 'Quote',
  ';': 'Semicolon',
  '/': 'Slash',
  '\\': 'Backslash',
  '[': 'BracketLeft',
  ']': 'BracketRight',
};

type Modifier = 'shift' | 'ctrl' | 'alt' | 'meta';

function modifierOf(name: string, platform: Platform): Modifier | undefined {
  switch (name) {
    case 'Shift':
      return 'shift';
    case 'Ctrl':
      return 'ctrl';
    case 'Alt':
    case 'Opt':
      return 'alt';
    case 'Cmd':
      return 'meta';
    case 'Mod':
      return platform === 'mac' ? 'meta' : 'ctrl';
    default:
      return undefined;
  }
}

function keyCodeOf(name: string): string | undefined {
  if (Object.hasOwn(keyNameCodes, name)) return keyNameCodes[name];
  if (/^[0-9]$/.test(name)) return `Digit${name}`;
  if (/^[A-Za-z]$/.test(name)) return `Key${name.toUpperCase()}`;
  return undefined;
}

// The key is looked up first, then the modifiers from left to right; the
// first bad name decides the error.
export function parseKeyChord(text: string, platform: Platform): Parsed<KeyChord> {
  const names = text.split('+');
  const keyName = names[names.length - 1];
  const code = keyCodeOf(keyName);
  if (code === undefined) return { ok: false, error: `unknown key "${keyName}" in "${text}"` };
  const chord: KeyChord = { code };
  for (const name of names.slice(0, -1)) {
    const modifier = modifierOf(name, platform);
    if (modifier === undefined) return { ok: false, error: `unknown modifier "${name}" in "${text}"` };
    chord[modifier] = true;
  }
  return { ok: true, value: chord };
}

export function parseKeyScript(text: string, platform: Platform): Parsed<KeyScriptStep[]> {
  const steps: KeyScriptStep[] = [];
  for (const token of text.split(/\s+/)) {
    if (token === '') continue;
    const chord = parseKeyChord(token, platform);
    if (!chord.ok) return chord;
    steps.push({ token, ev: chord.value });
  }
  return { ok: true, value: steps };
}

// A token, by its beginning, in this order; anything else is a key chord.
export type ScriptToken =
  | { kind: 'wait'; ms: number }
  | { kind: 'section'; label: string }
  | { kind: 'cmd'; id: string }
  | { kind: 'audio'; path: string }
  | { kind: 'idle' }
  | { kind: 'song'; seconds: number; fromNow: boolean }
  | { kind: 'keys'; text: string };

// How long "@idle" and "@song:" wait at most; the run then goes on, and its
// report shows what the program was still doing.
export const scriptWaitBoundMs = 120000;

// A pause that is empty, not a number or negative pauses for no time.
export function pauseMs(rest: string): number {
  const ms = Number(rest);
  return Number.isFinite(ms) && ms > 0 ? ms : 0;
}

export function readToken(token: string): ScriptToken {
  const after = (prefix: string) => (token.startsWith(prefix) ? token.slice(prefix.length) : undefined);
  let rest: string | undefined;
  if ((rest = after('@wait:')) !== undefined) return { kind: 'wait', ms: pauseMs(rest) };
  if ((rest = after('@section:')) !== undefined) return { kind: 'section', label: rest.replaceAll('_', ' ') };
  if ((rest = after('@cmd:')) !== undefined) return { kind: 'cmd', id: rest };
  if ((rest = after('@audio:')) !== undefined) return { kind: 'audio', path: rest };
  if (token === '@idle') return { kind: 'idle' };
  if ((rest = after('@song:')) !== undefined) {
    const fromNow = rest.startsWith('+');
    return { kind: 'song', seconds: pauseMs(fromNow ? rest.slice(1) : rest), fromNow };
  }
  return { kind: 'keys', text: token };
}

// No tokens after a reconnect restore; otherwise the script trimmed and split
// at runs of white space, so a script of only white space is one empty token.
export function scriptTokens(script: string, restored: boolean): string[] {
  return restored ? [] : script.trim().split(/\s+/);
}

export interface CaretReport {
  hidden: boolean;
  left: string;
  top: string;
  height: string;
}

export interface AudioReport {
  state: AudioState | null;
  playing: boolean;
  playerPlaying: boolean;
  position: number;
  bar: string;
  barHidden: boolean;
}

// Members in the order the report is written.
export interface SelfTestReport {
  keys: string;
  view: unknown;
  lastKeyMs: number;
  entries: number;
  tex: string;
  cursor: number;
  status: StatusRecord;
  statusText: string;
  overlays: string[];
  gpBytes: number | string;
  audio: AudioReport;
  caret: CaretReport;
  styles: string[];
  page: string;
}

// What the run needs of the shell and the page; the program's own is
// `shellDriver`, the node tests give a fake.
export interface SelfTestDriver {
  platform: Platform;
  host: Pick<ShellHost, 'invoke'>;
  // One key-down through the window's key listeners, handled synchronously.
  keyDown(chord: KeyChord): void;
  // A palette command by id, followed by the refresh with its notices.
  runCommand(id: string, args: CommandArgs): void;
  // Rejects with the notice to show.
  loadSong(path: string): Promise<void>;
  refresh(notices: string[]): void;
  settled(): Promise<void>;
  // Until no effect still runs (a dialog, a file flow, a song load), no
  // overlay is open, a song that the engine plays has started to move and
  // the score view has settled; at most scriptWaitBoundMs.
  idle(): Promise<void>;
  // Until the song's playhead is at or past `seconds` (from where it is now
  // when `fromNow`), or no song plays; at most scriptWaitBoundMs.
  songAt(seconds: number, fromNow: boolean): Promise<void>;
  now(): number;
  sleep(ms: number): Promise<void>;
  report(keys: string, lastKeyMs: number): Promise<SelfTestReport>;
  // Where a stopped run says why: the web view's console.
  log(message: string): void;
}

// How a run ended: with `quit`, or stopped early with the reason.
export type SelfTestEnd =
  | { ended: 'quit' }
  | { ended: 'bad token'; error: string }
  | { ended: 'not saved'; error: string }
  | { ended: 'quit failed'; error: string };

// Replays one token; answers the parse error that stops the run, or null.
async function replay(driver: SelfTestDriver, token: string): Promise<string | null> {
  const read = readToken(token);
  switch (read.kind) {
    case 'wait':
      await driver.sleep(read.ms);
      return null;
    case 'section':
      driver.runCommand('section', { label: read.label });
      return null;
    case 'cmd':
      driver.runCommand(read.id, {});
      return null;
    case 'audio':
      try {
        await driver.loadSong(read.path);
      } catch (e) {
        driver.refresh([failureText(e)]);
      }
      return null;
    case 'idle':
      await driver.idle();
      return null;
    case 'song':
      await driver.songAt(read.seconds, read.fromNow);
      return null;
    case 'keys': {
      const steps = parseKeyScript(read.text, driver.platform);
      if (!steps.ok) return steps.error;
      for (const step of steps.value) driver.keyDown(step.ev);
      return null;
    }
  }
}

export async function runSelfTest(driver: SelfTestDriver, script: string, restored: boolean): Promise<SelfTestEnd> {
  const tokens = scriptTokens(script, restored);
  const stop = (error: string): SelfTestEnd => {
    driver.log(error);
    return { ended: 'bad token', error };
  };
  for (const token of tokens.slice(0, -1)) {
    const error = await replay(driver, token);
    if (error !== null) return stop(error);
  }
  await driver.settled();
  const start = driver.now();
  if (tokens.length > 0) {
    const error = await replay(driver, tokens[tokens.length - 1]);
    if (error !== null) return stop(error);
  }
  await driver.settled();
  const lastKeyMs = Math.round(driver.now() - start);
  await driver.sleep(500);
  const report = await driver.report(script, lastKeyMs);
  try {
    await driver.host.invoke('save_results', { json: JSON.stringify(report) });
  } catch (e) {
    return { ended: 'not saved', error: failureText(e) };
  }
  try {
    await driver.host.invoke('quit');
  } catch (e) {
    return { ended: 'quit failed', error: failureText(e) };
  }
  return { ended: 'quit' };
}

// What the report reads of the page itself.
export interface ReportPage {
  statusText(): string;
  overlays(): string[];
  audioBar(): { text: string; hidden: boolean };
  caret(): CaretReport;
  styles(): string[];
  scoreMarkup(): string;
}

export type ReportContext = Pick<ShellContext, 'core' | 'engine' | 'scoreView' | 'songPlayer' | 'buildViewModel'>;

export async function buildReport(
  context: ReportContext,
  page: ReportPage,
  keys: string,
  lastKeyMs: number,
): Promise<SelfTestReport> {
  const { core, engine, scoreView, songPlayer } = context;
  let gpBytes: number | string;
  try {
    gpBytes = (await scoreView.exportGp(context.buildViewModel(), 'selftest')).byteLength;
  } catch (e) {
    gpBytes = failureText(e);
  }
  const bar = page.audioBar();
  return {
    keys,
    view: scoreView.diagnostics(),
    lastKeyMs,
    entries: engine.entryCount,
    tex: core.writeAlphaTex(engine.doc),
    cursor: engine.cursor,
    status: engine.status(),
    statusText: page.statusText(),
    overlays: page.overlays(),
    gpBytes,
    audio: {
      state: engine.audio,
      playing: engine.audioPlaying,
      playerPlaying: songPlayer.playing(),
      position: songPlayer.position(),
      bar: bar.text.replace(/\s+/g, ' ').trim(),
      barHidden: bar.hidden,
    },
    caret: page.caret(),
    styles: page.styles(),
    page: page.scoreMarkup(),
  };
}

// The page as the program shows it: the status strip, the overlay backdrops
// (the palette's, then the help view's, in page order), the audio strip, the
// caret element, the style elements and the score element.
export function documentReportPage(document: Document): ReportPage {
  const view = document.defaultView!;
  const byId = (id: string) => document.getElementById(id);
  return {
    statusText: () => byId('status')?.textContent ?? '',
    overlays: () =>
      [...document.querySelectorAll<HTMLElement>('.palette-backdrop, .help-backdrop')].map(
        (backdrop) => `${backdrop.className}:${view.getComputedStyle(backdrop).display}`,
      ),
    audioBar: () => {
      // The text as laid out: the strip's parts are boxes of their own, so
      // the rendered text has white space between them.
      const bar = byId('audiobar');
      return { text: bar?.innerText ?? '', hidden: bar?.hidden ?? true };
    },
    caret: () => {
      const caret = document.querySelector<HTMLElement>('#score .caret');
      return {
        hidden: caret?.hidden ?? true,
        left: caret?.style.left ?? '',
        top: caret?.style.top ?? '',
        height: caret?.style.height ?? '',
      };
    },
    styles: () => [...document.querySelectorAll('style')].map((style) => style.textContent ?? ''),
    scoreMarkup: () => byId('score')?.innerHTML ?? '',
  };
}

// Polls `done` every few milliseconds on the page's timers; false after `ms`.
async function pageUntil(page: Window, done: () => boolean, ms: number): Promise<boolean> {
  const end = page.performance.now() + ms;
  while (!done()) {
    if (page.performance.now() > end) return false;
    await new Promise((wake) => page.setTimeout(wake, 20));
  }
  return true;
}

// The driver of the program's own page: keys are sent to the page window as
// key-down events, so they pass the same listeners as real keys (the help
// view's and the shell's key routing); they carry no Caps Lock state and are
// no auto-repeats, and no key-up follows.
export function shellDriver(context: ShellContext, songs: SongFlowsPart, page: Window): SelfTestDriver {
  const reportPage = documentReportPage(page.document);
  return {
    platform: context.platform,
    host: context.host,
    keyDown(chord) {
      page.dispatchEvent(
        new KeyboardEvent('keydown', {
          code: chord.code,
          shiftKey: chord.shift === true,
          ctrlKey: chord.ctrl === true,
          altKey: chord.alt === true,
          metaKey: chord.meta === true,
          cancelable: true,
        }),
      );
    },
    runCommand: (id, args) => context.refresh(context.engine.runCommand(id, args)),
    loadSong: (path) => songs.loadSong(path),
    refresh: (notices) => context.refresh(notices),
    settled: () => context.scoreView.settled(),
    async idle() {
      const { engine, songPlayer } = context;
      const quiet = () =>
        context.effectsRunning() === 0 &&
        !context.palette().isOpen() &&
        !context.helpView().isOpen() &&
        !(engine.audio !== null && engine.audioPlaying && !songPlayer.sounding());
      const end = page.performance.now() + scriptWaitBoundMs;
      // A render can start an effect's follow-up: quiet before and after it.
      while (await pageUntil(page, quiet, end - page.performance.now())) {
        await context.scoreView.settled();
        if (quiet()) return;
      }
    },
    async songAt(seconds, fromNow) {
      const { engine, songPlayer } = context;
      const playing = () => engine.audio !== null && engine.audioPlaying;
      const target = fromNow ? songPlayer.position() + seconds : seconds;
      await pageUntil(page, () => !playing() || songPlayer.position() >= target, scriptWaitBoundMs);
    },
    now: () => page.performance.now(),
    sleep: (ms) => new Promise((done) => page.setTimeout(done, ms)),
    report: (keys, lastKeyMs) => buildReport(context, reportPage, keys, lastKeyMs),
    log: (message) => console.error(message),
  };
}

// Start-up's last step, when the host answered a non-empty script.
export async function runShellSelfTest(
  context: ShellContext,
  songs: SongFlowsPart,
  script: string,
  restored: boolean,
): Promise<void> {
  await runSelfTest(shellDriver(context, songs, window), script, restored);
}
