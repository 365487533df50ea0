// New, open, save, save as and the two exports; the window title with its
// unsaved mark, the host's unsaved flag, the question before unsaved work is
// discarded and the answer to the host's close request. Every file goes
// through host commands; the file texts are the core's.
import type { Core, EditorEngine } from '../core/core.ts';
import type { SavedAudio, ScoreViewModel } from '../core/types.ts';
import { baseName, discardMessage, displayName, fileNameOf, windowTitle } from './names.ts';
import { answerOrNull, failureText, type ShellHost } from './shell-host.ts';

export interface DocumentFilesContext {
  core: Core;
  engine: EditorEngine;
  host: ShellHost;
  refresh(notices?: string[]): void;
  buildViewModel(): ScoreViewModel;
  scoreView: {
    stop(): void;
    exportGp(model: ScoreViewModel, title: string): Uint8Array | Promise<Uint8Array>;
  };
  // Loads the song a freshly opened document points to.
  findSavedSong(saved: SavedAudio, documentPath: string): Promise<void>;
}

export interface DocumentFiles {
  currentPath: string | null;
  readonly lastSentDirty: boolean;
  saveDocument(as: boolean): Promise<void>;
  openDocument(): Promise<void>;
  startNewDocument(): Promise<void>;
  exportGp(): Promise<void>;
  exportText(): Promise<void>;
  syncTitle(): Promise<void>;
  confirmDiscard(): Promise<boolean>;
  onCloseRequested(): Promise<void>;
  // The unsaved flag that the host holds from an earlier life of the page,
  // which a restore has read from what that page kept.
  hostHolds(dirty: boolean): void;
}

export function createDocumentFiles(context: DocumentFilesContext): DocumentFiles {
  const { core, engine, host, refresh } = context;
  let currentPath: string | null = null;
  let lastSentDirty = false;
  // Whether this page has told the host its unsaved flag yet. Until it has,
  // the host's flag is the one an earlier life of the page left: set, when
  // the page was reloaded over unsaved work that could not be brought back.
  let flagSent = false;

  const pickSave = (suggested: string, kind: string, extension: string) =>
    answerOrNull<string>(host, 'pick_save', { suggested, kind, extension });

  async function saveDocument(as: boolean): Promise<void> {
    let target = currentPath;
    if (target === null || as) {
      target = await pickSave(`${baseName(currentPath)}.brindlet`, 'Brindlet', 'brindlet');
      if (target === null) return;
    }
    // Taken after the dialog, so edits made while it was open are saved too.
    const contents = engine.fileText();
    const changes = engine.changes;
    try {
      await host.invoke('write_text', { path: target, contents });
    } catch (e) {
      refresh([`Couldn't save: ${failureText(e)}`]);
      return;
    }
    currentPath = target;
    // Whatever marked the document unsaved while the file was written (an
    // edit, the song's loop or speed, another song) is in no file: the
    // document stays unsaved.
    if (engine.changes === changes) engine.markSaved();
    refresh([`Saved ${displayName(currentPath)}`]);
  }

  async function openDocument(): Promise<void> {
    if (!(await confirmDiscard())) return;
    const path = await answerOrNull<string>(host, 'pick_open');
    if (path === null) return;
    let saved: SavedAudio | null;
    try {
      const text = await host.invoke<string>('read_text', { path });
      saved = engine.openFile(text);
    } catch (e) {
      refresh([`Couldn't open: ${failureText(e)}`]);
      return;
    }
    currentPath = path;
    context.scoreView.stop();
    refresh([`Opened ${displayName(currentPath)}`]);
    if (saved) await context.findSavedSong(saved, path);
  }

  async function startNewDocument(): Promise<void> {
    if (!(await confirmDiscard())) return;
    engine.load(core.newDocument(engine.tuning));
    currentPath = null;
    context.scoreView.stop();
    refresh(['New document']);
  }

  // The content is built inside `write`, after the dialog has answered.
  async function exportFile(kind: string, extension: string, write: (path: string) => Promise<void>): Promise<void> {
    const path = await pickSave(`${baseName(currentPath)}.${extension}`, kind, extension);
    if (path === null) return;
    try {
      await write(path);
    } catch (e) {
      refresh([`Couldn't export: ${failureText(e)}`]);
      return;
    }
    refresh([`Exported ${fileNameOf(path)}`]);
  }

  const exportGp = () =>
    exportFile('Guitar Pro', 'gp', async (path) => {
      const bytes = await context.scoreView.exportGp(context.buildViewModel(), baseName(currentPath));
      await host.invoke('write_bytes', { path, contents: Array.from(bytes) });
    });

  const exportText = () =>
    exportFile('Text', 'txt', async (path) => {
      await host.invoke('write_text', { path, contents: engine.textTab() });
    });

  async function syncTitle(): Promise<void> {
    const dirty = engine.dirty;
    if (dirty !== lastSentDirty) {
      lastSentDirty = dirty;
      flagSent = true;
      try {
        await host.invoke('set_dirty', { dirty });
      } catch {
        // Sent again only when the flag changes again.
      }
    }
    try {
      await host.invoke('set_title', { title: windowTitle(engine.dirty, currentPath) });
    } catch {
      // A title that can't be set changes nothing else.
    }
  }

  async function confirmDiscard(evenWhenClean = false): Promise<boolean> {
    if (!engine.dirty && !evenWhenClean) return true;
    return (await answerOrNull<boolean>(host, 'confirm_discard', { message: discardMessage(currentPath) })) === true;
  }

  async function onCloseRequested(): Promise<void> {
    // The host asks only while its flag is set: a page that has sent none
    // asks too, although its own document is clean.
    if (!(await confirmDiscard(!flagSent))) return;
    try {
      await host.invoke('force_quit');
    } catch {
      // The window stays open; the next close asks again.
    }
  }

  return {
    get currentPath() {
      return currentPath;
    },
    set currentPath(path: string | null) {
      currentPath = path;
    },
    get lastSentDirty() {
      return lastSentDirty;
    },
    saveDocument,
    openDocument,
    startNewDocument,
    exportGp,
    exportText,
    syncTitle,
    confirmDiscard,
    onCloseRequested,
    hostHolds(dirty: boolean) {
      lastSentDirty = dirty;
      flagSent = true;
    },
  };
}
