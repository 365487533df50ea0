// The command palette: a modal overlay that finds a palette command by a few
// letters of its title or keywords and, for a command with arguments, asks
// for their texts in a small form. The chosen command leaves as its id and a
// `CommandArgs` record; the search itself is the core's.
import type { CommandArgs, KeyMap, PaletteCommand, Platform } from '../core/types.ts';
import { actionCode, actionLabel } from './key-labels.ts';

export interface CommandPaletteOptions {
  keymap: KeyMap;
  platform: Platform;
  // The core's `searchCommands`: the matching rows in table order.
  search: (query: string) => readonly PaletteCommand[];
  // Runs the chosen command; called after `onClose`.
  run: (id: string, args: CommandArgs) => void;
  // Called each time the palette closes, before any command runs.
  onClose: () => void;
  // Where the key listener goes; the page's window unless given.
  keyTarget?: EventTarget;
}

export interface CommandPalette {
  // Shows the palette with an empty search box and every command listed.
  open(): void;
  // Closes it without running anything; nothing happens when it is closed.
  close(): void;
  isOpen(): boolean;
  // The palette's key-down listener, installed on the key target in the capture
  // phase when the palette is created, ahead of the shell's own. While the
  // palette is open it takes every key-down from the rest of the page.
  handleKey(event: KeyboardEvent): void;
}

const hint = 'Return to apply · Esc to cancel · Tab between boxes';

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  if (className !== undefined) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function textBox(className?: string): HTMLInputElement {
  const box = element('input', className);
  box.type = 'text';
  box.spellcheck = false;
  box.autocomplete = 'off';
  return box;
}

export function CommandPalette(options: CommandPaletteOptions): CommandPalette {
  const { keymap, platform, search, run, onClose } = options;
  // Keys are matched by physical code alone; modifiers held with them do not matter.
  const codes = {
    confirm: actionCode(keymap, 'entry.stack', true),
    close: actionCode(keymap, 'field.cancel', true),
    up: actionCode(keymap, 'note.stringUp', true),
    down: actionCode(keymap, 'note.stringDown', true),
  };

  const backdrop = element('div', 'palette-backdrop');
  backdrop.hidden = true;
  const panel = element('div', 'palette');
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', 'Command palette');
  backdrop.append(panel);
  document.body.append(backdrop);

  type Mode = { kind: 'list'; box: HTMLInputElement; list: HTMLUListElement } | { kind: 'form'; command: PaletteCommand; boxes: HTMLInputElement[] };
  let mode: Mode | null = null;
  let results: readonly PaletteCommand[] = [];
  let selected = 0;

  const isOpen = (): boolean => !backdrop.hidden;

  function close(): void {
    if (!isOpen()) return;
    backdrop.hidden = true;
    panel.replaceChildren();
    mode = null;
    results = [];
    onClose();
  }

  function drawList(box: HTMLInputElement, list: HTMLUListElement): void {
    results = search(box.value);
    selected = Math.min(selected, Math.max(0, results.length - 1));
    if (results.length === 0) {
      list.replaceChildren(element('li', 'empty', 'No matching command'));
      return;
    }
    const rows = results.map((command, index) => {
      const row = element('li', index === selected ? 'selected' : undefined);
      row.append(element('span', undefined, command.title), element('kbd', undefined, actionLabel(keymap, command.action, platform)));
      row.addEventListener('mousedown', (event) => {
        event.preventDefault();
        choose(command);
      });
      return row;
    });
    list.replaceChildren(...rows);
    rows[selected].scrollIntoView({ block: 'nearest' });
  }

  function showList(): void {
    const box = textBox('palette-search');
    box.placeholder = 'Type a command…';
    const list = element('ul', 'palette-list');
    box.addEventListener('input', () => {
      selected = 0;
      drawList(box, list);
    });
    panel.replaceChildren(box, list);
    mode = { kind: 'list', box, list };
    drawList(box, list);
    box.focus();
  }

  function showForm(command: PaletteCommand): void {
    const form = element('form', 'palette-form');
    // Return is taken by the key listener; a submission would reload the page.
    form.addEventListener('submit', (event) => event.preventDefault());
    const boxes = (command.args ?? []).map((arg) => {
      const row = element('label');
      const box = textBox();
      box.name = arg.name;
      box.placeholder = arg.placeholder ?? '';
      row.append(element('span', undefined, arg.optional ? arg.label : `${arg.label} *`), box);
      form.append(row);
      return box;
    });
    panel.replaceChildren(element('div', 'palette-title', command.title.replace(/…$/, '')), form, element('div', 'palette-hint', hint));
    mode = { kind: 'form', command, boxes };
    boxes[0]?.focus();
  }

  function choose(command: PaletteCommand): void {
    if (command.args && command.args.length > 0) {
      showForm(command);
      return;
    }
    close();
    run(command.id, {});
  }

  function submit(command: PaletteCommand, boxes: HTMLInputElement[]): void {
    const args: CommandArgs = {};
    for (const box of boxes) args[box.name] = box.value;
    close();
    run(command.id, args);
  }

  function handleKey(event: KeyboardEvent): void {
    if (!isOpen() || mode === null) return;
    event.stopImmediatePropagation();
    const { code } = event;
    if (code === codes.close) {
      event.preventDefault();
      close();
    } else if (code === codes.confirm) {
      event.preventDefault();
      if (mode.kind === 'form') submit(mode.command, mode.boxes);
      else if (results.length > 0) choose(results[selected]);
    } else if (mode.kind === 'list' && (code === codes.up || code === codes.down)) {
      event.preventDefault();
      // Wraps at both ends, and stays 0 while nothing matches.
      const count = Math.max(1, results.length);
      selected = (selected + (code === codes.down ? 1 : -1) + count) % count;
      drawList(mode.box, mode.list);
    }
  }

  backdrop.addEventListener('mousedown', (event) => {
    if (event.target === backdrop) close();
  });
  (options.keyTarget ?? window).addEventListener('keydown', handleKey as EventListener, true);

  return {
    open() {
      backdrop.hidden = false;
      selected = 0;
      showList();
    },
    close,
    isOpen,
    handleKey,
  };
}
