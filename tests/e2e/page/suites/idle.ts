// The program's page at rest asks for nothing: with a piece of 161 bars open,
// no song and no key for a few seconds, no timer, interval or animation frame
// is asked for or runs, no animation plays and the synthesizer's audio is
// suspended; the same after the tab was played and stopped, while during
// playback the audio runs. (The processor time this saves is printed by
// tests/e2e/idle.bench.ts, measured in the real program.)
import viewCss from '../../../../web/view/score-view.css' with { type: 'text' };
import type { TabEntry } from '../../../../web/core/types.ts';
import { startShell, type AppShell } from '../../../../web/shell/app-shell.ts';
import { programComponents } from '../../../../web/shell/components.ts';
import { audioRunning } from '../../../../web/view/audio-rest.ts';
import { libraryOf, type ScoreView } from '../../../../web/view/score-view.ts';
import { FakeHost, freshPage, loadCore } from '../shell/fakes.ts';
import { assert, test, until } from '../suite.ts';

// Every timer and frame the page asks for, and every one that runs, while
// `watching` is set; the case's own waits use the page's functions as they
// were.
const page = window as unknown as Record<'setTimeout' | 'setInterval' | 'requestAnimationFrame', (...args: unknown[]) => number>;
const own = { setTimeout: window.setTimeout.bind(window) };
let watching = false;
const seen: string[] = [];
function where(): string {
  return (new Error().stack ?? '').split('\n').slice(3, 6).map((line) => line.trim()).join(' < ');
}
for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame'] as const) {
  const original = page[name].bind(window);
  page[name] = (callback: unknown, ...rest: unknown[]) => {
    const asked = where();
    if (watching) seen.push(`${name} asked for at ${asked}`);
    const run =
      typeof callback === 'function'
        ? (...args: unknown[]) => {
            if (watching) seen.push(`${name} ran, asked for at ${asked}`);
            return (callback as (...a: unknown[]) => unknown)(...args);
          }
        : callback;
    return original(run, ...rest);
  };
}

const pause = (ms: number) => new Promise<void>((r) => own.setTimeout(r, ms));

// What runs over a few seconds once the page has been left alone for longer
// than a notice lives.
async function atRest(what: string, shell: AppShell): Promise<void> {
  await shell.scoreView.settled();
  await pause(3500);
  seen.length = 0;
  watching = true;
  await pause(3000);
  watching = false;
  assert.deepEqual(seen, [], `${what}: nothing asked for or run`);
  const running = document.getAnimations().filter((a) => a.playState === 'running');
  assert.equal(running.length, 0, `${what}: no animation plays`);
  assert.equal(audioRunning(libraryOf(shell.scoreView as ScoreView)!), false, `${what}: the audio is suspended`);
}

test('at rest with a piece of 161 bars, and after the tab played and stopped, the page asks for no timer or frame and its audio rests', async () => {
  const core = await loadCore();
  freshPage();
  const style = document.createElement('style');
  style.textContent = viewCss;
  document.head.append(style);
  const shell = await startShell({ core, host: new FakeHost([]), window, components: programComponents(core) });
  const api = libraryOf(shell.scoreView as ScoreView)!;
  const doc = core.newDocument();
  doc.tracks[0].entries = Array.from({ length: 161 * 4 }, (_, i): TabEntry => ({
    notes: [{ string: i % 4, fret: (i * 5) % 13, tech: [] }],
    duration: 4,
  }));
  shell.engine.load(doc);
  shell.refresh();
  const view = shell.scoreView as ScoreView;
  await until('the player', () => view.diagnostics().playerReady, 60000);
  await atRest('opened', shell);

  await shell.dispatchEffect({ type: 'togglePlay', fromEntry: 0 });
  await until('the tab to play', () => view.diagnostics().playing);
  await until('the audio to run', () => audioRunning(api));
  await shell.dispatchEffect({ type: 'togglePlay', fromEntry: 0 });
  await until('the tab to stop', () => !view.diagnostics().playing);
  await atRest('after the tab played and stopped', shell);
}, { timeoutMs: 120000 });
