// Holds the user guide to the program it describes: every key in its key
// chart is bound in the key map, its string-modifier table is the key map's,
// every palette command it names exists, and its keys are set as it sets
// them everywhere.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';

import { loadCore } from '../../tests/node/load-core.ts';
import type { KeyMap, PaletteCommand } from '../core/types.ts';
import { edgeBars, longestWindow, windowBars } from '../view/score-window.ts';
import { renderMarkdown } from './markdown.ts';

const guide = readFileSync(new URL('./guide.md', import.meta.url), 'utf8');

let keymap: KeyMap;
let commands: readonly PaletteCommand[];
before(async () => {
  const core = await loadCore();
  keymap = core.keymap();
  commands = core.paletteCommands();
});

// The lines of the section under a level-2 or level-3 heading.
function section(title: string): string[] {
  const lines = guide.split('\n');
  const start = lines.findIndex((line) => /^#{2,3} /.test(line) && line.replace(/^#+ /, '') === title);
  assert.notEqual(start, -1, `the guide has a section "${title}"`);
  const level = lines[start].indexOf(' ');
  const end = lines.findIndex((line, i) => i > start && /^#+ /.test(line) && line.indexOf(' ') <= level);
  return lines.slice(start + 1, end === -1 ? undefined : end);
}

// The cells of the table rows in some lines, separator rows left out.
function tableRows(lines: string[]): string[][] {
  return lines
    .filter((line) => line.startsWith('|') && !/^\|[-| ]+\|$/.test(line))
    .map((line) => line.trim().slice(1, -1).split('|').map((cell) => cell.trim()));
}

// The keys texts of the key map that one key chart cell stands for. The chart
// says "Cmd" for the command modifier, lists several keys with blanks
// between them ("[ ]", "h s g"), and shares a modifier prefix across
// alternatives: "Cmd+C / V / D", "Cmd+Z / Shift+Z".
function chartKeys(cell: string): string[] {
  if (cell === 'Caps Lock') return [cell];
  const alternatives = cell.split(' / ').flatMap((alt) => (/^\w+\/\w+$/.test(alt) ? alt.split('/') : [alt]));
  const firstParts = alternatives[0].split('+');
  const prefix = firstParts.slice(0, -1);
  return alternatives.flatMap((alt, i) => {
    const parts = alt.split('+');
    const modifiers = [...(i === 0 ? [] : prefix), ...parts.slice(0, -1)].map((m) => (m === 'Cmd' ? 'Mod' : m));
    const last = parts[parts.length - 1];
    const keys = last === 'arrows' ? ['Left', 'Right'] : last.split(' ');
    return keys.map((key) => [...modifiers, key].join('+'));
  });
}

test('the key chart reads as the guide lays it out', () => {
  const rows = tableRows(section('Key chart'));
  assert.deepEqual(rows[0], ['Entry', '', 'Editing', '', 'Audio and files', '']);
  assert.equal(rows.length, 13);
  for (const row of rows) assert.equal(row.length, 6, row.join(' | '));
  assert.deepEqual(rows[12], ['Caps Lock', 'frets 13–24', '', '', '', '']);
});

test('every key in the key chart is bound in the key map', () => {
  const bound = new Set(keymap.bindings.map((b) => b.keys));
  const listed: string[] = [];
  for (const row of tableRows(section('Key chart')).slice(1)) {
    for (const column of [0, 2, 4]) {
      const cell = row[column];
      if (cell === '') continue;
      if (cell === 'fret key + modifier') {
        assert.deepEqual(Object.keys(keymap.brindlet), ['Backquote', ...'1234567890'.split('').map((d) => `Digit${d}`), 'Minus', 'Equal']);
        continue;
      }
      for (const keys of chartKeys(cell)) {
        assert.ok(bound.has(keys), `"${keys}" (from "${cell}") is bound`);
        listed.push(keys);
      }
    }
  }
  assert.equal(new Set(listed).size, listed.length, 'no key is listed twice');
  // And it leaves no binding out.
  assert.deepEqual(keymap.bindings.map((b) => b.keys).filter((k) => !listed.includes(k)), []);
});

test('the chart expansion reads the shorthand the chart uses', () => {
  const cases: [string, string[]][] = [
    ['Cmd+C / V / D', ['Mod+C', 'Mod+V', 'Mod+D']],
    ['Cmd+Z / Shift+Z', ['Mod+Z', 'Mod+Shift+Z']],
    ['Tab / Shift+Tab', ['Tab', 'Shift+Tab']],
    ['Cmd+Shift+arrows', ['Mod+Shift+Left', 'Mod+Shift+Right']],
    ['Shift+[ ]', ['Shift+[', 'Shift+]']],
    ['Left/Right', ['Left', 'Right']],
    ['. \' ;', ['.', "'", ';']],
    ['/', ['/']],
    ['Shift+\\', ['Shift+\\']],
  ];
  for (const [cell, keys] of cases) assert.deepEqual(chartKeys(cell), keys, cell);
});

test('the string-modifier table is the key map\'s', () => {
  const families: Record<string, string> = {
    'Bass EADG': 'Bass EADG',
    'Bass BEADG': 'Bass BEADG',
    'Bass EADGC': 'Bass EADGC',
    'Bass BEADGC': 'Bass BEADGC',
    'Guitar 6-string': 'Guitar 6',
    'Guitar 7-string': 'Guitar 7 (B)',
  };
  const slots: Record<string, string> = { 'low B': 'B (low)', 'high e': 'e' };
  const [header, ...rows] = tableRows(section('String modifiers'));
  const combos = header.slice(1).map((name) => (name === 'none' ? name : name.replace(/Option( \(Alt\))?/, 'Alt')));
  assert.deepEqual(combos, ['none', 'Shift', 'Ctrl', 'Alt', 'Shift+Ctrl', 'Shift+Alt', 'Ctrl+Alt']);
  assert.deepEqual(rows.map((row) => row[0]), Object.keys(families));
  for (const [instrument, ...cells] of rows) {
    const shown = Object.fromEntries(
      cells.flatMap((cell, i) => (cell === '' ? [] : [[combos[i], slots[cell] ?? cell]])),
    );
    assert.deepEqual(shown, keymap.stringModifiers[families[instrument]], instrument);
  }
});

// Titles that the guide names: the first column of its command tables, the
// palette paths after "Cmd+K ›", and every phrase that ends in an ellipsis.
test('every palette command the guide names exists, and its tables name all of them', () => {
  const titles = new Set(commands.map((c) => c.title));
  const inTables: string[] = [];
  const lines = guide.split('\n');
  for (let i = 0; i < lines.length; i++) {
    if (!lines[i].startsWith('| Command |')) continue;
    for (let j = i + 2; j < lines.length && lines[j].startsWith('|'); j++) {
      inTables.push(...tableRows([lines[j]])[0][0].split(', '));
    }
  }
  for (const title of inTables) assert.ok(titles.has(title), `"${title}" is a palette command`);
  assert.deepEqual([...inTables].sort(), [...titles].sort());

  const paths = guide.split('**Cmd+K** › ').slice(1);
  assert.equal(paths.length, 2);
  for (const path of paths) {
    const named = [...titles].some((title) => path.startsWith(title) && !/\w/.test(path[title.length] ?? ''));
    assert.ok(named, `"${path.slice(0, 30)}…" starts with a palette command`);
  }

  // A phrase ending in "…" names a command when its last words are a title.
  const text = renderMarkdown(guide)
    .replace(/<code>.*?<\/code>/g, ' ')
    .replace(/<[^>]*>/g, ' ');
  const phrases = [...text.matchAll(/((?:[\w/-]+ ){0,3}[\w/-]+)…/g)];
  assert.ok(phrases.length >= 20);
  for (const match of phrases) {
    const words = match[1].split(' ');
    const named = words.some((_, k) => titles.has(`${words.slice(k).join(' ')}…`));
    assert.ok(named, `"${match[0]}" names a palette command`);
  }
});

test('the guide renders without markup of its own leaking through', () => {
  const html = renderMarkdown(guide);
  assert.equal(html.match(/<h1>/g)?.length, 1);
  assert.deepEqual(
    [...html.matchAll(/<h2><span>(.*?)<\/span><\/h2>/g)].map((m) => m[1]),
    [
      'Installing',
      'The screen',
      'Entering notes',
      'Note lengths and rhythm',
      'Techniques',
      'Fingering',
      'Editing',
      'Repeats, endings and sections',
      'The command palette (Cmd+K)',
      'Playing the tab',
      'Transcribing a song',
      'Saving and exporting',
      'Tips',
      'Key chart',
    ],
  );
  // Outside code elements no Markdown sign is left over.
  const outsideCode = html.replace(/<code>.*?<\/code>/g, '');
  assert.doesNotMatch(outsideCode, /\*|`|\]\(/);
  assert.match(html, /<strong>Shift\+\\<\/strong> plays the tab/);
  assert.match(html, /Privacy &amp; Security/);
  assert.ok(!guide.includes('Ctrl+K') && !guide.includes('Ctrl+S'), 'the guide says Cmd for the command modifier');
});

// Outside the key chart, a named key or key chord is set in bold wherever it
// stands: in running text, in a list and in a table's body. The names are the
// key map's own (its "Mod" is the guide's "Cmd") and the string modifiers'.
test('named keys are bold in the running text and the section tables', () => {
  const names = new Set(['Cmd', 'Ctrl', 'Shift', 'Option', 'Alt']);
  for (const binding of keymap.bindings) {
    for (const part of binding.keys.split('+')) if (part.length > 1 && part !== 'Mod') names.add(part);
  }
  assert.ok(names.has('Caps Lock') && names.has('Return') && names.has('Esc'), [...names].join(', '));
  const name = new RegExp(`\\b(?:${[...names].join('|')})\\b`, 'g');
  const html = renderMarkdown(guide.slice(0, guide.indexOf('## Key chart')));
  const unmarked: string[] = [];
  for (const [, , inner] of html.matchAll(/<(p|li|td)>(.*?)<\/\1>/g)) {
    const plain = inner.replace(/<strong>.*?<\/strong>|<code>.*?<\/code>/g, ' ');
    for (const found of plain.matchAll(name)) unmarked.push(`${found[0]} in "${plain.slice(Math.max(0, found.index - 25), found.index + 25)}"`);
  }
  assert.deepEqual(unmarked, []);
});

// The limits a user meets, as the host and the score view have them, stated
// where a user reads about them: the guide and the README's list of what the
// program does not do.
test('the guide and the README state the read limits and the window of a long score as the program has them', () => {
  const host = readFileSync(new URL('../../src/lib/file_io.h', import.meta.url), 'utf8');
  const limits = [...host.matchAll(/larger than (\d+ [MG]iB)/g)].map((m) => m[1]);
  assert.deepEqual(limits, ['1 GiB', '64 MiB'], 'the host refuses a song over 1 GiB and a document over 64 MiB');
  const readme = readFileSync(new URL('../../README.md', import.meta.url), 'utf8');
  const notDone = readme.slice(readme.indexOf('## What it does not do yet'));
  const bars = (n: number) => `${n.toLocaleString('en')} bars`;
  for (const [what, text] of [['the guide', guide.replace(/\n/g, ' ')], ['the README', notDone.replace(/\s+/g, ' ')]] as const) {
    for (const fact of [...limits, bars(windowBars), longestWindow.toLocaleString('en'), 'Printing bars'])
      assert.ok(text.includes(fact), `${what} says "${fact}"`);
  }
  assert.match(notDone.replace(/\s+/g, ' '), new RegExp(`within ${edgeBars} bars of an edge`), 'the README says when the window moves');
});
