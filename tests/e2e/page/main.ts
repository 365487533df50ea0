// The end-to-end test page, compiled into a test build of the program. The
// harness (tests/e2e/host.e2e.ts) passes its instructions as the self-test
// text: {"mode": ..., "dir": ...}. The page loads the core and alphaTab from
// the asset store, renders the score of a new document, waits for the player,
// calls the host commands and writes what it saw through save_results. The
// mode "suite" runs a suite of page tests instead (runner.ts).
import { wrapCore, type CoreModule } from '../../../web/core/core.ts';
import { hostErrorText, invoke, listen } from '../../../web/host/host.ts';
import { runSuite } from './runner.ts';

interface Instructions {
  mode: 'report' | 'guard' | 'clean' | 'crash' | 'dialogs' | 'bench' | 'suite';
  dir: string;
}

type Seen = Record<string, unknown>;

function withTimeout<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
    promise.then(
      (v) => {
        clearTimeout(timer);
        resolve(v);
      },
      (e) => {
        clearTimeout(timer);
        reject(e);
      },
    );
  });
}

// Runs one host call and records its answer or its error text.
async function answerOf(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  try {
    return { ok: await invoke(name, args) };
  } catch (e) {
    return { error: hostErrorText(e) };
  }
}

function runtimeImport<T>(path: string): Promise<T> {
  // A computed address keeps the bundler from pulling the module in.
  const url = new URL(path, location.href).href;
  return import(/* @vite-ignore */ url) as Promise<T>;
}

// The score text of a new document, written by the core; set by checkCore.
let newDocumentScoreText = '';

async function checkCore(seen: Seen): Promise<void> {
  const factory = (await runtimeImport<{ default: () => Promise<CoreModule> }>('/core/brindlet-core.mjs')).default;
  const core = wrapCore(await factory());
  const doc = core.newDocument();
  newDocumentScoreText = core.writeAlphaTex(doc);
  seen.core = {
    tracks: doc.tracks.length,
    name: doc.tracks[0]?.name,
    pitches: doc.tracks[0]?.tuning.strings.map((s) => s.pitch),
    bars: core.layoutBars(doc).bars.length,
  };
}

async function checkAlphaTab(seen: Seen): Promise<void> {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  const alphaTab: any = await runtimeImport('/alphatab/alphaTab.mjs');
  const element = document.getElementById('score')!;
  const api = new alphaTab.AlphaTabApi(element, {
    core: { fontDirectory: '/alphatab/font/', useWorkers: true, enableLazyLoading: false },
    display: { layoutMode: alphaTab.LayoutMode.Page },
    player: {
      playerMode: alphaTab.PlayerMode.EnabledSynthesizer,
      soundFont: '/alphatab/soundfont/sonivox.sf2',
    },
  });
  const errors: string[] = [];
  api.error.on((e: Error) => errors.push(String(e?.message ?? e)));
  const rendered = new Promise<void>((resolve) => api.renderFinished.on(() => resolve()));
  const ready = new Promise<void>((resolve) => api.playerReady.on(() => resolve()));
  api.tex(newDocumentScoreText);
  try {
    await withTimeout(rendered, 60000, 'rendering');
    seen.rendered = true;
  } catch (e) {
    seen.rendered = hostErrorText(e);
  }
  seen.svgCount = element.querySelectorAll('svg').length;
  seen.musicFontLoaded = [...document.fonts].some((f) => f.status === 'loaded' && /alphatab/i.test(f.family));
  seen.trackName = api.score?.tracks?.[0]?.name ?? null;
  seen.tuning = api.score?.tracks?.[0]?.staves?.[0]?.tuning ?? null;
  try {
    await withTimeout(ready, 60000, 'the player');
    seen.playerReady = true;
  } catch (e) {
    seen.playerReady = hostErrorText(e);
  }
  seen.alphaTabErrors = errors;
}

async function checkCommands(dir: string, seen: Seen): Promise<void> {
  const c: Seen = {};
  c.read_settings_before = await answerOf('read_settings');
  const settings = '{\n  "stringModifiers": {}\n}';
  c.write_settings = await answerOf('write_settings', { json: settings });
  c.read_settings_after = await answerOf('read_settings');

  const text = 'first line\r\nh\u00e9llo \u2014 \u25cf \ud83c\udfb8';
  c.write_text = await answerOf('write_text', { path: `${dir}/a.txt`, contents: text });
  const readBack = await answerOf('read_text', { path: `${dir}/a.txt`, ignored: 1 });
  c.read_text_same = JSON.stringify(readBack) === JSON.stringify({ ok: text });
  // A text crosses the bridge as it is: NUL bytes, quotes, backslashes and
  // the bridge's own marks included.
  const raw = '\u0000={"ok": 1}\\"\n\u0000\u00e9\u0000';
  await answerOf('write_text', { path: `${dir}/nul.txt`, contents: raw });
  c.read_text_raw_same = JSON.stringify(await answerOf('read_text', { path: `${dir}/nul.txt` })) === JSON.stringify({ ok: raw });
  await answerOf('write_text', { path: `${dir}/empty.txt`, contents: '' });
  c.read_text_empty = await answerOf('read_text', { path: `${dir}/empty.txt` });
  // A label of a document file may hold a lone surrogate.
  c.write_text_lone_surrogate = await answerOf('write_text', { path: `${dir}/lone.txt`, contents: 'a\ud800b\udc00' });
  c.read_text_lone_surrogate = await answerOf('read_text', { path: `${dir}/lone.txt` });
  c.read_text_missing = await answerOf('read_text', { path: `${dir}/missing.brindlet` });
  c.read_text_binary = await answerOf('read_text', { path: `${dir}/binary.gp` });
  c.read_text_folder = await answerOf('read_text', { path: dir });

  c.write_bytes = await answerOf('write_bytes', { path: `${dir}/b.gp`, contents: [80, 75, 3, 4, 0, 255] });
  c.write_bytes_256 = await answerOf('write_bytes', { path: `${dir}/c.gp`, contents: [1, 256] });
  try {
    const small = await invoke<ArrayBuffer>('read_bytes', { path: `${dir}/b.gp` });
    c.read_bytes_small = [...new Uint8Array(small)];
    const big = new Uint8Array(await invoke<ArrayBuffer>('read_bytes', { path: `${dir}/song.bin` }));
    let sum = 0;
    for (const b of big) sum = (sum + b) % 4294967296;
    c.read_bytes_big = { length: big.length, sum, isArrayBuffer: big.buffer instanceof ArrayBuffer };
  } catch (e) {
    c.read_bytes_error = hostErrorText(e);
  }
  c.read_bytes_missing = await answerOf('read_bytes', { path: `${dir}/missing.mp3` });

  c.set_title = await answerOf('set_title', { title: '\u25cf Untitled \u2014 Brindlet' });
  c.set_dirty_true = await answerOf('set_dirty', { dirty: true });
  c.set_dirty_text = await answerOf('set_dirty', { dirty: 'true' });
  c.set_dirty_false = await answerOf('set_dirty', { dirty: false });
  c.caps_lock_state = await answerOf('caps_lock_state');
  c.selftest_keys = await answerOf('selftest_keys');
  c.unknown = await answerOf('Quit');
  c.print_page = await answerOf('print_page');
  seen.commands = c;
}

function sleep(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

// What the page may not do: open windows, leave the app's origin (in a frame
// or itself) or get permissions. A navigation that went through would end the
// page before its report.
async function checkAccess(seen: Seen): Promise<void> {
  const a: Seen = {};
  a.windowOpen = window.open('brindlet://app/index.html', '_blank') === null ? 'refused' : 'opened';
  // A frame that loaded the data address would be of another origin, whose
  // location the page can't read.
  const frame = document.createElement('iframe');
  frame.src = 'data:text/html,<p>elsewhere</p>';
  document.body.appendChild(frame);
  await sleep(500);
  try {
    const w = frame.contentWindow;
    a.frame = w && w.location.href.startsWith('data:') ? 'left the origin' : 'stayed';
  } catch {
    a.frame = 'left the origin';
  }
  frame.remove();
  try {
    a.notifications = await withTimeout(Notification.requestPermission(), 5000, 'the permission answer');
  } catch (e) {
    a.notifications = hostErrorText(e);
  }
  location.assign('brindlet://elsewhere/index.html');
  await sleep(1000);
  a.location = location.href;
  seen.access = a;
}

// Runs inside a sandboxed frame, whose origin is "null": every way it might
// reach the host, each answered, refused or unavailable. Serialized into the
// frame's page, so it uses nothing from outside itself.
async function hostileFrame(dir: string): Promise<void> {
  type Handler = { postMessage(message: string): Promise<unknown> } | undefined;
  const handlerOf = (w: Window | null): Handler =>
    (w as unknown as { webkit?: { messageHandlers?: { brindlet?: Handler } } } | null)?.webkit?.messageHandlers
      ?.brindlet;
  const call = (name: string, args: Record<string, unknown>) => JSON.stringify({ name, args });
  const outcome = async (attempt: () => Promise<unknown> | undefined): Promise<string> => {
    try {
      const pending = attempt();
      if (pending === undefined) return 'unavailable';
      const value = await pending;
      return `answered ${value instanceof Response ? `${value.status} ${await value.text()}` : String(value)}`;
    } catch (e) {
      return `refused ${e instanceof Error ? e.name : typeof e}`;
    }
  };
  const post = (body: string) => fetch('brindlet://app/__host/call', { method: 'POST', body });
  const nested = document.createElement('iframe');
  nested.name = 'nested';
  document.body.appendChild(nested);
  const a: Record<string, string> = {};
  a.messageWriteText = await outcome(() =>
    handlerOf(window)?.postMessage(call('write_text', { path: `${dir}/frame-message.txt`, contents: 'x' })),
  );
  a.messageReadText = await outcome(() => handlerOf(window)?.postMessage(call('read_text', { path: `${dir}/a.txt` })));
  a.messageSetTitle = await outcome(() => handlerOf(window)?.postMessage(call('set_title', { title: 'framed' })));
  a.nestedFrameWriteText = await outcome(() =>
    handlerOf(nested.contentWindow)?.postMessage(call('write_text', { path: `${dir}/frame-nested.txt`, contents: 'x' })),
  );
  a.parentWriteText = await outcome(() =>
    handlerOf(parent)?.postMessage(call('write_text', { path: `${dir}/frame-parent.txt`, contents: 'x' })),
  );
  a.parentDocument = await outcome(() => Promise.resolve(parent.document.title));
  a.fetchWriteText = await outcome(() =>
    post(call('write_text', { path: `${dir}/frame-fetch.txt`, contents: 'x' })),
  );
  a.fetchWriteBytes = await outcome(() => post(call('write_bytes', { path: `${dir}/frame-fetch.gp`, contents: [1] })));
  a.fetchReadBytes = await outcome(() => post(call('read_bytes', { path: `${dir}/song.bin` })));
  // A form's text body can spell a host call, and its navigation is a POST
  // that no script sends.
  const form = document.createElement('form');
  form.method = 'post';
  form.enctype = 'text/plain';
  form.action = 'brindlet://app/__host/call';
  form.target = 'nested';
  const field = document.createElement('input');
  field.name = call('write_text', { path: `${dir}/frame-form.txt`, contents: 'x', pad: '' }).slice(0, -3);
  field.value = '"}}';
  form.appendChild(field);
  document.body.appendChild(form);
  form.submit();
  a.formWriteText = 'submitted';
  parent.postMessage({ frameReport: a }, '*');
}

// A frame of another origin inside the page tries the host on both channels;
// the harness checks that none of its files exist.
async function checkFrameCalls(dir: string, seen: Seen): Promise<void> {
  const frame = document.createElement('iframe');
  frame.setAttribute('sandbox', 'allow-scripts allow-forms');
  frame.srcdoc = `<!doctype html><body><script>(${hostileFrame.toString()})(${JSON.stringify(dir)});</script></body>`;
  const reported = new Promise<unknown>((resolve) => {
    const onMessage = (event: MessageEvent) => {
      if (event.source !== frame.contentWindow) return;
      window.removeEventListener('message', onMessage);
      resolve((event.data as { frameReport?: unknown }).frameReport);
    };
    window.addEventListener('message', onMessage);
  });
  document.body.appendChild(frame);
  seen.frameCalls = await withTimeout(reported, 20000, "the frame's report");
  // The form's navigation, which answers nothing the frame can see.
  await sleep(1000);
  frame.remove();
}

async function report(dir: string): Promise<void> {
  const seen: Seen = { userAgent: navigator.userAgent, secure: window.isSecureContext };
  for (const [what, check] of [
    ['core', () => checkCore(seen)],
    ['alphaTab', () => checkAlphaTab(seen)],
    ['commands', () => checkCommands(dir, seen)],
    ['frameCalls', () => checkFrameCalls(dir, seen)],
    ['access', () => checkAccess(seen)],
  ] as const) {
    try {
      await check();
    } catch (e) {
      seen[`${what}Failure`] = hostErrorText(e);
    }
  }
  const path = await invoke<string>('save_results', { json: JSON.stringify(seen) });
  await invoke('save_results', { json: JSON.stringify({ ...seen, savedTo: path }) });
  await invoke('quit');
}

// Counts "close-requested" events; the second one ends the run with force_quit.
// With unsaved work a key press reports the count so far: the harness's sign
// that the window's input after a close request has all been handled.
async function guard(dirty: boolean): Promise<void> {
  let count = 0;
  listen('close-requested', async () => {
    count += 1;
    await invoke('save_results', { json: JSON.stringify({ phase: 'event', count }) });
    if (count === 2) await invoke('force_quit');
  });
  if (dirty) window.addEventListener('keydown', () => void invoke('save_results', { json: JSON.stringify({ phase: 'key', count }) }));
  await invoke('set_dirty', { dirty: true });
  if (!dirty) await invoke('set_dirty', { dirty: false });
  await invoke('save_results', { json: JSON.stringify({ phase: 'armed', count }) });
}

// Marks the page as unsaved and tells the harness which page load this is; a
// close request then ends the program through force_quit.
async function crash(): Promise<void> {
  const load = performance.timeOrigin;
  listen('close-requested', async () => {
    await invoke('save_results', { json: JSON.stringify({ phase: 'event', load }) });
    await invoke('force_quit');
  });
  await invoke('set_dirty', { dirty: true });
  await invoke('save_results', { json: JSON.stringify({ phase: 'loaded', load }) });
}

// Opens the native dialogs and keeps calling the host while they wait; the
// harness answers each dialog as a user would.
async function dialogs(): Promise<void> {
  const save = (report: Seen) => invoke('save_results', { json: JSON.stringify(report) });
  const open = answerOf('pick_open');
  const title = await answerOf('set_title', { title: 'Title set while a dialog waits' });
  const caps = await answerOf('caps_lock_state');
  await save({ phase: 'open-pending', title, caps });
  const opened = await open;
  const confirm = answerOf('confirm_discard', { message: '"Untitled" has unsaved changes. Discard them?' });
  await save({ phase: 'confirm-pending', opened });
  const discarded = await confirm;
  await save({ phase: 'done', opened, discarded });
  await invoke('quit');
}

async function main(): Promise<void> {
  const firstCall = performance.now();
  const keys = await invoke<string | null>('selftest_keys');
  const instructions = JSON.parse(keys ?? '{}') as Instructions;
  switch (instructions.mode) {
    case 'bench':
      await invoke('save_results', { json: JSON.stringify({ firstCallMs: firstCall }) });
      await invoke('quit');
      return;
    case 'guard':
      return guard(true);
    case 'clean':
      return guard(false);
    case 'crash':
      return crash();
    case 'dialogs':
      return dialogs();
    case 'suite':
      return runSuite(instructions as unknown as Record<string, unknown>);
    default:
      return report(instructions.dir);
  }
}

main().catch((e) => console.error('host check failed', e));
