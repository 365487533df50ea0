// What the shell's page tests start a shell with: the real core, a host that
// records every call and answers from a table, and components that record
// what the shell asks of them. Each shell gets a window of its own (an event
// target with the page's document), so the listeners of one case never see
// the keys of another.
import { wrapCore, type Core, type CoreModule } from '../../../../web/core/core.ts';
import type { AudioState, ScoreViewModel } from '../../../../web/core/types.ts';
import { startShell, type AppShell, type ShellStart } from '../../../../web/shell/app-shell.ts';
import type {
  AudioStripPart,
  HelpViewOptions,
  OverlayPart,
  PaletteOptions,
  ScoreViewPart,
  ShellComponents,
  SongFlowsPart,
  SongPlayerPart,
} from '../../../../web/shell/parts.ts';
import type { ShellHost } from '../../../../web/shell/shell-host.ts';
import type { CaretRect } from '../../../../web/shell/status-strip.ts';
import shellCss from '../../../../web/shell/shell.css' with { type: 'text' };

let corePromise: Promise<Core> | undefined;
export function loadCore(): Promise<Core> {
  corePromise ??= (async () => {
    const url = new URL('/core/brindlet-core.mjs', location.href).href;
    const factory = ((await import(/* @vite-ignore */ url)) as { default: () => Promise<CoreModule> }).default;
    return wrapCore(await factory());
  })();
  return corePromise;
}

export interface HostCall {
  name: string;
  args: Record<string, unknown>;
}

// A host answer: a value, a function of the arguments, or a thrown text.
export type Answer = unknown | ((args: Record<string, unknown>) => unknown);

export class FakeHost implements ShellHost {
  calls: HostCall[] = [];
  answers: Record<string, Answer> = {
    read_settings: null,
    selftest_keys: null,
    set_title: null,
    set_dirty: null,
    caps_lock_state: false,
    write_text: null,
    write_bytes: null,
    write_settings: null,
    print_page: null,
    force_quit: null,
  };
  listeners = new Map<string, ((payload: unknown) => void)[]>();
  constructor(private log: string[]) {}

  async invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
    this.calls.push({ name, args });
    this.log.push(`host ${name}`);
    if (!Object.hasOwn(this.answers, name)) throw `command ${name} not answered by the test`;
    const answer = this.answers[name];
    return (await (typeof answer === 'function' ? (answer as (a: Record<string, unknown>) => unknown)(args) : answer)) as T;
  }

  listen(event: string, listener: (payload: unknown) => void): () => void {
    const list = this.listeners.get(event) ?? [];
    list.push(listener);
    this.listeners.set(event, list);
    return () => undefined;
  }

  emit(event: string): void {
    for (const listener of this.listeners.get(event) ?? []) listener(null);
  }

  named(name: string): HostCall[] {
    return this.calls.filter((c) => c.name === name);
  }

  // The titles and flags sent, in order.
  titles(): unknown[] {
    return this.named('set_title').map((c) => c.args.title);
  }
  flags(): unknown[] {
    return this.named('set_dirty').map((c) => c.args.dirty);
  }
}

// A promise settled from outside, for host answers that wait.
export function deferred<T>(): { promise: Promise<T>; resolve(value: T): void; reject(reason: unknown): void } {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export class FakeScoreView implements ScoreViewPart {
  shows: { model: ScoreViewModel; cursor: number; selection: [number, number] | null; upper: boolean }[] = [];
  endPrints = 0;
  stops = 0;
  printing = false;
  playing = false;
  caret: CaretRect | null = { x: 40, y: 60, h: 80 };
  bars: { first: number; count: number; total: number } | null = null;
  exportAnswer: () => Uint8Array = () => new Uint8Array([80, 75, 3, 4]);
  exportTitles: string[] = [];
  private moved: (caret: CaretRect | null) => void = () => undefined;
  constructor(private log: string[]) {}
  show(source: ScoreViewModel | (() => ScoreViewModel), cursor: number, selection: [number, number] | null, upper: boolean): void {
    const model = typeof source === 'function' ? source() : source;
    this.shows.push({ model, cursor, selection, upper });
    this.log.push('view show');
    this.moved(this.caret);
  }
  settled(): Promise<void> {
    return Promise.resolve();
  }
  exportGp(_model: ScoreViewModel, title: string): Uint8Array {
    this.exportTitles.push(title);
    return this.exportAnswer();
  }
  onCursorMoved(callback: (caret: CaretRect | null) => void): void {
    this.moved = callback;
  }
  async togglePlay(): Promise<boolean> {
    this.playing = !this.playing;
    return this.playing;
  }
  stop(): void {
    this.stops += 1;
    this.log.push('view stop');
  }
  async beginPrint(): Promise<void> {
    this.printing = true;
    this.log.push('view beginPrint');
  }
  endPrint(): void {
    this.endPrints += 1;
    this.printing = false;
  }
  shownBars(): { first: number; count: number; total: number } | null {
    return this.bars;
  }
  diagnostics(): unknown {
    return {};
  }
}

export class FakeSongPlayer implements SongPlayerPart {
  events: string[] = [];
  async load(): Promise<number> {
    return 10;
  }
  unload(): void {}
  play(from: number): void {
    this.events.push(`play ${from}`);
  }
  pause(): void {
    this.events.push('pause');
  }
  seek(to: number): void {
    this.events.push(`seek ${to}`);
  }
  position(): number {
    return 0;
  }
  playing(): boolean {
    return false;
  }
  sounding(): boolean {
    return false;
  }
  sync(_state: AudioState | null): void {}
  rebuild(): void {}
  onEnded(): void {}
  onTick(): void {}
  // The song begins to move when the test calls `started`.
  started: () => void = () => {};
  onStarted(callback: () => void): void {
    this.started = callback;
  }
}

// An overlay that, like the help view, closes itself on Escape from a key
// listener of its own installed on the window when it is made, without
// keeping the key from the listeners after it.
export class FakeOverlay implements OverlayPart {
  opened = false;
  constructor(target: EventTarget, private onClose: () => void) {
    target.addEventListener(
      'keydown',
      (event) => {
        if (this.opened && (event as KeyboardEvent).code === 'Escape') {
          this.opened = false;
          this.onClose();
        }
      },
      true,
    );
  }
  open(): void {
    this.opened = true;
  }
  isOpen(): boolean {
    return this.opened;
  }
}

export interface TestShell {
  shell: AppShell;
  host: FakeHost;
  view: FakeScoreView;
  player: FakeSongPlayer;
  palette: FakeOverlay;
  help: FakeOverlay;
  songs: { found: unknown[]; restoreCalls: number };
  target: EventTarget;
  log: string[];
  // Sends a key-down (and answers whether its default was prevented).
  key(code: string, flags?: Partial<Record<'shift' | 'ctrl' | 'alt' | 'meta', boolean>>): boolean;
  keyUp(code: string, flags?: Partial<Record<'shift' | 'ctrl' | 'alt' | 'meta', boolean>>): boolean;
  notices(): string[];
  chips(): string[];
}

// Builds the page skeleton afresh, with the page's own stylesheet.
export function freshPage(): void {
  if (!document.getElementById('shell-style')) {
    const style = document.createElement('style');
    style.id = 'shell-style';
    style.textContent = shellCss;
    document.head.append(style);
  }
  document.body.replaceChildren();
  document.body.className = '';
  for (const [tag, id] of [
    ['main', 'score'],
    ['div', 'status'],
    ['div', 'notices'],
    ['footer', 'audiobar'],
  ]) {
    const made = document.createElement(tag);
    made.id = id;
    if (id === 'status' || id === 'audiobar') made.hidden = true;
    document.body.append(made);
  }
}

// Lets the shell's flows run up to their next wait on a host answer.
export async function flush(): Promise<void> {
  for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
}

export async function startTestShell(
  setup: (host: FakeHost) => void = () => undefined,
  start: Pick<ShellStart, 'settingsAnswer'> = {},
): Promise<TestShell> {
  const core = await loadCore();
  freshPage();
  const log: string[] = [];
  const host = new FakeHost(log);
  setup(host);
  const view = new FakeScoreView(log);
  const player = new FakeSongPlayer();
  const target = new EventTarget();
  const fakeWindow = Object.assign(target, { document, navigator: { platform: 'Linux x86_64' } }) as unknown as Window;
  const songs = { found: [] as unknown[], restoreCalls: 0 };
  let palette!: FakeOverlay;
  let help!: FakeOverlay;
  const strip: AudioStripPart = { show: () => undefined, onSeek: () => undefined };
  const components: ShellComponents = {
    createSongPlayer: () => player,
    createScoreView: async () => view,
    createAudioStrip: () => strip,
    createPalette: (options: PaletteOptions) => (palette = new FakeOverlay(target, options.onClose)),
    createHelpView: (options: HelpViewOptions) => (help = new FakeOverlay(target, options.onClose)),
    createSongFlows: (): SongFlowsPart => ({
      pickSong: async () => undefined,
      findSavedSong: async (saved, path) => {
        songs.found.push({ saved, path });
      },
      loadSong: async () => undefined,
      reconnectAudio: async () => undefined,
      restoreAfterReconnect: async () => {
        songs.restoreCalls += 1;
        log.push('restore');
        return false;
      },
      start: () => undefined,
    }),
  };
  const shell = await startShell({ core, host, window: fakeWindow, components, ...start });
  await flush();
  const send = (type: string, code: string, flags: Partial<Record<'shift' | 'ctrl' | 'alt' | 'meta', boolean>> = {}) => {
    const event = new KeyboardEvent(type, {
      code,
      shiftKey: flags.shift ?? false,
      ctrlKey: flags.ctrl ?? false,
      altKey: flags.alt ?? false,
      metaKey: flags.meta ?? false,
      cancelable: true,
    });
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  return {
    shell,
    host,
    view,
    player,
    palette,
    help,
    songs,
    target,
    log,
    key: (code, flags) => send('keydown', code, flags),
    keyUp: (code, flags) => send('keyup', code, flags),
    notices: () => [...document.querySelectorAll('#notices .notice')].map((n) => n.textContent ?? ''),
    chips: () => [...document.querySelectorAll('#status .chip')].map((c) => `${c.className}:${c.textContent}`),
  };
}
