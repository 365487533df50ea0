// The editing actions, the input fields and the settings file through the
// page's engine object.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { core, docOf, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import type { EditorEngine } from './core.ts';
import type { KeyStroke } from './types.ts';

useCore();

// "Ctrl+Shift+ArrowRight" and the like, pressed in turn; all notices in order.
function press(engine: EditorEngine, script: string): string[] {
  return script.split(' ').flatMap((chord) => {
    const parts = chord.split('+');
    const stroke: KeyStroke = { code: parts.pop() ?? '' };
    for (const part of parts) {
      if (part === 'Shift') stroke.shift = true;
      if (part === 'Ctrl') stroke.ctrl = true;
      if (part === 'Alt') stroke.alt = true;
      if (part === 'Meta') stroke.meta = true;
      if (part === 'Caps') stroke.capsLock = true;
    }
    assert.ok(engine.claims(stroke), chord);
    return engine.key(stroke);
  });
}

const frets = (engine: EditorEngine) => engine.entries.map((e) => (e.notes.length ? e.notes[0].fret : null));

test('selection, copy, paste and duplicate through the keys', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf([1, 2, 3, 4, 5, 6]) });
  assert.deepEqual(press(engine, 'ArrowLeft'), ['At the start']);
  assert.deepEqual(press(engine, 'Ctrl+Shift+ArrowRight'), []);
  assert.deepEqual(engine.selection(), [0, 4]);
  assert.deepEqual(engine.status().selection, [0, 4]);
  press(engine, 'Shift+ArrowLeft Shift+ArrowLeft Ctrl+KeyC');
  assert.equal(engine.dirty, false);
  press(engine, 'ArrowRight ArrowRight Ctrl+KeyV');
  assert.deepEqual(frets(engine), [1, 2, 3, 4, 1, 2]);
  assert.equal(engine.cursor, 6);
  assert.equal(engine.selection(), null);
  press(engine, 'Shift+ArrowLeft Ctrl+KeyD');
  assert.deepEqual(frets(engine), [1, 2, 3, 4, 1, 2, 2]);
  assert.deepEqual(engine.selection(), [6, 7]);
  assert.deepEqual(press(engine, 'Backspace'), []);
  assert.deepEqual(frets(engine), [1, 2, 3, 4, 1, 2]);
  assert.deepEqual(press(engine, 'ArrowUp'), ['Out of range on the A string']);
  assert.deepEqual(press(engine, 'Digit7 ArrowUp'), []);
  assert.deepEqual(engine.entries[6].notes[0], { string: 1, fret: 2, tech: [] });
});

test('the open field and its text reach the status record', () => {
  const engine = engineOf({ platform: 'mac', doc: docOf([3]) });
  engine.cursor = 1;
  assert.deepEqual(press(engine, 'Slash'), ['Chord field open']);
  press(engine, 'Shift+Digit5 KeyX Period Digit7');
  assert.deepEqual(engine.status().field, { kind: 'chord', text: '⇧5 x . 7' });
  assert.deepEqual(press(engine, 'Enter'), ['Chord field closed']);
  assert.equal(engine.status().field, null);
  assert.deepEqual(engine.entries[1].notes, [
    { string: 0, fret: 17, tech: [] },
    { string: 1, fret: 0, tech: ['dead'] },
    { string: 3, fret: 7, tech: [] },
  ]);
  press(engine, 'KeyF Digit2 KeyI');
  assert.deepEqual(engine.status().field, { kind: 'fingering', text: '2 i' });
  assert.deepEqual(press(engine, 'Digit5'), ['Fingering field closed']);
  assert.deepEqual(engine.entries[1].notes[0], { string: 0, fret: 17, tech: [], lf: 2, rf: 'i' });
  assert.equal(engine.entries.length, 3);
  // The repeat key uses Command on the Mac.
  assert.deepEqual(press(engine, 'Meta+KeyR'), ['Repeat count: type a number and Return']);
  assert.deepEqual(press(engine, 'Escape'), ['Repeat cancelled']);
});

test('the repeat-count field commits a repeat', () => {
  const engine = engineOf({ platform: 'linux', doc: docOf([1, 1, 1, 1]) });
  assert.deepEqual(press(engine, 'Ctrl+KeyR'), ['Repeat count: type a number and Return']);
  assert.deepEqual(engine.status().field, { kind: 'count', text: '2' });
  assert.deepEqual(press(engine, 'Digit0 Digit7 Digit1 Enter'), ['Up to 99 times', 'Repeat ×7']);
  assert.deepEqual(engine.entries[0].marks, { repeatStart: true, repeatEnd: 7 });
  assert.deepEqual(press(engine, 'Ctrl+KeyZ'), []);
  assert.equal(engine.entries[0].marks, undefined);
});

test('settings: damaged files read as empty, other members survive a write', () => {
  for (const text of [null, '', 'null', '[1]', '42', 'not json', '"text"']) {
    const settings = core.readSettings(text);
    assert.deepEqual(settings, { json: '{}' }, String(text));
    const engine = engineOf({ platform: 'linux', modifierOverrides: settings.stringModifiers });
    assert.equal(engine.settingsText(settings), '{\n  "stringModifiers": {}\n}');
  }
  const settings = core.readSettings(
    '{"10":"ten","stringModifiers":{"Bass EADG":{"none":"A","Shift":"E","Meta":"D"},"Guitar 6":null},"b":[1]}',
  );
  assert.equal(settings.json, '{"10":"ten","stringModifiers":{"Bass EADG":{"none":"A","Shift":"E","Meta":"D"},"Guitar 6":null},"b":[1]}');
  assert.deepEqual(settings.stringModifiers, { 'Bass EADG': { none: 'A', Shift: 'E' } });
  const engine = engineOf({ platform: 'linux', modifierOverrides: settings.stringModifiers });
  // The override plays the strings: no modifier is the A string now.
  press(engine, 'Digit3');
  assert.equal(engine.entries[0].notes[0].string, 1);
  assert.equal(
    engine.settingsText(settings),
    '{\n  "10": "ten",\n  "stringModifiers": {\n    "Bass EADG": {\n      "none": "A",\n      "Shift": "E"\n    }\n  },\n  "b": [\n    1\n  ]\n}',
  );
  assert.throws(() => engine.settingsText({ json: '[]' }), /settings: not an object/);
});

test('a string-modifier change through the palette is what the settings file gets', () => {
  const settings = core.readSettings('{"theme":"dark"}');
  const engine = engineOf({ platform: 'linux', modifierOverrides: settings.stringModifiers });
  assert.deepEqual(engine.runCommand('stringModifier', { string: 'A' }), [
    'Hold the modifiers you want for the A string and press any fret key',
  ]);
  assert.deepEqual(engine.status().field, { kind: 'modifier', text: 'A string: hold modifiers, press a fret key' });
  assert.deepEqual(press(engine, 'Ctrl+Digit3'), ['A string: Ctrl; D string moved to Shift']);
  assert.deepEqual(engine.takeEffects(), [{ type: 'saveSettings' }]);
  assert.equal(
    engine.settingsText(settings),
    '{\n  "theme": "dark",\n  "stringModifiers": {\n    "Bass EADG": {\n      "none": "E",\n' +
      '      "Ctrl": "A",\n      "Alt": "G",\n      "Shift": "D"\n    }\n  }\n}',
  );
  assert.equal(engine.dirty, false);
});
