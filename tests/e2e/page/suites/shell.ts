// The application shell with a recording host: start-up, the window title
// and the host's unsaved flag, the file flows with their notices and
// failures, the discard question, exports, settings, notices, chips and key
// routing.
import { runSelfTest, shellDriver } from '../../../../web/shell/selftest.ts';
import { assert, sleep, test, until } from '../suite.ts';
import { deferred, flush, startTestShell, type TestShell } from '../shell/fakes.ts';

const ctrl = { ctrl: true };

// One note on the lowest string: an edit that marks the document unsaved.
function typeNote(t: TestShell, code = 'Digit3'): void {
  assert.equal(t.key(code), true, `${code} is claimed`);
}

// A document file of the core with the given frets, for read_text answers.
async function fileWith(t: TestShell, frets: number[]): Promise<string> {
  const doc = t.shell.core.newDocument();
  doc.tracks[0].entries = frets.map((fret) => ({ notes: [{ string: 0, fret, tech: [] }], duration: 4 }));
  return t.shell.core.serializeDocument(doc);
}

test('settings the page asked for before the shell started are taken as they are, with no second read', async () => {
  const t = await startTestShell(() => undefined, { settingsAnswer: Promise.resolve('{"theme": "dark"}') });
  assert.equal(t.host.named('read_settings').length, 0);
  assert.equal(t.shell.settings.json, '{"theme":"dark"}');
  const failed = await startTestShell(() => undefined, { settingsAnswer: Promise.reject(new Error('no settings file')) });
  assert.equal(failed.host.named('read_settings').length, 0);
  assert.equal(failed.shell.settings.json, '{}', 'a failed read gives empty settings');
});

test('start-up reads the settings, sends the first title before the restore and asks for a self-test last', async () => {
  const t = await startTestShell();
  const hostCalls = t.log.filter((l) => l.startsWith('host') || l === 'restore');
  assert.deepEqual(hostCalls, ['host read_settings', 'host set_title', 'restore', 'host selftest_keys']);
  assert.deepEqual(t.host.titles(), ['Untitled — Brindlet']);
  assert.deepEqual(t.host.flags(), [], 'the clean flag equals the last one sent');
  assert.equal(t.view.shows.length, 1, 'one refresh');
  assert.ok(document.querySelector('#score > #status'), 'the status strip is moved into the score');
  assert.equal(document.getElementById('status')!.hidden, false, 'shown at the first caret report');
});

test('the title and the unsaved flag over an edit, a save and another edit', async () => {
  const t = await startTestShell((host) => {
    host.answers.pick_save = '/tmp/tabs/song.brindlet';
  });
  typeNote(t);
  typeNote(t, 'Digit5');
  await flush();
  assert.deepEqual(t.host.flags(), [true], 'a run of edits sends the flag once');
  assert.deepEqual(t.host.titles().slice(-1), ['● Untitled — Brindlet']);

  assert.equal(t.key('KeyS', ctrl), true);
  await flush();
  assert.deepEqual(t.host.named('pick_save')[0].args, {
    suggested: 'Untitled.brindlet',
    kind: 'Brindlet',
    extension: 'brindlet',
  });
  const write = t.host.named('write_text')[0].args;
  assert.equal(write.path, '/tmp/tabs/song.brindlet');
  assert.equal(t.shell.core.parseDocument(String(write.contents)).doc.tracks[0].entries.length, 2);
  assert.deepEqual(t.host.flags(), [true, false]);
  assert.equal(t.host.titles().at(-1), 'song.brindlet — Brindlet');
  assert.equal(t.notices().at(-1), 'Saved song.brindlet');

  // A save with a path writes at once.
  typeNote(t);
  await flush();
  assert.equal(t.host.titles().at(-1), '● song.brindlet — Brindlet');
  t.key('KeyS', ctrl);
  await flush();
  assert.equal(t.host.named('pick_save').length, 1, 'no second dialog');
  assert.equal(t.host.named('write_text').length, 2);
  assert.deepEqual(t.host.flags(), [true, false, true, false]);
});

test('an edit made while the file is written keeps the document unsaved', async () => {
  const writing = deferred<null>();
  const t = await startTestShell((host) => {
    host.answers.pick_save = '/tmp/tabs/race.brindlet';
    host.answers.write_text = () => writing.promise;
  });
  typeNote(t);
  t.key('KeyS', ctrl);
  await flush();
  typeNote(t, 'Digit7');
  writing.resolve(null);
  await flush();
  assert.equal(t.notices().at(-1), 'Saved race.brindlet');
  assert.equal(t.shell.engine.dirty, true, 'the second note is in no file');
  assert.equal(t.host.titles().at(-1), '● race.brindlet — Brindlet');
  assert.deepEqual(t.host.flags(), [true], 'the host keeps guarding the close');
});

test('a failed save shows the host error and changes nothing', async () => {
  const t = await startTestShell((host) => {
    host.answers.pick_save = '/root/locked.brindlet';
    host.answers.write_text = () => {
      throw 'Permission denied (os error 13)';
    };
  });
  typeNote(t);
  t.key('KeyS', ctrl);
  await flush();
  assert.equal(t.notices().at(-1), "Couldn't save: Permission denied (os error 13)");
  assert.equal(t.shell.engine.dirty, true);
  assert.equal(t.shell.files.currentPath, null);
  assert.equal(t.host.titles().at(-1), '● Untitled — Brindlet');
  t.key('KeyS', ctrl);
  await flush();
  assert.equal(t.host.named('pick_save').length, 2, 'the next save still asks for a path');
});

test('a cancelled or failed save dialog shows nothing', async () => {
  for (const answer of [null, () => Promise.reject('no dialog')]) {
    const t = await startTestShell((host) => {
      host.answers.pick_save = answer;
    });
    typeNote(t);
    t.key('KeyS', ctrl);
    await flush();
    assert.equal(t.host.named('write_text').length, 0);
    assert.deepEqual(t.notices(), []);
    assert.equal(t.host.titles().at(-1), '● Untitled — Brindlet');
  }
});

test('a failed open shows its reason and keeps the open document', async () => {
  const cases: [unknown, string][] = [
    [
      () => {
        throw 'No such file or directory (os error 2)';
      },
      "Couldn't open: No such file or directory (os error 2)",
    ],
    ['just some text', "Couldn't open: This isn't a Brindlet file"],
    ['{"format": "brindlet", "version": 99, "document": {}}', "Couldn't open: This file was saved by a newer version of Brindlet"],
  ];
  for (const [answer, notice] of cases) {
    const t = await startTestShell((host) => {
      host.answers.pick_open = '/tmp/tabs/bad.brindlet';
      host.answers.read_text = answer;
      host.answers.confirm_discard = true;
    });
    typeNote(t);
    t.key('KeyO', ctrl);
    await flush();
    assert.equal(t.notices().at(-1), notice);
    assert.equal(t.shell.engine.entries.length, 1, 'the typed note is still there');
    assert.equal(t.shell.engine.dirty, true);
    assert.equal(t.shell.files.currentPath, null);
  }
});

test('opening a document loads it, names the title and stops the tab', async () => {
  const t = await startTestShell((host) => {
    host.answers.pick_open = '/home/me/riffs/song.brindlet';
  });
  t.host.answers.read_text = await fileWith(t, [3, 5, 7]);
  const stops = t.view.stops;
  t.key('KeyO', ctrl);
  await flush();
  assert.deepEqual(t.host.named('confirm_discard'), [], 'no question without unsaved work');
  assert.equal(t.shell.engine.entries.length, 3);
  assert.equal(t.shell.engine.dirty, false);
  assert.equal(t.notices().at(-1), 'Opened song.brindlet');
  assert.equal(t.host.titles().at(-1), 'song.brindlet — Brindlet');
  assert.equal(t.view.stops, stops + 1);
  assert.deepEqual(t.songs.found, [], 'no song link, no song search');
});

test('unsaved work is asked about before open, new and close; Cancel stops each', async () => {
  const t = await startTestShell((host) => {
    host.answers.confirm_discard = false;
    host.answers.pick_open = '/tmp/x.brindlet';
  });
  typeNote(t);
  t.key('KeyO', ctrl);
  await flush();
  assert.deepEqual(t.host.named('confirm_discard').map((c) => c.args.message), [
    '"Untitled" has unsaved changes. Discard them?',
  ]);
  assert.equal(t.host.named('pick_open').length, 0, 'Cancel stops before the file dialog');

  t.key('KeyN', ctrl);
  await flush();
  assert.equal(t.host.named('confirm_discard').length, 2);
  assert.equal(t.shell.engine.entries.length, 1, 'new was not started');

  t.host.emit('close-requested');
  await flush();
  assert.equal(t.host.named('confirm_discard').length, 3);
  assert.equal(t.host.named('force_quit').length, 0, 'the window stays open');

  t.host.answers.confirm_discard = () => Promise.reject('no dialog');
  t.host.emit('close-requested');
  await flush();
  assert.equal(t.host.named('force_quit').length, 0, 'a failed question counts as Cancel');

  t.host.answers.confirm_discard = true;
  t.host.emit('close-requested');
  await flush();
  assert.equal(t.host.named('force_quit').length, 1, 'Discard quits');
});

test('Discard before new keeps the tuning and leaves an untitled clean document', async () => {
  const t = await startTestShell((host) => {
    host.answers.confirm_discard = true;
  });
  t.shell.engine.runCommand('tuning', { tuning: 'BEADG' });
  typeNote(t);
  t.key('KeyN', ctrl);
  await flush();
  assert.equal(t.shell.engine.entries.length, 0);
  assert.equal(t.shell.engine.track.tuning.strings.length, 5);
  assert.equal(t.shell.engine.dirty, false);
  assert.equal(t.notices().at(-1), 'New document');
  assert.equal(t.host.titles().at(-1), 'Untitled — Brindlet');
});

test('a close request without unsaved work quits without a question', async () => {
  // The host sends the event only while its flag is set; a page that has
  // sent its flag and then saved has told it the work is clean.
  const t = await startTestShell((host) => {
    host.answers.pick_save = '/tmp/tabs/clean.brindlet';
  });
  typeNote(t);
  t.key('KeyS', ctrl);
  await flush();
  assert.deepEqual(t.host.flags(), [true, false]);
  t.host.emit('close-requested');
  await flush();
  assert.equal(t.host.named('confirm_discard').length, 0);
  assert.equal(t.host.named('force_quit').length, 1);
});

test('a page that has sent no flag yet asks at a close request, its own document clean', async () => {
  // Shown again after its process died, with nothing brought back: the host
  // still holds the flag of the page before.
  const t = await startTestShell((host) => {
    host.answers.confirm_discard = false;
  });
  t.host.emit('close-requested');
  await flush();
  assert.deepEqual(t.host.named('confirm_discard').map((c) => c.args.message), [
    '"Untitled" has unsaved changes. Discard them?',
  ]);
  assert.equal(t.host.named('force_quit').length, 0);
});

test('exports propose the base name and never touch the title or the flag', async () => {
  const t = await startTestShell((host) => {
    host.answers.pick_save = (args: Record<string, unknown>) => `/tmp/out/${args.suggested}`;
  });
  t.shell.dispatchEffect({ type: 'exportGp' });
  await flush();
  assert.deepEqual(t.host.named('pick_save')[0].args, { suggested: 'Untitled.gp', kind: 'Guitar Pro', extension: 'gp' });
  assert.deepEqual(t.host.named('write_bytes')[0].args, { path: '/tmp/out/Untitled.gp', contents: [80, 75, 3, 4] });
  assert.deepEqual(t.view.exportTitles, ['Untitled']);
  assert.equal(t.notices().at(-1), 'Exported Untitled.gp');

  for (const [path, gp, txt] of [
    ['/a/song.brindlet', 'song.gp', 'song.txt'],
    ['/a/song.BRINDLET', 'song.BRINDLET.gp', 'song.BRINDLET.txt'],
  ]) {
    t.shell.files.currentPath = path;
    const titles = t.host.titles().length;
    t.shell.dispatchEffect({ type: 'exportGp' });
    t.shell.dispatchEffect({ type: 'exportText' });
    await flush();
    const asked = t.host.named('pick_save').slice(-2).map((c) => c.args.suggested);
    assert.deepEqual(asked, [gp, txt]);
    assert.equal(t.shell.files.currentPath, path, 'exports keep the path');
    assert.ok(t.host.titles().length > titles, 'the notices refresh');
    assert.ok(t.host.titles().every((title) => !String(title).includes(gp)), 'the title never names the export');
  }
  const text = t.host.named('write_text').at(-1)!.args;
  assert.equal(text.path, '/tmp/out/song.BRINDLET.txt');
  assert.equal(text.contents, t.shell.core.textTab(t.shell.engine.doc));
  assert.deepEqual(t.host.flags(), []);
});

test('a failed export shows its failure and a cancelled one nothing', async () => {
  const t = await startTestShell((host) => {
    host.answers.pick_save = '/tmp/out/x.gp';
    host.answers.write_bytes = () => {
      throw 'No space left on device (os error 28)';
    };
  });
  t.shell.dispatchEffect({ type: 'exportGp' });
  await flush();
  assert.equal(t.notices().at(-1), "Couldn't export: No space left on device (os error 28)");
  t.view.exportAnswer = () => {
    throw new Error('the score text could not be read');
  };
  t.shell.dispatchEffect({ type: 'exportGp' });
  await flush();
  assert.equal(t.notices().at(-1), "Couldn't export: the score text could not be read");
  t.host.answers.pick_save = null;
  const before = t.notices().length;
  t.shell.dispatchEffect({ type: 'exportText' });
  await flush();
  assert.equal(t.notices().length, before);
});

// A string-modifier change, through the palette's field: the A string
// moves to Ctrl+Alt, and the engine asks for the settings to be written.
function changeModifiers(t: TestShell): void {
  t.shell.refresh(t.shell.engine.runCommand('stringModifier', { string: 'A' }));
  assert.equal(t.key('Digit3', { ctrl: true, alt: true }), true);
}

test('settings that are not a JSON object give empty settings; other members are written back', async () => {
  const cases: [string | null, string[]][] = [
    ['null', ['stringModifiers']],
    ['5', ['stringModifiers']],
    ['[1, 2]', ['stringModifiers']],
    ['{"stringModifiers": {', ['stringModifiers']],
    ['', ['stringModifiers']],
    ['{"theme": "dark", "stringModifiers": {}, "z": 1}', ['theme', 'stringModifiers', 'z']],
    ['{"theme": "dark"}', ['theme', 'stringModifiers']],
  ];
  for (const [text, members] of cases) {
    const t = await startTestShell((host) => {
      host.answers.read_settings = text;
    });
    changeModifiers(t);
    await flush();
    const written = t.host.named('write_settings').map((c) => String(c.args.json));
    assert.equal(written.length, 1, `settings ${text}: one write`);
    const value = JSON.parse(written[0]) as Record<string, unknown>;
    assert.deepEqual(Object.keys(value), members, `settings ${text}`);
    assert.equal(written[0], JSON.stringify(value, null, 2), 'two-space JSON without a final newline');
    assert.deepEqual(value.stringModifiers, t.shell.engine.modifierOverrides);
    assert.ok(Object.keys(t.shell.engine.modifierOverrides).length > 0);
  }
  const failed = await startTestShell((host) => {
    host.answers.read_settings = () => Promise.reject('unreadable');
    host.answers.write_settings = () => Promise.reject('Read-only file system (os error 30)');
  });
  changeModifiers(failed);
  await flush();
  assert.equal(failed.notices().at(-1), "Couldn't save settings: Read-only file system (os error 30)");
});

test('saved string modifiers reach the engine at start-up', async () => {
  const first = await startTestShell();
  changeModifiers(first);
  await flush();
  const saved = String(first.host.named('write_settings')[0].args.json);
  const t = await startTestShell((host) => {
    host.answers.read_settings = saved;
  });
  assert.deepEqual(t.shell.engine.modifierOverrides, first.shell.engine.modifierOverrides);
});

test('six notices leave the last four; each fades at 2.2 s and is gone at 2.7 s', async () => {
  const t = await startTestShell();
  t.shell.refresh(['one', 'two', 'three', 'four', 'five', 'six']);
  assert.deepEqual(t.notices(), ['three', 'four', 'five', 'six']);
  t.shell.refresh(['six']);
  assert.deepEqual(t.notices(), ['four', 'five', 'six', 'six'], 'the same text twice shows twice');
  t.shell.refresh([]);
  assert.equal(t.notices().length, 4, 'no notices change nothing');
  const column = document.getElementById('notices')!;
  column.firstElementChild!.textContent = '<b>x</b>';
  assert.equal(column.querySelector('b'), null);
  t.shell.refresh(['<img src=x onerror=alert(1)>']);
  const shown = performance.now();
  assert.equal(column.querySelector('img'), null, 'notices are plain text');
  assert.equal(t.notices().at(-1), '<img src=x onerror=alert(1)>');
  assert.equal(column.lastElementChild!.classList.contains('fade'), false, 'not faded when shown');
  // A busy machine runs the page's timers late, never early.
  await until('the notices to fade', () => [...column.children].every((n) => n.classList.contains('fade')), 30000);
  assert.ok(performance.now() - shown >= 2200 - 20, 'faded at 2.2 s, not before');
  await until('the notices to go', () => column.childElementCount === 0, 30000);
  assert.ok(performance.now() - shown >= 2700 - 20, 'gone at 2.7 s, not before');
});

test('the chips follow the status record on every refresh', async () => {
  const t = await startTestShell();
  assert.deepEqual(t.chips(), ['chip duration:quarter', 'chip quiet:overwrite']);
  t.key('KeyI', ctrl);
  t.key('Tab');
  assert.deepEqual(t.chips(), ['chip duration:8th', 'chip insert:insert']);
  typeNote(t);
  typeNote(t);
  t.key('ArrowLeft', { shift: true });
  assert.equal(t.chips().at(-1), 'chip mode:1 selected');
});

test('the status strip is placed at every caret report and hidden without a caret', async () => {
  const t = await startTestShell();
  const strip = document.getElementById('status')!;
  const score = document.getElementById('score')!;
  t.view.caret = { x: 100, y: 200, h: 80 };
  t.shell.refresh();
  assert.equal(strip.hidden, false);
  assert.deepEqual([strip.style.left, strip.style.top], ['96px', '170px']);
  t.view.caret = { x: score.clientWidth - 2, y: 10, h: 80 };
  t.shell.refresh();
  assert.equal(strip.style.left, `${score.clientWidth - strip.offsetWidth - 8}px`, 'kept 8 px inside the right edge');
  assert.equal(strip.style.top, '4px');
  t.view.caret = null;
  t.shell.refresh();
  assert.equal(strip.hidden, true);
});

test('a bare modifier key is claimed, refreshes and leaves print mode', async () => {
  const t = await startTestShell();
  for (const code of ['ShiftLeft', 'ControlLeft', 'AltLeft']) {
    t.view.printing = true;
    const shows = t.view.shows.length;
    assert.equal(t.key(code), true, `${code} default prevented`);
    assert.equal(t.view.printing, false, `${code} leaves print mode`);
    assert.equal(t.view.shows.length, shows + 1, `${code} refreshes`);
  }
  assert.equal(t.keyUp('ShiftLeft'), true, 'the claimed key-up is kept from the page');
});

test('an unclaimed key keeps its default action and still leaves print mode', async () => {
  const t = await startTestShell();
  t.view.printing = true;
  const shows = t.view.shows.length;
  assert.equal(t.key('F5'), false);
  assert.equal(t.keyUp('F5'), false);
  assert.equal(t.view.printing, false);
  assert.equal(t.view.shows.length, shows, 'no refresh');
});

test('keys while an overlay is open never reach the editor, the closing Esc included', async () => {
  const t = await startTestShell();
  typeNote(t);
  typeNote(t);
  t.key('ArrowLeft', { shift: true });
  assert.deepEqual(t.shell.engine.selection(), [1, 2]);

  t.help.open();
  t.view.printing = true;
  assert.equal(t.key('Digit5'), false, 'not claimed while the help view is open');
  assert.equal(t.view.printing, true, 'print mode is left only by keys that reach the shell');
  assert.equal(t.key('Escape'), false);
  assert.equal(t.help.isOpen(), false, 'Esc closed the help view');
  assert.deepEqual(t.shell.engine.selection(), [1, 2], 'the closing Esc did not clear the selection');
  assert.equal(t.shell.engine.entries.length, 2);

  t.palette.open();
  t.key('Digit7');
  t.key('Enter');
  t.key('Escape');
  assert.equal(t.palette.isOpen(), false);
  assert.equal(t.shell.engine.entries.length, 2, 'no palette key reached the editor');
  assert.deepEqual(t.shell.engine.selection(), [1, 2]);
  t.key('Escape');
  assert.equal(t.shell.engine.selection(), null, 'with the overlays closed Esc clears the selection');
});

test('window focus resyncs Caps Lock, except while the palette is open', async () => {
  const t = await startTestShell((host) => {
    host.answers.caps_lock_state = true;
  });
  t.palette.open();
  t.target.dispatchEvent(new Event('focus'));
  await flush();
  assert.equal(t.shell.engine.upperOctave, false, 'the palette suppresses the resync');
  t.palette.opened = false;
  t.help.open();
  t.target.dispatchEvent(new Event('focus'));
  await flush();
  assert.equal(t.shell.engine.upperOctave, true, 'also while the help view is open');
  assert.equal(t.notices().at(-1), 'Upper octave on');
  t.host.answers.caps_lock_state = () => Promise.reject('no answer');
  const count = t.notices().length;
  t.target.dispatchEvent(new Event('focus'));
  await flush();
  assert.equal(t.notices().length, count, 'a failed question changes nothing');
});

test('Caps Lock turned off shows at once: at its key-up the host says how the key left it', async () => {
  const t = await startTestShell();
  const engine = t.shell.engine;
  // As under X11: the key-down of Caps Lock reports "on" both when it turns
  // the lock on and when it turns it off, which happens as the key comes up.
  const capsKey = (type: 'keydown' | 'keyup', reported: boolean) =>
    t.target.dispatchEvent(new KeyboardEvent(type, { code: 'CapsLock', modifierCapsLock: reported, cancelable: true }));
  const upperChip = () => t.chips().includes('chip upper:upper octave');

  t.host.answers.caps_lock_state = true;
  capsKey('keydown', true);
  assert.equal(engine.upperOctave, true, 'turning it on shows at the key-down');
  capsKey('keyup', true);
  await flush();
  assert.deepEqual(t.notices(), ['Upper octave on'], 'the key-up adds nothing when the state stands');

  t.host.answers.caps_lock_state = false;
  capsKey('keydown', true);
  assert.equal(engine.upperOctave, true, 'the key-down still says on');
  const shows = t.view.shows.length;
  capsKey('keyup', true);
  await flush();
  assert.equal(engine.upperOctave, false);
  assert.equal(t.notices().at(-1), 'Upper octave off');
  assert.equal(upperChip(), false, 'the chip is gone');
  assert.equal(t.view.shows.length, shows + 1);
  assert.equal(t.view.shows.at(-1)!.upper, false, 'the caret is drawn plain');
  assert.equal(t.host.named('caps_lock_state').length, 2, 'asked at each Caps Lock key-up');

  // Other key-ups ask nothing, and nor does any key-up while the palette is open.
  t.keyUp('Digit3');
  t.host.answers.caps_lock_state = true;
  t.palette.open();
  capsKey('keyup', true);
  await flush();
  assert.equal(t.host.named('caps_lock_state').length, 2);
  assert.equal(engine.upperOctave, false);
});

test('tab playback and printing show their notices directly', async () => {
  const t = await startTestShell();
  t.shell.dispatchEffect({ type: 'togglePlay', fromEntry: 0 });
  await flush();
  assert.equal(t.notices().at(-1), 'Playing');
  t.shell.dispatchEffect({ type: 'togglePlay', fromEntry: 0 });
  await flush();
  assert.equal(t.notices().at(-1), 'Stopped');

  t.shell.dispatchEffect({ type: 'print' });
  await flush();
  const order = t.log.filter((l) => ['view stop', 'view beginPrint', 'host print_page'].includes(l)).slice(-3);
  assert.deepEqual(order, ['view stop', 'view beginPrint', 'host print_page']);
  assert.equal(t.notices().at(-1), 'Stopped', 'a print of the whole score says nothing');
  t.host.answers.print_page = () => Promise.reject('no printer');
  t.shell.dispatchEffect({ type: 'print' });
  await flush();
  assert.equal(t.notices().at(-1), "Couldn't print: no printer");
  assert.equal(t.view.printing, true, 'print width stays until the next key');
});

test('tab playback and printing of a score shown a window at a time say which bars they cover', async () => {
  const t = await startTestShell();
  t.view.bars = { first: 300, count: 2000, total: 2500 };
  t.shell.dispatchEffect({ type: 'togglePlay', fromEntry: 0 });
  await flush();
  assert.equal(t.notices().at(-1), 'Playing bars 301–2300 of 2500');
  t.shell.dispatchEffect({ type: 'togglePlay', fromEntry: 0 });
  await flush();
  assert.equal(t.notices().at(-1), 'Stopped');
  t.view.bars = { first: 0, count: 2000, total: 2001 };
  t.shell.dispatchEffect({ type: 'print' });
  await flush();
  assert.equal(t.notices().at(-1), 'Printing bars 1–2000 of 2001');
  assert.equal(t.host.named('print_page').length, 1, 'and it prints');
});

test('song effects reach the player; playing the song stops the tab first', async () => {
  const t = await startTestShell();
  const stops = t.view.stops;
  t.shell.dispatchEffect({ type: 'audioPlay', from: 12.5 });
  t.shell.dispatchEffect({ type: 'audioSeek', to: 3 });
  t.shell.dispatchEffect({ type: 'audioPause' });
  await flush();
  assert.equal(t.view.stops, stops + 1);
  assert.deepEqual(t.player.events, ['play 12.5', 'seek 3', 'pause']);
  t.shell.dispatchEffect({ type: 'nonsense' } as never);
  t.shell.dispatchEffect({ type: 'toString' } as never);
  await flush();
});

test('"Audio playing" is said once the song moves, not at the key that asks for it', async () => {
  const t = await startTestShell();
  t.shell.refresh(t.shell.engine.audioLoaded('/music/take.wav', 30));
  t.key('Backslash');
  await flush();
  assert.deepEqual(t.player.events, ['play 0']);
  assert.equal(t.notices().includes('Audio playing'), false, 'the song has not moved yet');
  t.player.started();
  assert.equal(t.notices().at(-1), 'Audio playing');
  t.key('Backslash');
  assert.equal(t.notices().at(-1), 'Audio paused at 0:00.0');
  t.player.started();
  assert.equal(t.notices().at(-1), 'Audio paused at 0:00.0', 'nothing for a song no longer meant to play');
});

// The self-test on the test shell's own window: keys go to its listeners.
function selfTestOn(t: TestShell, script: string): { done: () => boolean } {
  const page = Object.assign(t.target, {
    performance: window.performance,
    setTimeout: (run: () => void, ms: number) => window.setTimeout(run, ms),
  }) as unknown as Window;
  let done = false;
  void runSelfTest(shellDriver(t.shell, t.shell.songs, page), script, false).then(() => (done = true));
  return { done: () => done };
}

// Long enough for a wait that would not hold to have let the run go on.
const look = () => sleep(300);

test('the self-test\'s "@idle" waits for a dialog\'s answer, then for the palette to close, then for the song to move', async () => {
  const answer = deferred<boolean>();
  const t = await startTestShell((host) => {
    host.answers.confirm_discard = () => answer.promise;
    host.answers.save_results = null;
    host.answers.quit = null;
  });
  typeNote(t);
  t.shell.refresh(t.shell.engine.audioLoaded('/music/take.wav', 30));
  let moving = false;
  t.player.sounding = () => moving;
  const run = selfTestOn(t, '@cmd:new @idle Mod+K @idle \\ @idle Right');
  await look();
  assert.equal(t.palette.isOpen(), false, 'waiting for the discard question');
  answer.resolve(false);
  await until('the palette to open', () => t.palette.isOpen(), 5000);
  await look();
  assert.deepEqual(t.player.events, [], 'waiting for the palette to close');
  t.key('Escape');
  await until('the song to be started', () => t.player.events.includes('play 0'), 5000);
  await look();
  assert.equal(run.done(), false, 'waiting for the song to move');
  assert.equal(t.host.named('save_results').length, 0);
  moving = true;
  await until('the report', () => run.done(), 5000);
  assert.equal(t.host.named('save_results').length, 1);
});

test('the self-test\'s "@song:" waits for the playhead to reach its time or to go on by a time, and not at all without a playing song', async () => {
  const t = await startTestShell((host) => {
    host.answers.save_results = null;
    host.answers.quit = null;
  });
  let at = 0;
  t.player.position = () => at;
  const unplayed = selfTestOn(t, '@song:2 Right');
  await until('the report without a song', () => unplayed.done(), 5000);

  t.shell.refresh(t.shell.engine.audioLoaded('/music/take.wav', 30));
  t.player.sounding = () => true;
  const run = selfTestOn(t, '\\ @song:2 Right');
  await look();
  at = 1.9;
  await look();
  assert.equal(run.done(), false, 'the playhead is short of 2 s');
  at = 2;
  await until('the report', () => run.done(), 5000);

  const later = selfTestOn(t, '@song:+1 Right');
  await look();
  at = 2.9;
  await look();
  assert.equal(later.done(), false, 'the playhead has not gone on by 1 s');
  at = 3;
  await until('the report after a second of the song', () => later.done(), 5000);
});
