// The program's own components, as the shell makes them at start-up.
import { wrapCore, type Core, type CoreModule } from '../core/core.ts';
import { AudioStrip } from '../view/audio-strip.ts';
import { ScoreView } from '../view/score-view.ts';
import { SongPlayer } from '../view/song-player.ts';
import { HelpView } from './help-view.ts';
import { CommandPalette } from './palette-window.ts';
import type { ShellComponents } from './parts.ts';
import { runShellSelfTest } from './selftest.ts';
import { createSongFlows } from './song-flows.ts';

export function programComponents(core: Core): ShellComponents {
  return {
    createSongPlayer: () => SongPlayer({ loop: core }),
    createScoreView: (element) => ScoreView(element),
    createAudioStrip: (element) => AudioStrip(element, core),
    createPalette: (options) => CommandPalette({ ...options, search: (query) => core.searchCommands(query) }),
    createHelpView: (options) => HelpView(options),
    createSongFlows: (context) => createSongFlows(context),
    runSelfTest: (context, songs, script, restored) => runShellSelfTest(context, songs, script, restored),
  };
}

// The core module, served beside the page with its WebAssembly file. A
// computed address keeps the bundler from pulling it in.
export async function loadCore(): Promise<Core> {
  const url = new URL('/core/brindlet-core.mjs', document.baseURI).href;
  const factory = ((await import(/* @vite-ignore */ url)) as { default: () => Promise<CoreModule> }).default;
  return wrapCore(await factory());
}
