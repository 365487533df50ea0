// The help view: the user guide, rendered once when the view is made, in a
// scrollable overlay above the score. It answers only its close key and a
// press on its backdrop; every other key keeps its default, so the arrows and
// Page Up/Down scroll the guide.
import type { KeyMap } from '../core/types.ts';
import userGuide from './guide.md';
import { actionCode } from './key-labels.ts';
import { renderMarkdown } from './markdown.ts';

export { userGuide };

export interface HelpViewOptions {
  keymap: KeyMap;
  // Called each time the help view closes.
  onClose: () => void;
  // Where the key listener goes; the page's window unless given.
  keyTarget?: EventTarget;
}

export interface HelpView {
  // Shows the guide and gives it the keyboard focus.
  open(): void;
  // Hides it; nothing happens when it is hidden.
  close(): void;
  isOpen(): boolean;
  // The help view's key-down listener, installed on the key target in the capture
  // phase when the view is created, ahead of the shell's own. While the view
  // is open no key-down reaches the rest of the page, and the close key is
  // consumed.
  handleKey(event: KeyboardEvent): void;
}

export function HelpView(options: HelpViewOptions): HelpView {
  const { onClose } = options;
  const closeCode = actionCode(options.keymap, 'field.cancel');

  const backdrop = document.createElement('div');
  backdrop.className = 'help-backdrop';
  backdrop.hidden = true;
  const guide = document.createElement('article');
  guide.className = 'help';
  guide.tabIndex = -1;
  guide.setAttribute('role', 'dialog');
  guide.setAttribute('aria-label', 'User guide');
  // The one place the page inserts markup: the renderer's output over the
  // guide compiled into the program, whose texts it escapes.
  guide.innerHTML = renderMarkdown(userGuide);
  const hint = document.createElement('div');
  hint.className = 'help-hint';
  hint.textContent = 'Esc to close · arrows and Page Up/Down to scroll';
  backdrop.append(guide, hint);
  document.body.append(backdrop);

  const isOpen = (): boolean => !backdrop.hidden;

  function close(): void {
    if (!isOpen()) return;
    backdrop.hidden = true;
    onClose();
  }

  function handleKey(event: KeyboardEvent): void {
    if (!isOpen()) return;
    event.stopImmediatePropagation();
    if (event.code !== closeCode) return;
    event.preventDefault();
    close();
  }

  backdrop.addEventListener('mousedown', (event) => {
    if (event.target === backdrop) close();
  });
  (options.keyTarget ?? window).addEventListener('keydown', handleKey as EventListener, true);

  return {
    open() {
      backdrop.hidden = false;
      guide.focus();
    },
    close,
    isOpen,
    handleKey,
  };
}
