// The program's page: loads the core and starts the shell with the program's
// components and the host bridge.
// The stylesheet: the page's own rules first, then each component's.
import './shell.css';
import '../view/score-view.css';
import '../view/audio-strip.css';
import './palette.css';
import './help.css';

import { preloadScoreView } from '../view/score-view.ts';
import { startShell } from './app-shell.ts';
import { loadCore, programComponents } from './components.ts';
import { bridgeHost } from './shell-host.ts';

async function main(): Promise<void> {
  preloadScoreView();
  // The settings are asked for while the core loads, so that the host's
  // answer is in when the shell starts (a busy machine's page took most of a
  // second for that call after the core).
  const settingsAnswer = bridgeHost.invoke('read_settings');
  settingsAnswer.catch(() => {});
  const core = await loadCore();
  await startShell({ core, host: bridgeHost, window, components: programComponents(core), settingsAnswer });
}

main().catch((e) => console.error('Brindlet could not start', e));
