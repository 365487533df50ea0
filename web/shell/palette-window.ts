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
}

// The palette reads its keys from its own text boxes, which hold the focus
// while it is open: a key sent to the page window and not typed into a box
// (a self-test's scripted key) reaches nothing. The shell's key routing,
// which sees every key first, passes none to the editor meanwhile.
export interface CommandPalette {
  // Shows the palette with an empty search box and every command listed.
  open(): void;
  // Closes it without running anything; nothing happens when it is closed.
  close(): void;
  isOpen(): boolean;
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
    box.addEventListener('keydown', takeKey);
    panel.replaceChildren(box, list);
    mode = { kind: 'list', box, list };
    drawList(box, list);
    box.focus();
  }

  function showForm(command: PaletteCommand): void {
    const form = element('form', 'palette-form');
    // Return is taken by the key listener; a submission would reload the page.
    form.addEventListener('submit', (event) => event.preventDefault());
    form.addEventListener('keydown', takeKey);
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

  // A key-down in one of the palette's boxes; it goes no further up the page.
  function takeKey(event: KeyboardEvent): void {
    event.stopPropagation();
    if (!isOpen() || mode === null) return;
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
  // A press on the panel outside a box leaves the focus in the box, where the
  // palette's keys are read.
  panel.addEventListener('mousedown', (event) => {
    if (!(event.target instanceof HTMLInputElement)) event.preventDefault();
  });

  return {
    open() {
      backdrop.hidden = false;
      selected = 0;
      showList();
    },
    close,
    isOpen,
  };
}
