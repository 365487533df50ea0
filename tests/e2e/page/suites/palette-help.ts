// The command palette window and the help view: searching, the selection,
// key labels, the argument form, the mouse, and both overlays inside the real
// shell, where a palette command gives two refreshes and the help view's
// closing key never reaches the editor.
import type { Core, EditorEngine } from '../../../../web/core/core.ts';
import type { CommandArgs, PaletteCommand, Platform } from '../../../../web/core/types.ts';
import { startShell, type AppShell } from '../../../../web/shell/app-shell.ts';
import { HelpView, userGuide } from '../../../../web/shell/help-view.ts';
import { renderMarkdown } from '../../../../web/shell/markdown.ts';
import { CommandPalette } from '../../../../web/shell/palette-window.ts';
import type { AudioStripPart, ShellComponents, SongFlowsPart } from '../../../../web/shell/parts.ts';
import helpCss from '../../../../web/shell/help.css' with { type: 'text' };
import paletteCss from '../../../../web/shell/palette.css' with { type: 'text' };
import shellCss from '../../../../web/shell/shell.css' with { type: 'text' };
import { FakeHost, FakeScoreView, FakeSongPlayer, flush, freshPage, loadCore } from '../shell/fakes.ts';
import { assert, test } from '../suite.ts';

type Flags = Partial<Record<'shift' | 'ctrl' | 'alt' | 'meta', boolean>>;

function keyDown(code: string, flags: Flags = {}): KeyboardEvent {
  return new KeyboardEvent('keydown', {
    code,
    shiftKey: flags.shift ?? false,
    ctrlKey: flags.ctrl ?? false,
    altKey: flags.alt ?? false,
    metaKey: flags.meta ?? false,
    bubbles: true,
    cancelable: true,
  });
}

// Sends a key-down to a target; answers whether its default was prevented.
function press(target: EventTarget, code: string, flags: Flags = {}): boolean {
  const event = keyDown(code, flags);
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

function mouseDown(element: Element): boolean {
  const event = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 });
  element.dispatchEvent(event);
  return event.defaultPrevented;
}

const $ = <T extends Element = HTMLElement>(selector: string): T => {
  const found = document.querySelector<T>(selector);
  assert.ok(found, `${selector} is on the page`);
  return found;
};

function rows(): { title: string; label: string; selected: boolean; className: string }[] {
  return [...document.querySelectorAll('.palette-list li')].map((li) => ({
    title: li.querySelector('span')?.textContent ?? li.textContent ?? '',
    label: li.querySelector('kbd')?.textContent ?? '',
    selected: li.classList.contains('selected'),
    className: li.className,
  }));
}
const titles = () => rows().map((r) => r.title);
const selectedTitle = () => rows().find((r) => r.selected)?.title;

function typeInto(box: HTMLInputElement, text: string): void {
  box.value = text;
  box.dispatchEvent(new Event('input', { bubbles: true }));
}

// A key typed while the palette is open: it goes to the box that has the focus.
function type(code: string, flags: Flags = {}): boolean {
  const focused = document.activeElement;
  assert.ok(focused instanceof HTMLInputElement, `a box has the focus, not ${focused?.tagName}`);
  return press(focused, code, flags);
}

interface PaletteCase {
  core: Core;
  palette: CommandPalette;
  log: string[];
  runs: { id: string; args: CommandArgs }[];
}

// A palette over the real core's search.
async function paletteOn(platform: Platform = 'linux', search?: (query: string) => PaletteCommand[]): Promise<PaletteCase> {
  const core = await loadCore();
  freshPage();
  const log: string[] = [];
  const runs: { id: string; args: CommandArgs }[] = [];
  const palette = CommandPalette({
    keymap: core.keymap(),
    platform,
    search: search ?? ((query) => core.searchCommands(query)),
    run: (id, args) => {
      log.push(`run ${id}`);
      runs.push({ id, args });
    },
    onClose: () => log.push('close'),
  });
  return { core, palette, log, runs };
}

test('opening lists all thirty commands in table order, the first selected, key labels on the four file commands', async () => {
  const { core, palette } = await paletteOn();
  const backdrop = $('.palette-backdrop');
  assert.equal(backdrop.hidden, true, 'built hidden');
  assert.equal(backdrop.parentElement, document.body);
  assert.equal(backdrop, document.body.lastElementChild, 'at the end of the body');
  assert.equal($('.palette').childElementCount, 0, 'the panel is empty while closed');
  palette.open();
  assert.equal(palette.isOpen(), true);
  assert.equal(backdrop.hidden, false);
  const panel = $('.palette');
  assert.equal(panel.getAttribute('role'), 'dialog');
  assert.equal(panel.getAttribute('aria-label'), 'Command palette');
  const box = $<HTMLInputElement>('.palette-search');
  assert.equal(document.activeElement, box, 'the search box has the focus');
  assert.equal(box.placeholder, 'Type a command…');
  assert.equal(box.spellcheck, false);
  assert.equal(box.autocomplete, 'off');
  assert.deepEqual(titles(), core.paletteCommands().map((c) => c.title));
  assert.equal(selectedTitle(), 'Section marker…');
  assert.deepEqual(
    rows().filter((r) => r.label !== '').map((r) => [r.title, r.label]),
    [
      ['Save', 'Ctrl+S'],
      ['Save as…', 'Ctrl+Shift+S'],
      ['Open…', 'Ctrl+O'],
      ['New document', 'Ctrl+N'],
    ],
  );
  assert.equal(document.querySelectorAll('.palette-list li kbd').length, 30, 'every row has its label element');
});

test('key labels: the glyphs on macOS, Ctrl on Windows', async () => {
  for (const [platform, labels] of [
    ['mac', ['⌘S', '⌘⇧S', '⌘O', '⌘N']],
    ['windows', ['Ctrl+S', 'Ctrl+Shift+S', 'Ctrl+O', 'Ctrl+N']],
  ] as const) {
    const { palette } = await paletteOn(platform);
    palette.open();
    assert.deepEqual(rows().filter((r) => r.label !== '').map((r) => r.label), labels, platform);
  }
});

test('the search keeps table order and narrows as the box changes', async () => {
  const { palette } = await paletteOn();
  palette.open();
  const box = $<HTMLInputElement>('.palette-search');
  const cases: [string, string[]][] = [
    ['ex', ['Section marker…', 'Remove section marker', 'Export PDF…', 'Export Guitar Pro…', 'Export text tab…']],
    ['guitar pro', ['Export Guitar Pro…']],
    ['count-in', []],
    ['count in', ['Count-in on/off']],
    ['on/off', ['Metronome on/off', 'Count-in on/off']],
    ['  ', titles()],
  ];
  for (const [query, expected] of cases) {
    typeInto(box, query);
    if (expected.length === 0) {
      assert.deepEqual(rows().map((r) => [r.className, r.title]), [['empty', 'No matching command']], query);
    } else {
      assert.deepEqual(titles(), expected, query);
      assert.equal(selectedTitle(), expected[0], `${query}: the first row is selected`);
    }
  }
});

test('the selection wraps at both ends, by key code whatever the modifiers, and typing selects the first row again', async () => {
  const { palette } = await paletteOn();
  palette.open();
  assert.equal(type('ArrowUp'), true, 'the default is prevented');
  assert.equal(selectedTitle(), 'Help', 'up on the first row selects the last');
  assert.equal(type('ArrowDown'), true);
  assert.equal(selectedTitle(), 'Section marker…', 'down on the last row selects the first');
  type('ArrowDown', { ctrl: true });
  type('ArrowDown', { shift: true });
  assert.equal(selectedTitle(), 'Time signature…', 'Ctrl and Shift do not matter');
  type('ArrowUp', { ctrl: true });
  assert.equal(selectedTitle(), 'Remove section marker');
  assert.equal(rows().filter((r) => r.selected).length, 1);

  const box = $<HTMLInputElement>('.palette-search');
  typeInto(box, 'audio');
  assert.deepEqual(titles(), ['Load audio…', 'Clear loop', 'Close audio', 'Reconnect audio']);
  assert.equal(selectedTitle(), 'Load audio…');
  type('ArrowUp');
  assert.equal(selectedTitle(), 'Reconnect audio');

  // Other keys keep their default: they are typing in the box.
  assert.equal(type('KeyA'), false);
  assert.equal(type('Tab'), false);
  assert.equal(palette.isOpen(), true);
});

test('with nothing matching, the keys leave the index at 0, Return does nothing and Esc closes', async () => {
  const { core, palette, log } = await paletteOn();
  palette.open();
  const box = $<HTMLInputElement>('.palette-search');
  typeInto(box, 'zzz');
  type('ArrowDown');
  type('ArrowUp');
  type('ArrowUp');
  assert.equal(type('Enter'), true);
  assert.equal(palette.isOpen(), true, 'confirming on no result leaves the palette open');
  assert.deepEqual(log, []);
  typeInto(box, '');
  assert.equal(titles().length, core.paletteCommands().length);
  assert.equal(type('Escape', { shift: true }), true);
  assert.equal(palette.isOpen(), false);
  assert.equal($('.palette-backdrop').hidden, true);
  assert.equal($('.palette').childElementCount, 0, 'the panel is emptied');
  assert.deepEqual(log, ['close'], 'nothing runs');
  palette.close();
  assert.deepEqual(log, ['close'], 'closing a closed palette calls nothing');
});

test('a command without arguments closes the palette, then runs with an empty record', async () => {
  const { palette, log, runs } = await paletteOn();
  palette.open();
  typeInto($<HTMLInputElement>('.palette-search'), 'metro');
  assert.equal(type('Enter', { shift: true }), true, 'Shift+Return confirms like Return');
  assert.deepEqual(log, ['close', 'run metronome']);
  assert.deepEqual(runs[0].args, {});
  assert.equal(palette.isOpen(), false);

  // Nothing carries over to the next opening.
  palette.open();
  assert.equal($<HTMLInputElement>('.palette-search').value, '');
  assert.equal(titles().length, 30);
  assert.equal(selectedTitle(), 'Section marker…');
});

test('a command with arguments turns the panel into a form; Return passes every box exactly as typed', async () => {
  const { core, palette, log, runs } = await paletteOn();
  palette.open();
  type('Enter');
  assert.equal(palette.isOpen(), true);
  assert.deepEqual(log, [], 'choosing a command with arguments runs nothing yet');
  assert.equal($('.palette-title').textContent, 'Section marker');
  assert.equal(document.querySelector('.palette-search'), null, 'the list is gone');
  const section = core.paletteCommands()[0];
  const labelRows = [...document.querySelectorAll('.palette-form label')];
  assert.deepEqual(
    labelRows.map((row) => row.querySelector('span')?.textContent),
    ['Label *', 'Time signature', 'Key', 'Tempo (bpm)', 'Start on a new line'],
  );
  const boxes = [...document.querySelectorAll<HTMLInputElement>('.palette-form input')];
  assert.deepEqual(boxes.map((b) => b.name), ['label', 'time', 'keySig', 'tempo', 'newLine']);
  assert.deepEqual(boxes.map((b) => b.placeholder), section.args!.map((a) => a.placeholder));
  assert.ok(boxes.every((b) => b.spellcheck === false && b.autocomplete === 'off' && b.type === 'text'));
  assert.equal($('.palette-hint').textContent, 'Return to apply · Esc to cancel · Tab between boxes');
  assert.deepEqual(
    [...$('.palette').children].map((c) => c.className),
    ['palette-title', 'palette-form', 'palette-hint'],
  );
  assert.equal(document.activeElement, boxes[0], 'the first box has the focus');

  // Up, Down and Tab keep their default in the form.
  assert.equal(type('ArrowDown'), false);
  assert.equal(type('ArrowUp'), false);
  assert.equal(type('Tab'), false);
  boxes[0].value = '  Verse 1 ';
  boxes[2].value = 'Bb';
  assert.equal(type('Enter'), true, 'the form is not submitted');
  assert.deepEqual(log, ['close', 'run section']);
  assert.deepEqual(runs[0].args, { label: '  Verse 1 ', time: '', keySig: 'Bb', tempo: '', newLine: '' });
  assert.equal(palette.isOpen(), false);
});

test('Esc in a form closes the palette without running the command', async () => {
  const { palette, log } = await paletteOn();
  palette.open();
  typeInto($<HTMLInputElement>('.palette-search'), 'bpm');
  type('Enter');
  assert.equal($('.palette-title').textContent, 'Tempo');
  assert.deepEqual(
    [...document.querySelectorAll('.palette-form label span')].map((s) => s.textContent),
    ['Tempo (bpm) *'],
  );
  $<HTMLInputElement>('.palette-form input').value = '90';
  assert.equal(type('Escape'), true);
  assert.deepEqual(log, ['close']);
  assert.equal(palette.isOpen(), false);
});

test('the mouse: a pressed row runs at once, the backdrop closes, the rest of the panel does nothing', async () => {
  const { palette, log, runs } = await paletteOn();
  palette.open();
  typeInto($<HTMLInputElement>('.palette-search'), 'modifiers');
  assert.deepEqual(titles(), ['Show string modifiers', 'Reset string modifiers']);
  assert.equal(selectedTitle(), 'Show string modifiers');
  const reset = [...document.querySelectorAll('.palette-list li')].find((li) => li.textContent?.startsWith('Reset'))!;
  assert.equal(mouseDown(reset.querySelector('span')!), true, 'the search box keeps the focus');
  assert.deepEqual(log, ['close', 'run resetStringModifiers'], 'the pressed row, not the selected one');

  palette.open();
  mouseDown($('.palette'));
  mouseDown($('.palette-search'));
  assert.equal(palette.isOpen(), true, 'presses inside the panel do not close it');
  mouseDown($('.palette-list li'));
  assert.equal($('.palette-title').textContent, 'Section marker', 'a pressed row with arguments opens its form');
  mouseDown($('.palette-hint'));
  assert.equal(palette.isOpen(), true);
  mouseDown($('.palette-backdrop'));
  assert.equal(palette.isOpen(), false, 'the backdrop closes the form');
  assert.equal(runs.length, 1);

  palette.open();
  mouseDown($('.palette-backdrop'));
  assert.equal(palette.isOpen(), false, 'and the list');
  assert.deepEqual(log.slice(2), ['close', 'close']);
});

test('titles, labels and placeholders from data are set as plain text', async () => {
  const odd: PaletteCommand[] = [
    { id: 'a', title: '<b>Bold</b> & co…', args: [{ name: 'x', label: '<i>x</i>', placeholder: '<u>hint</u>' }] },
    { id: 'b', title: '**not bold**' },
  ];
  const { palette } = await paletteOn('linux', () => odd);
  palette.open();
  assert.deepEqual(titles(), ['<b>Bold</b> & co…', '**not bold**']);
  assert.equal(document.querySelector('.palette b, .palette strong'), null);
  type('Enter');
  assert.equal($('.palette-title').textContent, '<b>Bold</b> & co');
  assert.equal($('.palette-form span').textContent, '<i>x</i> *');
  assert.equal($<HTMLInputElement>('.palette-form input').placeholder, '<u>hint</u>');
  assert.equal(document.querySelector('.palette i, .palette u'), null);
});

test('the palette reads its keys from its boxes: they go no further, and a key sent to the window reaches nothing', async () => {
  const { palette, log } = await paletteOn();
  const seen: string[] = [];
  const listener = (e: KeyboardEvent) => seen.push(e.code);
  document.body.addEventListener('keydown', listener);
  try {
    palette.open();
    for (const code of ['KeyB', 'ArrowDown', 'Tab']) type(code);
    assert.deepEqual(seen, [], 'no key typed into the search box went past the palette');
    assert.equal(selectedTitle(), 'Remove section marker');
    // As a self-test sends its keys: to the window, not into a box.
    for (const code of ['ArrowDown', 'Enter', 'Escape']) assert.equal(press(window, code), false, code);
    assert.equal(palette.isOpen(), true, 'the Escape sent to the window left it open');
    assert.equal(selectedTitle(), 'Remove section marker');
    assert.deepEqual(log, []);

    type('ArrowUp');
    type('Enter');
    assert.equal($('.palette-title').textContent, 'Section marker', 'in the form too');
    type('KeyV');
    press(window, 'Escape');
    assert.equal(palette.isOpen(), true);
    type('Escape');
    assert.equal(palette.isOpen(), false);
    assert.deepEqual(seen, []);
    assert.deepEqual(log, ['close']);
  } finally {
    document.body.removeEventListener('keydown', listener);
  }
});

test('a press on the panel outside a box leaves the focus in the box', async () => {
  const { palette } = await paletteOn();
  palette.open();
  const search = $<HTMLInputElement>('.palette-search');
  assert.equal(mouseDown($('.palette')), true);
  assert.equal(mouseDown(search), false, 'a press in the box itself keeps its default');
  type('Enter');
  assert.equal(mouseDown($('.palette-title')), true);
  assert.equal(mouseDown($('.palette-hint')), true);
  assert.equal(mouseDown($('.palette-form label span')), true);
  assert.equal(palette.isOpen(), true);
});

test('on the page window: a key at the search box is the palette\'s, and goes no further', async () => {
  const core = await loadCore();
  freshPage();
  const log: string[] = [];
  const palette = CommandPalette({
    keymap: core.keymap(),
    platform: 'linux',
    search: (query) => core.searchCommands(query),
    run: (id) => log.push(`run ${id}`),
    onClose: () => log.push('close'),
  });
  const later: string[] = [];
  const listener = (e: KeyboardEvent) => later.push(e.code);
  window.addEventListener('keydown', listener);
  try {
    palette.open();
    const box = $<HTMLInputElement>('.palette-search');
    assert.equal(press(box, 'ArrowDown'), true);
    assert.equal(selectedTitle(), 'Remove section marker');
    press(box, 'Enter');
    assert.deepEqual(log, ['close', 'run removeSection']);
    assert.deepEqual(later, [], 'the window saw no key come back up from the box');
  } finally {
    window.removeEventListener('keydown', listener);
    palette.close();
  }
});

// A key typed into the focused box while the shell runs on a window of its
// own: as on the page, the window's capture listeners (the shell's key
// routing) see it first, then the box.
function typeInShell(t: ShellCase, code: string, flags: Flags = {}): boolean {
  const focused = document.activeElement;
  assert.ok(focused instanceof HTMLInputElement, `a box has the focus, not ${focused?.tagName}`);
  const event = keyDown(code, flags);
  t.target.dispatchEvent(event);
  focused.dispatchEvent(event);
  return event.defaultPrevented;
}

interface ShellCase {
  shell: AppShell;
  engine: EditorEngine;
  host: FakeHost;
  view: FakeScoreView;
  target: EventTarget;
  log: string[];
  palette: CommandPalette;
  help: HelpView;
  notices(): string[];
}

// The real shell with the real palette and help view, over a recording host,
// a recording score view and a window of its own.
async function shellCase(): Promise<ShellCase> {
  const core = await loadCore();
  freshPage();
  const log: string[] = [];
  const host = new FakeHost(log);
  host.answers.pick_save = null;
  const view = new FakeScoreView(log);
  const target = new EventTarget();
  const fakeWindow = Object.assign(target, { document, navigator: { platform: 'Linux x86_64' } }) as unknown as Window;
  let palette!: CommandPalette;
  let help!: HelpView;
  const strip: AudioStripPart = { show: () => undefined, onSeek: () => undefined };
  const components: ShellComponents = {
    createSongPlayer: () => new FakeSongPlayer(),
    createScoreView: async () => view,
    createAudioStrip: () => strip,
    createPalette: (options) =>
      (palette = CommandPalette({ ...options, search: (query) => core.searchCommands(query) })),
    createHelpView: (options) => (help = HelpView({ ...options, keyTarget: target })),
    createSongFlows: (): SongFlowsPart => ({
      pickSong: async () => undefined,
      findSavedSong: async () => undefined,
      loadSong: async () => undefined,
      reconnectAudio: async () => undefined,
      restoreAfterReconnect: async () => false,
      start: () => undefined,
    }),
  };
  const shell = await startShell({ core, host, window: fakeWindow, components });
  await flush();
  const engine = shell.engine;
  const runCommand = engine.runCommand.bind(engine);
  engine.runCommand = (id, args) => {
    log.push(`runCommand ${id}`);
    return runCommand(id, args);
  };
  return {
    shell,
    engine,
    host,
    view,
    target,
    log,
    palette,
    help,
    notices: () => [...document.querySelectorAll('#notices .notice')].map((n) => n.textContent ?? ''),
  };
}

test('in the shell: Ctrl+K opens the palette, and a chosen command gives two refreshes, the first without notices', async () => {
  const t = await shellCase();
  assert.equal(press(t.target, 'KeyK', { ctrl: true }), true);
  await flush();
  assert.equal(t.palette.isOpen(), true, 'the palette effect opened it');
  typeInto($<HTMLInputElement>('.palette-search'), 'metronome');
  t.log.length = 0;
  assert.equal(typeInShell(t, 'Enter'), true);
  assert.deepEqual(
    t.log.filter((l) => l === 'view show' || l.startsWith('runCommand')),
    ['view show', 'runCommand metronome', 'view show'],
    'the close refreshes before the command runs, which refreshes again',
  );
  // Shown once: the refresh before the command had none.
  assert.deepEqual(t.notices(), ['Metronome on']);
  assert.equal(t.engine.metronome, true);
  assert.equal(t.engine.status().stackPending, false, 'the Return did not reach the editor');
  assert.equal(t.palette.isOpen(), false);
});

test('in the shell: keys typed into the palette never reach the editor, nor does the closing Esc', async () => {
  const t = await shellCase();
  press(t.target, 'Digit3');
  press(t.target, 'Digit5');
  press(t.target, 'ArrowLeft', { shift: true });
  assert.deepEqual(t.engine.selection(), [1, 2]);
  t.palette.open();
  for (const code of ['Digit7', 'Space', 'ArrowDown', 'Backspace', 'KeyH']) typeInShell(t, code);
  typeInShell(t, 'Escape');
  await flush();
  assert.equal(t.palette.isOpen(), false);
  assert.equal(t.engine.entries.length, 2);
  assert.deepEqual(t.engine.selection(), [1, 2], 'the Esc that closed the palette kept the selection');
  assert.deepEqual(t.notices(), []);
});

test('in the shell: a key sent to the window while the palette is open reaches neither the editor nor the palette', async () => {
  const t = await shellCase();
  press(t.target, 'Digit3');
  press(t.target, 'ArrowLeft', { shift: true });
  t.palette.open();
  const shows = t.view.shows.length;
  // As the self-test sends its keys: to the window, into no box.
  for (const code of ['Digit7', 'ArrowDown', 'Enter', 'Escape']) assert.equal(press(t.target, code), false, code);
  press(t.target, 'Escape', { shift: true });
  await flush();
  assert.equal(t.palette.isOpen(), true, 'the palette stays open');
  assert.equal(selectedTitle(), 'Section marker…', 'its selection did not move');
  assert.equal(t.engine.entries.length, 1);
  assert.deepEqual(t.engine.selection(), [0, 1]);
  assert.equal(t.view.shows.length, shows, 'no refresh');
  typeInShell(t, 'Escape');
  assert.equal(t.palette.isOpen(), false);
  assert.deepEqual(t.engine.selection(), [0, 1], 'the Esc typed into the palette closed it and nothing else');
});

test('in the shell: choosing Save closes the palette and saves as the key does', async () => {
  const t = await shellCase();
  press(t.target, 'Digit3');
  t.palette.open();
  typeInto($<HTMLInputElement>('.palette-search'), 'save');
  assert.deepEqual(titles(), ['Save', 'Save as…']);
  typeInShell(t, 'Enter');
  await flush();
  assert.equal(t.palette.isOpen(), false);
  assert.deepEqual(t.host.named('pick_save').map((c) => c.args.suggested), ['Untitled.brindlet']);
});

test('in the shell: choosing Help closes the palette, then the help view opens; Esc and Shift+Esc close it and nothing else', async () => {
  const t = await shellCase();
  press(t.target, 'Digit3');
  press(t.target, 'Digit5');
  press(t.target, 'ArrowLeft', { shift: true });
  const selection = t.engine.selection();
  assert.deepEqual(selection, [1, 2]);

  t.palette.open();
  typeInto($<HTMLInputElement>('.palette-search'), 'help');
  typeInShell(t, 'Enter');
  await flush();
  assert.equal(t.palette.isOpen(), false);
  assert.equal(t.help.isOpen(), true, 'the help effect ran after the palette closed');
  assert.equal(document.activeElement, $('.help'), 'the guide has the focus');

  for (const flags of [{}, { shift: true }]) {
    if (!t.help.isOpen()) t.help.open();
    const shows = t.view.shows.length;
    for (const code of ['Digit7', 'KeyH', 'Space', 'Backspace']) assert.equal(press(t.target, code), false, `${code} keeps its default`);
    assert.equal(press(t.target, 'ArrowDown'), false, 'arrows keep their default and scroll the guide');
    assert.equal(press(t.target, 'PageDown'), false);
    assert.equal(t.help.isOpen(), true);
    assert.equal(press(t.target, 'Escape', flags), true, 'the close key is taken');
    await flush();
    assert.equal(t.help.isOpen(), false);
    assert.equal($('.help-backdrop').hidden, true);
    assert.deepEqual(t.engine.selection(), selection, 'the selection is still there');
    assert.equal(t.engine.entries.length, 2, 'no key reached the editor');
    assert.deepEqual(t.notices(), []);
    assert.equal(t.view.shows.length, shows + 1, 'closing refreshes once');
  }
  // With the help view closed, Esc is the editor's again.
  press(t.target, 'Escape');
  assert.equal(t.engine.selection(), null);
});

test('the help view shows the rendered guide in its overlay; only the backdrop closes it by mouse', async () => {
  const core = await loadCore();
  freshPage();
  const target = new EventTarget();
  const closes: number[] = [];
  const help = HelpView({ keymap: core.keymap(), onClose: () => closes.push(1), keyTarget: target });
  const backdrop = $('.help-backdrop');
  assert.equal(backdrop.hidden, true, 'built hidden');
  assert.equal(backdrop, document.body.lastElementChild);
  assert.deepEqual([...backdrop.children].map((c) => c.className), ['help', 'help-hint']);
  const guide = $('.help');
  assert.equal(guide.tagName, 'ARTICLE');
  assert.equal(guide.tabIndex, -1);
  assert.equal(guide.getAttribute('role'), 'dialog');
  assert.equal(guide.getAttribute('aria-label'), 'User guide');
  assert.equal($('.help-hint').textContent, 'Esc to close · arrows and Page Up/Down to scroll');
  assert.equal(guide.querySelector('h1 > span')?.textContent, 'Brindlet user guide');
  assert.equal(guide.querySelectorAll('h2 > span').length, 14);
  assert.equal(guide.querySelector('h2 > span')?.textContent, 'Installing');
  assert.equal(guide.querySelectorAll('table').length, 14);
  assert.equal(guide.querySelector('table:last-of-type tr')?.children.length, 6, 'the key chart has six columns');
  assert.equal(guide.textContent?.includes('Privacy & Security'), true, 'escaped text reads as typed');

  const seen: string[] = [];
  target.addEventListener('keydown', (e) => seen.push((e as KeyboardEvent).code), true);
  assert.equal(press(target, 'Escape'), false, 'a hidden help view ignores the keys');
  assert.deepEqual(closes, []);
  help.open();
  assert.equal(press(target, 'KeyA'), false);
  assert.equal(press(target, 'Escape', { alt: true }), true, 'the close key with any modifier');
  assert.equal(help.isOpen(), false);
  assert.deepEqual(closes, [1]);
  assert.deepEqual(seen, ['Escape'], 'while open no key-down went past the help view');
  closes.length = 0;

  help.open();
  assert.equal(help.isOpen(), true);
  assert.equal(document.activeElement, guide);
  mouseDown($('.help-hint'));
  mouseDown(guide.querySelector('p')!);
  mouseDown(guide);
  assert.equal(help.isOpen(), true, 'presses on the guide or the hint do not close it');
  mouseDown(backdrop);
  assert.equal(help.isOpen(), false);
  assert.deepEqual(closes, [1]);
  help.close();
  assert.deepEqual(closes, [1], 'closing a closed help view calls nothing');
});

// A palette and a help view on the page that run nothing, the help view's key
// listener on a target of its own.
async function quietOverlays(): Promise<{ palette: CommandPalette; help: HelpView }> {
  const core = await loadCore();
  const palette = CommandPalette({
    keymap: core.keymap(),
    platform: 'linux',
    search: (query) => core.searchCommands(query),
    run: () => undefined,
    onClose: () => undefined,
  });
  return { palette, help: HelpView({ keymap: core.keymap(), onClose: () => undefined, keyTarget: new EventTarget() }) };
}

// A fresh page with the page's stylesheet and the overlays' rules.
function freshPageWithOverlayStyles(): void {
  freshPage();
  if (!document.getElementById('overlay-style')) {
    const style = document.createElement('style');
    style.id = 'overlay-style';
    style.textContent = `${paletteCss}\n${helpCss}`;
    document.head.append(style);
  }
}

test('with the stylesheets, the open overlays sit above the page and the guide scrolls in its panel', async () => {
  freshPageWithOverlayStyles();
  const { palette, help } = await quietOverlays();
  const paletteBackdrop = $('.palette-backdrop');
  const helpBackdrop = $('.help-backdrop');
  assert.equal(getComputedStyle(paletteBackdrop).display, 'none', 'hidden despite its flex rule');
  assert.equal(getComputedStyle(helpBackdrop).display, 'none');

  palette.open();
  assert.equal(getComputedStyle(paletteBackdrop).position, 'fixed');
  assert.equal(getComputedStyle(paletteBackdrop).zIndex, '10');
  const list = $('.palette-list');
  assert.atMost(list.getBoundingClientRect().height, innerHeight / 2 + 9, 'the list is at most half the window high, with its padding');
  assert.ok(list.scrollHeight > list.clientHeight, 'thirty rows scroll in the list');
  type('ArrowUp');
  const last = $('.palette-list li.selected').getBoundingClientRect();
  const box = list.getBoundingClientRect();
  assert.ok(last.top >= box.top - 1 && last.bottom <= box.bottom + 1, 'the selected last row is scrolled into view');
  palette.close();

  help.open();
  assert.equal(getComputedStyle(helpBackdrop).zIndex, '11');
  const guide = $('.help');
  assert.ok(guide.scrollHeight > guide.clientHeight * 3, 'the guide is longer than its panel');
  assert.equal(getComputedStyle(guide).overflowY, 'auto');
  assert.atMost(helpBackdrop.getBoundingClientRect().bottom, innerHeight + 1, 'the panel fits the window');
  assert.atMost($('.help-hint').getBoundingClientRect().bottom, innerHeight + 1, 'the hint is on screen below it');
  guide.scrollTop = 400;
  assert.ok(guide.scrollTop > 0, 'the panel scrolls');
  help.close();
});

// Both overlays open in a frame of the given width, under the program's own
// stylesheet: the frame's window is as wide as the frame, so its vw units are.
function overlaysAt(width: number): { palette: DOMRect; help: DOMRect; hint: DOMRect } {
  const frame = document.createElement('iframe');
  frame.style.cssText = `position: fixed; left: 0; top: 0; width: ${width}px; height: 700px; border: 0`;
  document.body.append(frame);
  try {
    const doc = frame.contentDocument!;
    doc.open();
    doc.write('<!doctype html><html><head></head><body></body></html>');
    doc.close();
    const style = doc.createElement('style');
    style.textContent = `${shellCss}\n${paletteCss}\n${helpCss}`;
    doc.head.append(style);
    doc.body.innerHTML =
      '<div class="palette-backdrop"><div class="palette"><input class="palette-search">' +
      '<ul class="palette-list"><li><span>Section marker…</span><kbd></kbd></li></ul></div></div>' +
      `<div class="help-backdrop"><article class="help">${renderMarkdown(userGuide)}</article>` +
      '<div class="help-hint">Esc to close · arrows and Page Up/Down to scroll</div></div>';
    assert.equal(frame.contentWindow!.innerWidth, width);
    const rect = (selector: string) => doc.querySelector(selector)!.getBoundingClientRect();
    return { palette: rect('.palette'), help: rect('.help'), hint: rect('.help-hint') };
  } finally {
    frame.remove();
  }
}

test('the palette and the help panel stay inside the window at every width, their shadows included', () => {
  const shadow = 8;
  for (const width of [360, 480, 600, 622, 700, 800, 891, 950, 974, 1100, 1400]) {
    const { palette, help, hint } = overlaysAt(width);
    assert.ok(Math.abs(palette.width - Math.min(560, 0.9 * width)) < 0.5, `${width} px: the palette is ${palette.width} px wide`);
    assert.ok(Math.abs(help.width - Math.min(820, 0.92 * width)) < 0.5, `${width} px: the help panel is ${help.width} px wide`);
    for (const [name, box] of [['palette', palette], ['help panel', help]] as const) {
      assert.ok(box.left >= 0 && box.right + shadow <= width, `${width} px: the ${name} spans ${box.left}–${box.right}`);
    }
    assert.ok(hint.left >= 0 && hint.right <= width, `${width} px: the hint spans ${hint.left}–${hint.right}`);
  }
});

test('Select All marks no text of the page, while the text boxes and the guide still take selections and typing', async () => {
  freshPageWithOverlayStyles();
  document.getElementById('score')!.textContent = 'E string fret 3';
  const chip = document.createElement('span');
  chip.className = 'chip duration';
  chip.textContent = 'quarter';
  document.getElementById('status')!.append(chip);
  document.getElementById('status')!.hidden = false;
  const notice = document.createElement('div');
  notice.className = 'notice';
  notice.textContent = 'Upper octave off';
  document.getElementById('notices')!.append(notice);
  const { palette, help } = await quietOverlays();
  const selectable = (element: Element) => getComputedStyle(element).getPropertyValue('-webkit-user-select');
  const selection = getSelection()!;
  try {
    for (const selector of ['#score', '#status .chip', '#notices .notice', '.palette-list li']) {
      if (selector === '.palette-list li') palette.open();
      assert.equal(selectable($(selector)), 'none', selector);
    }
    palette.close();
    (document.activeElement as HTMLElement | null)?.blur();
    selection.removeAllRanges();
    document.execCommand('selectAll');
    assert.equal(selection.toString(), '', 'nothing of the page is selected');

    palette.open();
    const box = $<HTMLInputElement>('.palette-search');
    assert.equal(selectable(box), 'text');
    box.value = 'tuning';
    document.execCommand('selectAll');
    assert.deepEqual([box.selectionStart, box.selectionEnd], [0, 6], 'Select All in the box selects its text');
    document.execCommand('insertText', false, 'capo');
    assert.equal(box.value, 'capo', 'and typing replaces it');
    palette.close();

    help.open();
    assert.equal(selectable($('.help')), 'text', 'the guide can be selected from');
    selection.removeAllRanges();
    document.execCommand('selectAll');
    assert.ok(selection.toString().includes('tab and notation editor'), 'Select All takes the guide text');
    assert.ok(!selection.toString().includes('E string fret 3'), 'and nothing of the score behind it');
  } finally {
    selection.removeAllRanges();
    help.close();
  }
});
