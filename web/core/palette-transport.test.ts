import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { loadCore } from '../../tests/node/load-core.ts';
import type { Core } from './core.ts';
import type { AudioState } from './types.ts';

let core: Core;
before(async () => {
  core = await loadCore();
});

const song = (loopStart: number | null, loopEnd: number | null): AudioState => ({
  path: '/music/song.mp3',
  duration: 100,
  loopStart,
  loopEnd,
  speed: 100,
});

test('the palette table crosses with its optional members only where set', () => {
  const rows = core.paletteCommands();
  assert.equal(rows.length, 30);
  assert.equal(rows[0].id, 'section');
  assert.deepEqual(rows[0].args?.map((a) => [a.name, a.optional ?? false]), [
    ['label', false],
    ['time', true],
    ['keySig', true],
    ['tempo', true],
    ['newLine', true],
  ]);
  assert.deepEqual(rows.find((r) => r.id === 'save'), { id: 'save', title: 'Save', action: 'file.save' });
  assert.equal(rows.find((r) => r.id === 'tempo')?.args?.[0].placeholder, '20–400');
});

test('search answers rows of the table in table order', () => {
  const ids = (query: string) => core.searchCommands(query).map((r) => r.id);
  assert.deepEqual(ids('ex'), ['section', 'removeSection', 'exportPdf', 'exportGp', 'exportText']);
  assert.deepEqual(ids('count-in'), []);
  assert.deepEqual(ids('on/off'), ['metronome', 'countIn']);
  assert.equal(core.searchCommands('').length, 30);
  assert.equal(core.searchCommands('guitar pro')[0], core.paletteCommands()[19]);
});

test('loop arithmetic over a song record, null for an unset end', () => {
  assert.equal(core.hasLoop(song(10, 12)), true);
  assert.equal(core.hasLoop(song(10, null)), false);
  assert.equal(core.playStart(song(10, 12), 5), 10);
  assert.equal(core.playStart(song(10, 12), 11), 11);
  assert.equal(core.playStart(song(null, null), 99.99), 0);
  assert.equal(core.playStart(song(null, 12), 40), 40);
  assert.equal(core.loopWrap(song(10, 12), 11.99, 12.01), 10);
  assert.equal(core.loopWrap(song(10, 12), 12.5, 12.51), null);
  assert.equal(core.loopWrap(song(null, 12), 11.99, 12.01), null);
  assert.equal(core.clampTime(song(null, null), 150), 100);
  assert.equal(core.clampTime(song(null, null), NaN), 0);
  assert.equal(core.formatTime(0.1 + 0.7), '0:00.8');
  assert.equal(core.formatTime(3599.99), '59:59.9');
  assert.equal(core.formatTime(Infinity), '0:00.0');
  assert.equal(core.loopEndSlack, 0.05);
});

test('the engine takes a loaded song, with or without its saved link', () => {
  const engine = core.createEngine({ platform: 'linux', audioClock: () => 42 });
  try {
    assert.equal(engine.savedAudio(), null);
    assert.deepEqual(engine.audioLoaded('C:\\Music\\Take 1.mp3', 100), ['Loaded Take 1.mp3 (1:40.0)']);
    assert.deepEqual(engine.audio, { ...song(null, null), path: 'C:\\Music\\Take 1.mp3' });
    assert.equal(engine.dirty, true, 'a song the user picked is an unsaved change');
    assert.equal(engine.audioPlaying, false);

    // A document's own song: the link survives the file text and comes back
    // with its loop and speed, leaving the document saved.
    engine.markSaved();
    const link = { path: '/music/song.mp3', loopStart: 10, loopEnd: 12, speed: 80 };
    const file = core.serializeDocument(engine.doc, link);
    const reopened = core.parseDocument(file).audio;
    assert.deepEqual(engine.audioLoaded('/music/song.mp3', 100, reopened), ['Loaded song.mp3 (1:40.0)']);
    assert.deepEqual(engine.audio, { ...song(10, 12), speed: 80 });
    assert.deepEqual(engine.savedAudio(), link);
    assert.equal(engine.dirty, false);

    // A loop that no longer fits a shorter file is dropped; its speed stays.
    engine.audioLoaded('/music/song.mp3', 11.5, link);
    assert.deepEqual(engine.savedAudio(), { ...link, loopStart: null, loopEnd: null });

    // "Audio playing" waits for the song player to report the song moving.
    assert.deepEqual(engine.audioStarted(), [], 'a song not asked to play');
    assert.deepEqual(engine.key({ code: 'Backslash' }), []);
    assert.equal(engine.audioPlaying, true);
    assert.deepEqual(engine.audioStarted(), ['Audio playing at 80%']);
    // The clock stands past the end of this 11.5 s song: play starts over.
    assert.deepEqual(engine.takeEffects(), [{ type: 'audioPlay', from: 0 }]);

    assert.equal(engine.audioEnded(), undefined);
    assert.equal(engine.audioPlaying, false);
    assert.deepEqual(engine.audioStarted(), [], 'a song at its end');
    assert.deepEqual(engine.takeEffects(), [], 'loading and the end of a song ask nothing of the shell');

    for (const duration of [0, -1, NaN, Infinity]) {
      assert.throws(() => engine.audioLoaded('/music/x.mp3', duration), /duration/);
    }
    assert.throws(() => engine.audioLoaded('/music/x.mp3', 10, { ...link, speed: '80' as unknown as number }),
      /song link/);
    assert.deepEqual(engine.savedAudio(), { ...link, loopStart: null, loopEnd: null }, 'a refusal changes nothing');

    engine.load(core.newDocument());
    assert.equal(engine.savedAudio(), null, 'a new document drops the song');
  } finally {
    engine.dispose();
  }
});

test('palette commands run in the engine and answer their notices', () => {
  const engine = core.createEngine({ platform: 'linux' });
  try {
    assert.deepEqual(engine.runCommand('foo'), ['Unknown command "foo"']);
    assert.deepEqual(engine.runCommand('pickup'), ['A pickup is from 0 (none) to less than 4 beats, like 1 or 1.5']);
    assert.deepEqual(engine.runCommand('help'), []);
    assert.deepEqual(engine.takeEffects(), [{ type: 'help' }]);

    // The palette window gives every box, the empty ones as empty texts.
    const section = { label: 'Verse', time: '3/4', keySig: '', tempo: ' 90 ', newLine: '' };
    assert.deepEqual(engine.runCommand('section', section), ['Section "Verse" starts with the next note']);
    assert.equal(engine.status().pendingSection, 'Verse');
    engine.key({ code: 'Digit3' });
    assert.deepEqual(engine.entries[0].marks, {
      section: { label: 'Verse', newLine: true, timeSignature: [3, 4], tempo: 90 },
    });
    assert.deepEqual(engine.runCommand('tempo', { bpm: '100' }), ['Tempo 100']);
    assert.equal(engine.doc.tempo, 100);
    assert.equal(engine.entries[0].marks?.section?.tempo, undefined, 'the first bar takes the document\'s tempo');

    assert.deepEqual(engine.runCommand('stringModifier', { string: 'a' }), [
      'Hold the modifiers you want for the A string and press any fret key',
    ]);
    assert.deepEqual(engine.status().field, { kind: 'modifier', text: 'A string: hold modifiers, press a fret key' });

    assert.throws(() => engine.runCommand('tempo', { bpm: 90 as unknown as string }), /"bpm" must be text/);
    assert.equal(engine.doc.tempo, 100, 'arguments the core cannot read run nothing');
  } finally {
    engine.dispose();
  }
});
