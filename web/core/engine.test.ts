import assert from 'node:assert/strict';
import { test } from 'node:test';

import { core, docOf, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import type { EditorEngine } from './core.ts';
import type { KeyStroke, StatusRecord } from './types.ts';

useCore();

const defaultStatus: StatusRecord = {
  duration: 4, upperOctave: false, triplet: false, tuplet: null, palmMute: false, letRing: false,
  insertMode: false, stackPending: false, field: null, selection: null, metronome: false, countIn: false,
  pendingSection: null, dirty: false,
};

test('the key map is exported for key labels', () => {
  const keymap = core.keymap();
  assert.equal(keymap.generatedFrom, 'KEYMAP.md');
  assert.equal(Object.keys(keymap.brindlet).length, 13);
  assert.deepEqual(keymap.brindlet.Equal, { normal: 12, caps: 24 });
  assert.deepEqual(keymap.stringModifiers['Bass EADG'], { none: 'E', Shift: 'A', Ctrl: 'D', Alt: 'G' });
  assert.equal(keymap.bindings.length, 56);
  const playPause = keymap.bindings.find((b) => b.action === 'audio.playPause');
  assert.equal(playPause?.keys, '\\');
  assert.equal(keymap.bindings.find((b) => b.action === 'field.cancel')?.keys, 'Esc');
});

test('an engine built without a document holds an empty bass document', () => {
  const engine = engineOf({ platform: 'linux' });
  assert.deepEqual(engine.status(), defaultStatus);
  assert.deepEqual(engine.doc, core.newDocument());
  assert.equal(engine.track.tuning.family, 'Bass EADG');
  assert.equal(engine.cursor, 0);
  assert.equal(engine.audio, null);
  assert.equal(engine.audioPlaying, false);
  assert.equal(engine.upperOctave, false);
  assert.equal(engine.tuplet, null);
  assert.deepEqual(engine.modifierOverrides, {});
  assert.deepEqual(engine.takeEffects(), []);
  assert.equal(engine.selection(), null);
});

test('an engine starts from the given document, overrides and clock', () => {
  let asked = 0;
  const doc = docOf([3, 5, 7]);
  const overrides = { 'Guitar 6': { Shift: 'e', none: 'E' }, 'Bass EADG': { none: 'G' } };
  const engine = engineOf({ platform: 'mac', doc, modifierOverrides: overrides, audioClock: () => ++asked });
  assert.deepEqual(engine.doc, doc);
  assert.deepEqual(engine.entries.map((e) => e.notes[0].fret), [3, 5, 7]);
  assert.equal(engine.cursor, 0);
  assert.deepEqual(engine.modifierOverrides, overrides);
  assert.deepEqual(Object.keys(engine.modifierOverrides), ['Guitar 6', 'Bass EADG']);
  assert.equal(asked, 0, 'the clock is read only by the song actions');
});

test('the tuning and the entry count read as the document has them', () => {
  const guitar = core.newDocument({ ...core.newDocument().tracks[0].tuning, id: 'custom', family: 'Guitar 6' });
  guitar.tracks[0].entries = docOf([3, 5, 7]).tracks[0].entries;
  const engine = engineOf({ platform: 'linux', doc: guitar });
  assert.deepEqual(engine.tuning, guitar.tracks[0].tuning);
  assert.equal(engine.entryCount, 3);
  engine.cursor = 3;
  engine.key({ code: 'Digit5' });
  assert.equal(engine.entryCount, 4);
  engine.load(core.newDocument(engine.tuning));
  assert.equal(engine.entryCount, 0);
  assert.deepEqual(engine.tuning, guitar.tracks[0].tuning);
});

test('options the core cannot read are refused with the reason', () => {
  assert.throws(() => core.createEngine({ platform: 'amiga' as 'mac' }), /platform/);
  const broken = docOf([3]);
  broken.tracks[0].entries[0].notes[0].fret = 30;
  assert.throws(() => core.createEngine({ platform: 'linux', doc: broken }), /^Error: document: /);
});

test('load, status and an empty history through the binding', () => {
  const engine = engineOf({ platform: 'windows' });
  engine.load(docOf([1, 2, 3, 4]));
  assert.equal(engine.cursor, 4);
  assert.deepEqual(engine.status(), defaultStatus);
  assert.deepEqual(engine.undo(), ['Nothing to undo']);
  assert.deepEqual(engine.redo(), ['Nothing to redo']);
  assert.equal(engine.dirty, false, 'a refused undo leaves the document saved');
  assert.equal(engine.entries.length, 4);

  const bad = docOf([1]);
  bad.tracks = [];
  assert.throws(() => engine.load(bad), /at least one track/);
  assert.equal(engine.entries.length, 4, 'a refused document changes nothing');
});

test('the shell restores its fields after a reconnect', () => {
  const engine = engineOf({ platform: 'linux' });
  engine.load(docOf([0, 0, 0]));
  engine.cursor = 99;
  assert.equal(engine.cursor, 3);
  engine.cursor = -2;
  assert.equal(engine.cursor, 0);
  engine.cursor = 2;
  engine.duration = 16;
  assert.throws(() => { engine.duration = 3; }, /note value/);
  engine.metronome = true;
  engine.countIn = true;
  engine.triplet = true;
  engine.tuplet = 6;
  assert.equal(engine.triplet, false, 'a tuplet mode ends triplet mode');
  assert.throws(() => { engine.tuplet = 4 as 5; }, /tuplet/);
  engine.dirty = true;
  assert.deepEqual(engine.status(), {
    ...defaultStatus, duration: 16, tuplet: 6, metronome: true, countIn: true, dirty: true,
  });
  engine.triplet = true;
  assert.equal(engine.tuplet, null);
  engine.markSaved();
  assert.equal(engine.dirty, false);
});

test('a key script enters notes, answers its notices and queues effects', () => {
  const engine = engineOf({ platform: 'linux' });
  const script: Array<[KeyStroke, string[]]> = [
    [{ code: 'Digit3' }, []],
    [{ code: 'Digit5', shift: true }, []],
    [{ code: 'Enter' }, ['Stack: the next fret key adds a note to the last entry']],
    // The bare Shift key leaves the stack pending for the fret key after it.
    [{ code: 'ShiftLeft', shift: true }, []],
    [{ code: 'Digit7', ctrl: true }, []],
    [{ code: 'Digit1', capsLock: true }, ['Upper octave on']],
    [{ code: 'Digit1', capsLock: true, repeat: true }, []],
    [{ code: 'Digit2', shift: true, ctrl: true, capsLock: true }, ['No string on Shift+Ctrl in Bass EADG']],
    [{ code: 'KeyM', capsLock: true }, ['Palm mute on']],
    [{ code: 'Tab', capsLock: true }, []],
    [{ code: 'Backquote', alt: true, capsLock: true }, []],
    [{ code: 'Period', capsLock: true }, []],
  ];
  for (const [stroke, notices] of script) {
    assert.equal(engine.claims(stroke), true, stroke.code);
    assert.deepEqual(engine.key(stroke), notices, stroke.code);
  }
  assert.deepEqual(engine.entries, [
    { notes: [{ string: 0, fret: 3, tech: [] }], duration: 4 },
    { notes: [{ string: 1, fret: 5, tech: [] }, { string: 2, fret: 7, tech: [] }], duration: 4 },
    { notes: [{ string: 0, fret: 13, tech: [] }], duration: 4 },
    { notes: [{ string: 3, fret: 0, tech: ['palmMute'] }], duration: 8, dotted: true },
  ]);
  assert.equal(engine.cursor, 4);
  assert.equal(engine.upperOctave, true);
  assert.equal(engine.dirty, true);
  assert.deepEqual(engine.status(), {
    ...defaultStatus, duration: 8, upperOctave: true, palmMute: true, dirty: true,
  });

  assert.deepEqual(engine.key({ code: 'KeyS', ctrl: true }), ['Upper octave off']);
  assert.deepEqual(engine.key({ code: 'Backslash', shift: true }), []);
  assert.deepEqual(engine.takeEffects(), [{ type: 'save', as: false }, { type: 'togglePlay', fromEntry: 0 }]);
  assert.deepEqual(engine.key({ code: 'KeyZ', ctrl: true }), []);
  assert.equal(engine.entries[3].dotted, undefined, 'undo takes the dot away');
  assert.deepEqual(engine.syncCapsLock(true), ['Upper octave on']);
  assert.deepEqual(engine.syncCapsLock(true), []);
});

test('claims keeps the page its own keys', () => {
  const linux = engineOf({ platform: 'linux' });
  const mac = engineOf({ platform: 'mac' });
  const cases: Array<[EditorEngine, KeyStroke, boolean]> = [
    [linux, { code: 'KeyQ' }, false],
    [linux, { code: 'Space', shift: true }, false],
    [linux, { code: 'Digit3', meta: true }, false],
    [linux, { code: 'ControlLeft', ctrl: true }, true],
    [linux, { code: 'KeyZ', ctrl: true }, true],
    [mac, { code: 'KeyZ', ctrl: true }, false],
    [mac, { code: 'KeyZ', meta: true }, true],
  ];
  for (const [engine, stroke, claimed] of cases) assert.equal(engine.claims(stroke), claimed, JSON.stringify(stroke));
  // An open field takes every key.
  linux.key({ code: 'Slash' });
  assert.equal(linux.claims({ code: 'KeyQ' }), true);
  assert.deepEqual(linux.status().field, { kind: 'chord', text: '' });
  assert.deepEqual(linux.key({ code: 'Escape' }), ['Chord cancelled']);
  assert.equal(linux.claims({ code: 'KeyQ' }), false);
});
