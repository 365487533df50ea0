// The page's start-up and control code: it makes one of each component, wires
// them together and owns the single update path, `refresh`, that brings every
// view up to date with the editing engine after each engine call.
import type { Core, EditorEngine } from '../core/core.ts';
import type { AudioState, Effect, KeyMap, Platform, ScoreViewModel, UserSettings } from '../core/types.ts';
import { createDocumentFiles, type DocumentFiles } from './document-files.ts';
import { dispatchEffect, type EffectContext } from './effects.ts';
import { detectPlatform, toKeyStroke } from './key-stroke.ts';
import { showNotices } from './notices.ts';
import type {
  AudioStripPart,
  OverlayPart,
  ScoreViewPart,
  ShellComponents,
  ShellContext,
  SongFlowsPart,
  SongPlayerPart,
} from './parts.ts';
import { answerOrNull, failureText, type ShellHost } from './shell-host.ts';
import { placeStatusStrip, showStatus } from './status-strip.ts';

export interface ShellStart {
  core: Core;
  host: ShellHost;
  // The page window: its platform string, its key and focus events.
  window: Window;
  components: ShellComponents;
  // The host's answer to read_settings when the page asked for it before the
  // shell started, so that the call went out beside the loading core.
  settingsAnswer?: Promise<unknown>;
}

export interface AppShell extends ShellContext {
  settings: UserSettings;
  songs: SongFlowsPart;
  dispatchEffect(effect: Effect): Promise<void>;
  refreshAudioStrip(): void;
}

// Settings as the host answered them; a failed read gives empty settings,
// and so does anything the core does not read as a JSON object.
async function readSettings(core: Core, host: ShellHost, asked?: Promise<unknown>): Promise<UserSettings> {
  let text: unknown = null;
  try {
    text = await (asked ?? host.invoke('read_settings'));
  } catch {
    text = null;
  }
  return core.readSettings(typeof text === 'string' ? text : null);
}

function element(document: Document, id: string): HTMLElement {
  const found = document.getElementById(id);
  if (!found) throw new Error(`the page has no #${id}`);
  return found;
}

export async function startShell(start: ShellStart): Promise<AppShell> {
  const { core, host, components } = start;
  const page = start.window;
  const document = page.document;

  const platform: Platform = detectPlatform(page.navigator.platform);
  const keymap: KeyMap = core.keymap();
  const settings = await readSettings(core, host, start.settingsAnswer);
  const songPlayer: SongPlayerPart = components.createSongPlayer();
  const engine: EditorEngine = core.createEngine({
    platform,
    audioClock: () => songPlayer.position(),
    ...(settings.stringModifiers ? { modifierOverrides: settings.stringModifiers } : {}),
  });
  const statusElement = element(document, 'status');
  const noticeElement = element(document, 'notices');
  const scoreElement = element(document, 'score');
  let scoreView: ScoreViewPart;
  try {
    scoreView = await components.createScoreView(scoreElement);
  } catch (e) {
    // Nothing after this step can run; say why instead of leaving a blank window.
    scoreElement.textContent = `The score can't be shown: ${failureText(e)}`;
    throw e;
  }
  const audioStrip: AudioStripPart = components.createAudioStrip(element(document, 'audiobar'));

  // The strip says the song plays once its playhead moves, not while the
  // media pipeline is still starting it.
  function refreshAudioStrip(audio: AudioState | null = engine.audio): void {
    audioStrip.show(audio, songPlayer.position(), songPlayer.sounding());
  }

  // The engine answers the model it built for the current document revision,
  // so a key that changes no document costs no layout and no score text.
  function buildViewModel(): ScoreViewModel {
    return engine.viewModel();
  }

  songPlayer.onTick(() => refreshAudioStrip());
  songPlayer.onEnded(() => {
    engine.audioEnded();
    refresh();
  });
  // "Audio playing" once the song moves, not while its start is pending.
  songPlayer.onStarted(() => refresh(engine.audioStarted()));
  audioStrip.onSeek((seconds) => songPlayer.seek(seconds));
  scoreElement.append(statusElement);
  scoreView.onCursorMoved((caret) => placeStatusStrip(statusElement, scoreElement, caret));

  // Whether an overlay was open when a key arrived is noted before the
  // overlays' own listeners run: one of them may close its overlay on that
  // very key, which must still not reach the editor.
  let palette: OverlayPart | undefined;
  let helpView: OverlayPart | undefined;
  const overlayOpen = () => palette?.isOpen() === true || helpView?.isOpen() === true;
  const takenByOverlay = new WeakSet<Event>();
  page.addEventListener(
    'keydown',
    (event) => {
      if (overlayOpen()) takenByOverlay.add(event);
    },
    true,
  );
  palette = components.createPalette({
    keymap,
    platform,
    run: (id, args) => refresh(engine.runCommand(id, args)),
    onClose: () => refresh(),
  });
  helpView = components.createHelpView({ keymap, onClose: () => refresh() });

  // The effects still running (a dialog waiting for its answer, a file being
  // written, a song loading): the self-test waits for none to be left.
  let running = 0;
  let songs: SongFlowsPart | undefined;
  const files: DocumentFiles = createDocumentFiles({
    core,
    engine,
    host,
    refresh: (notices) => refresh(notices),
    buildViewModel,
    scoreView,
    findSavedSong: (saved, path) => songs!.findSavedSong(saved, path),
  });

  const context: ShellContext = {
    core,
    engine,
    host,
    platform,
    keymap,
    scoreView,
    songPlayer,
    audioStrip,
    files,
    refresh: (notices) => refresh(notices),
    buildViewModel,
    palette: () => palette!,
    helpView: () => helpView!,
    effectsRunning: () => running,
  };
  songs = components.createSongFlows(context);
  const effects: EffectContext = {
    ...context,
    songs,
    settings,
    notify: (texts) => showNotices(noticeElement, texts),
  };

  function refresh(notices: string[] = []): void {
    const audio = engine.audio;
    if (audio === null) songPlayer.unload();
    songPlayer.sync(audio);
    refreshAudioStrip(audio);
    scoreView.show(buildViewModel, engine.cursor, engine.selection(), engine.upperOctave);
    showStatus(statusElement, engine.status());
    showNotices(noticeElement, notices);
    // Before the title: once the title shows a change, the change is kept.
    songs!.keepWork?.();
    void files.syncTitle();
    for (const effect of engine.takeEffects()) runEffect(effect);
  }

  function runEffect(effect: Effect): void {
    running += 1;
    void dispatchEffect(effects, effect).finally(() => (running -= 1));
  }

  songs.start();
  host.listen('close-requested', () => void files.onCloseRequested());

  page.addEventListener(
    'keydown',
    (event) => {
      if (takenByOverlay.has(event) || overlayOpen()) return;
      scoreView.endPrint();
      const stroke = toKeyStroke(event);
      if (!engine.claims(stroke)) return;
      event.preventDefault();
      refresh(engine.key(stroke));
    },
    true,
  );
  // The Caps Lock state as the host reads it now; nothing while the palette
  // is open, whose keys carry the state to the editor once it closes.
  async function resyncCapsLock(): Promise<void> {
    const on = await answerOrNull<boolean>(host, 'caps_lock_state');
    if (typeof on !== 'boolean' || palette!.isOpen()) return;
    refresh(engine.syncCapsLock(on));
  }
  page.addEventListener(
    'keyup',
    (event) => {
      if (overlayOpen()) return;
      if (engine.claims(toKeyStroke(event))) event.preventDefault();
      // Under X11 Caps Lock turns off only as its key comes up, so its
      // key-down still said "on"; the host knows the state the key left.
      if (event.code === 'CapsLock') void resyncCapsLock();
    },
    true,
  );
  // Only the window's own focus: element focus events do not bubble here.
  page.addEventListener('focus', () => void resyncCapsLock());

  refresh();

  let restored = false;
  try {
    restored = await songs.restoreAfterReconnect();
  } catch (e) {
    console.error('restoring after a reconnect failed', e);
  }
  const script = await answerOrNull<string>(host, 'selftest_keys');
  if (typeof script === 'string' && script !== '' && components.runSelfTest)
    await components.runSelfTest(context, songs, script, restored);

  return {
    ...context,
    settings,
    songs,
    dispatchEffect: (effect) => dispatchEffect(effects, effect),
    refreshAudioStrip: () => refreshAudioStrip(),
  };
}
