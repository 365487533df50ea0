// The engine's queued requests, carried out by the shell: one handler per
// effect type in one table, run by one dispatcher.
import type { Effect, UserSettings } from '../core/types.ts';
import type { ShellContext, SongFlowsPart } from './parts.ts';
import { failureText } from './shell-host.ts';

export interface EffectContext extends ShellContext {
  songs: SongFlowsPart;
  // The settings object read at start-up, written back whole.
  settings: UserSettings;
  // Notices shown at once, without a refresh.
  notify(texts: string[]): void;
}

// What print and tab playback say of a score the view shows a window of:
// they cover only its bars (numbered from 1, as on the score).
function windowNotice(verb: string, bars: { first: number; count: number; total: number } | null): string | null {
  return bars ? `${verb} bars ${bars.first + 1}–${bars.first + bars.count} of ${bars.total}` : null;
}

type EffectOf<T extends Effect['type']> = Extract<Effect, { type: T }>;
type EffectHandlers = { [T in Effect['type']]: (c: EffectContext, effect: EffectOf<T>) => void | Promise<void> };

export const effectHandlers: EffectHandlers = {
  palette: (c) => c.palette().open(),
  help: (c) => c.helpView().open(),
  togglePlay: async (c, effect) => {
    const playing = await c.scoreView.togglePlay(effect.fromEntry, c.engine.metronome, c.engine.countIn);
    c.notify([playing ? (windowNotice('Playing', c.scoreView.shownBars()) ?? 'Playing') : 'Stopped']);
  },
  print: async (c) => {
    c.scoreView.stop();
    await c.scoreView.beginPrint();
    const only = windowNotice('Printing', c.scoreView.shownBars());
    if (only) c.notify([only]);
    try {
      await c.host.invoke('print_page');
    } catch (e) {
      c.notify([`Couldn't print: ${failureText(e)}`]);
    }
  },
  save: (c, effect) => c.files.saveDocument(effect.as),
  open: (c) => c.files.openDocument(),
  new: (c) => c.files.startNewDocument(),
  loadAudio: (c) => c.songs.pickSong(),
  audioPlay: (c, effect) => {
    c.scoreView.stop();
    c.songPlayer.play(effect.from);
  },
  audioPause: (c) => c.songPlayer.pause(),
  audioSeek: (c, effect) => c.songPlayer.seek(effect.to),
  reconnectAudio: (c) => c.songs.reconnectAudio(),
  exportGp: (c) => c.files.exportGp(),
  exportText: (c) => c.files.exportText(),
  saveSettings: async (c) => {
    try {
      await c.host.invoke('write_settings', { json: c.engine.settingsText(c.settings) });
    } catch (e) {
      c.notify([`Couldn't save settings: ${failureText(e)}`]);
    }
  },
};

// Runs one effect; a type without a handler is ignored. A failure without a
// notice of its own ends quietly, so the rest of the page goes on.
export async function dispatchEffect(context: EffectContext, effect: Effect): Promise<void> {
  if (!Object.hasOwn(effectHandlers, effect.type)) return;
  const handler = effectHandlers[effect.type] as (c: EffectContext, e: Effect) => void | Promise<void>;
  try {
    await handler(context, effect);
  } catch (e) {
    console.error(`the ${effect.type} effect failed`, e);
  }
}
