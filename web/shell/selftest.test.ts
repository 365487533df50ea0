import assert from 'node:assert/strict';
import { test } from 'node:test';

import { core, engineOf, useCore } from '../../tests/node/engine-fixture.ts';
import { reportMembers } from '../../tests/node/selftest-report.ts';
import type { CommandArgs, Platform } from '../core/types.ts';
import type { ReportContext, ReportPage, SelfTestDriver, SelfTestReport } from './selftest.ts';
import { buildReport, parseKeyChord, parseKeyScript, readToken, runSelfTest, scriptTokens } from './selftest.ts';

useCore();

test('key chords: names, modifiers and what Mod means on each platform', () => {
  const cases: [string, Platform, object][] = [
    ['a', 'linux', { code: 'KeyA' }],
    ['Z', 'linux', { code: 'KeyZ' }],
    ['7', 'linux', { code: 'Digit7' }],
    ['`', 'linux', { code: 'Backquote' }],
    ['\\', 'linux', { code: 'Backslash' }],
    ['Shift+\\', 'linux', { code: 'Backslash', shift: true }],
    ['Return', 'linux', { code: 'Enter' }],
    ['Esc', 'linux', { code: 'Escape' }],
    ['Space', 'linux', { code: 'Space' }],
    ['CapsLock', 'linux', { code: 'CapsLock' }],
    ['Shift+Tab', 'linux', { code: 'Tab', shift: true }],
    ['Ctrl+Alt+-', 'linux', { code: 'Minus', ctrl: true, alt: true }],
    ['Shift+=', 'linux', { code: 'Equal', shift: true }],
    ["'", 'linux', { code: 'Quote' }],
    [';', 'linux', { code: 'Semicolon' }],
    ['/', 'linux', { code: 'Slash' }],
    ['.', 'linux', { code: 'Period' }],
    ['Mod+[', 'linux', { code: 'BracketLeft', ctrl: true }],
    ['Shift+]', 'linux', { code: 'BracketRight', shift: true }],
    ['Mod+Shift+Right', 'linux', { code: 'ArrowRight', ctrl: true, shift: true }],
    ['Up', 'linux', { code: 'ArrowUp' }],
    ['Down', 'linux', { code: 'ArrowDown' }],
    ['Left', 'linux', { code: 'ArrowLeft' }],
    ['Backspace', 'linux', { code: 'Backspace' }],
    ['Mod+Shift+D', 'linux', { code: 'KeyD', ctrl: true, shift: true }],
    ['Mod+Shift+D', 'windows', { code: 'KeyD', ctrl: true, shift: true }],
    ['Mod+Shift+D', 'mac', { code: 'KeyD', meta: true, shift: true }],
    ['Cmd+k', 'linux', { code: 'KeyK', meta: true }],
    ['Opt+A', 'mac', { code: 'KeyA', alt: true }],
    ['Opt+A', 'linux', { code: 'KeyA', alt: true }],
    ['Shift+Shift+5', 'linux', { code: 'Digit5', shift: true }],
  ];
  for (const [text, platform, chord] of cases)
    assert.deepEqual(parseKeyChord(text, platform), { ok: true, value: chord }, `${text} on ${platform}`);
});

test('a bad key chord names the first bad name, the key before the modifiers', () => {
  const cases: [string, string][] = [
    ['shift+a', 'unknown modifier "shift" in "shift+a"'],
    ['Shift+F5', 'unknown key "F5" in "Shift+F5"'],
    ['Shift++', 'unknown key "" in "Shift++"'],
    ['Foo+F5', 'unknown key "F5" in "Foo+F5"'],
    ['Foo+Bar+a', 'unknown modifier "Foo" in "Foo+Bar+a"'],
    ['Shift+Meta+a', 'unknown modifier "Meta" in "Shift+Meta+a"'],
    ['+a', 'unknown modifier "" in "+a"'],
    ['Enter', 'unknown key "Enter" in "Enter"'],
    ['space', 'unknown key "space" in "space"'],
    ['10', 'unknown key "10" in "10"'],
    ['é', 'unknown key "é" in "é"'],
    ['KeyA', 'unknown key "KeyA" in "KeyA"'],
  ];
  for (const [text, error] of cases) assert.deepEqual(parseKeyChord(text, 'linux'), { ok: false, error }, text);
});

test('a key script is split at runs of white space and stops at the first bad chord', () => {
  assert.deepEqual(parseKeyScript('  a\tShift+5\n\n Right ', 'linux'), {
    ok: true,
    value: [
      { token: 'a', ev: { code: 'KeyA' } },
      { token: 'Shift+5', ev: { code: 'Digit5', shift: true } },
      { token: 'Right', ev: { code: 'ArrowRight' } },
    ],
  });
  assert.deepEqual(parseKeyScript('', 'linux'), { ok: true, value: [] });
  assert.deepEqual(parseKeyScript('a F5 shift+b', 'linux'), { ok: false, error: 'unknown key "F5" in "F5"' });
});

test('tokens are told apart by their beginning, case and all', () => {
  const cases: [string, object][] = [
    ['@wait:250', { kind: 'wait', ms: 250 }],
    ['@wait:abc', { kind: 'wait', ms: 0 }],
    ['@wait:', { kind: 'wait', ms: 0 }],
    ['@wait:-40', { kind: 'wait', ms: 0 }],
    ['@wait:12.5', { kind: 'wait', ms: 12.5 }],
    ['@section:Verse_1', { kind: 'section', label: 'Verse 1' }],
    ['@section:A__b_', { kind: 'section', label: 'A  b ' }],
    ['@cmd:metronome', { kind: 'cmd', id: 'metronome' }],
    ['@cmd:', { kind: 'cmd', id: '' }],
    ['@audio:/songs/take_1.wav', { kind: 'audio', path: '/songs/take_1.wav' }],
    ['@idle', { kind: 'idle' }],
    ['@song:1.5', { kind: 'song', seconds: 1.5, fromNow: false }],
    ['@song:+1', { kind: 'song', seconds: 1, fromNow: true }],
    ['@song:abc', { kind: 'song', seconds: 0, fromNow: false }],
    ['@song:-2', { kind: 'song', seconds: 0, fromNow: false }],
    ['@idle:5', { kind: 'keys', text: '@idle:5' }],
    ['@Idle', { kind: 'keys', text: '@Idle' }],
    ['@Wait:5', { kind: 'keys', text: '@Wait:5' }],
    ['@sleep:5', { kind: 'keys', text: '@sleep:5' }],
    ['Shift+5', { kind: 'keys', text: 'Shift+5' }],
  ];
  for (const [token, read] of cases) assert.deepEqual(readToken(token), read, token);
  assert.deepEqual(scriptTokens(' a\n b ', false), ['a', 'b']);
  assert.deepEqual(scriptTokens(' \t\n', false), ['']);
  assert.deepEqual(scriptTokens('a b', true), []);
});

// A driver that writes down every step of the run, with a clock that each
// pause moves on and each settling moves on by 7 ms.
class FakeDriver implements SelfTestDriver {
  steps: string[] = [];
  clock = 1000;
  saved: string[] = [];
  failSave: string | null = null;
  failQuit: string | null = null;
  songFailure: string | null = null;
  platform: Platform = 'linux';
  host = {
    invoke: async <T>(name: string, args?: Record<string, unknown>): Promise<T> => {
      this.steps.push(`host ${name}`);
      if (name === 'save_results') {
        if (this.failSave !== null) throw this.failSave;
        this.saved.push(String(args?.json));
        return '/tmp/results.json' as T;
      }
      if (name === 'quit' && this.failQuit !== null) throw new Error(this.failQuit);
      return null as T;
    },
  };
  keyDown(chord: object) {
    this.steps.push(`key ${JSON.stringify(chord)}`);
  }
  runCommand(id: string, args: CommandArgs) {
    this.steps.push(`command ${id} ${JSON.stringify(args)}`);
  }
  async loadSong(path: string) {
    this.steps.push(`load ${path}`);
    if (this.songFailure !== null) throw new Error(this.songFailure);
  }
  refresh(notices: string[]) {
    this.steps.push(`refresh ${JSON.stringify(notices)}`);
  }
  async settled() {
    this.clock += 7;
    this.steps.push('settled');
  }
  async idle() {
    this.steps.push('idle');
  }
  async songAt(seconds: number, fromNow: boolean) {
    this.steps.push(`song at ${fromNow ? '+' : ''}${seconds}`);
  }
  now() {
    this.steps.push('clock');
    return this.clock;
  }
  async sleep(ms: number) {
    this.clock += ms;
    this.steps.push(`sleep ${ms}`);
  }
  async report(keys: string, lastKeyMs: number) {
    this.steps.push(`report ${lastKeyMs}`);
    return { keys, lastKeyMs, line: 'one\ntwo' } as unknown as SelfTestReport;
  }
  log(message: string) {
    this.steps.push(`log ${message}`);
  }
}

const tail = ['sleep 500', 'report 7', 'host save_results', 'host quit'];

test('a run replays every token in order, times the last one and quits after the report is saved', async () => {
  const driver = new FakeDriver();
  const script = ' a @wait:250 @section:Verse_1 @cmd:metronome @audio:/songs/take.wav Mod+Shift+D @wait:40\n';
  assert.deepEqual(await runSelfTest(driver, script, false), { ended: 'quit' });
  assert.deepEqual(driver.steps, [
    'key {"code":"KeyA"}',
    'sleep 250',
    'command section {"label":"Verse 1"}',
    'command metronome {}',
    'load /songs/take.wav',
    'key {"code":"KeyD","ctrl":true,"shift":true}',
    'settled',
    'clock',
    'sleep 40',
    'settled',
    'clock',
    'sleep 500',
    'report 47',
    'host save_results',
    'host quit',
  ]);
  // The report goes out as one line of compact JSON, with the script as the host gave it.
  assert.deepEqual(driver.saved, [JSON.stringify({ keys: script, lastKeyMs: 47, line: 'one\ntwo' })]);
});

test('"@idle" waits for the program to be idle and "@song:" for the song\'s playhead, in their places', async () => {
  const driver = new FakeDriver();
  assert.deepEqual(await runSelfTest(driver, 'Mod+S @idle \\ @song:1.2 [ @song:+1 @idle', false), { ended: 'quit' });
  assert.deepEqual(driver.steps.slice(0, -tail.length), [
    'key {"code":"KeyS","ctrl":true}',
    'idle',
    'key {"code":"Backslash"}',
    'song at 1.2',
    'key {"code":"BracketLeft"}',
    'song at +1',
    'settled',
    'clock',
    'idle',
    'settled',
    'clock',
  ]);
});

test('lastKeyMs is rounded to the nearest whole millisecond', async () => {
  const driver = new FakeDriver();
  driver.settled = async () => {
    driver.clock += 0.5;
  };
  await runSelfTest(driver, 'a @wait:12.4', false);
  assert.ok(driver.steps.includes('report 13'), driver.steps.join('\n'));
});

test('a song that fails to load only adds its notice, and the run goes on', async () => {
  const driver = new FakeDriver();
  driver.songFailure = "Couldn't read take.wav: No such file or directory (os error 2)";
  assert.deepEqual(await runSelfTest(driver, '@audio:/nowhere/take.wav b', false), { ended: 'quit' });
  assert.deepEqual(driver.steps.slice(0, 3), [
    'load /nowhere/take.wav',
    `refresh ${JSON.stringify([driver.songFailure])}`,
    'settled',
  ]);
  assert.deepEqual(driver.steps.slice(-4), tail);
});

test('a bad token stops the run there: the tokens before it have run, no report, no quit', async () => {
  for (const [script, keysBefore, error] of [
    ['a Shift+F5 b', 1, 'unknown key "F5" in "Shift+F5"'],
    ['a b shift+a', 2, 'unknown modifier "shift" in "shift+a"'],
    ['Shift++', 0, 'unknown key "" in "Shift++"'],
  ] as const) {
    const driver = new FakeDriver();
    assert.deepEqual(await runSelfTest(driver, script, false), { ended: 'bad token', error }, script);
    assert.equal(driver.steps.filter((s) => s.startsWith('key ')).length, keysBefore, script);
    assert.equal(driver.steps[driver.steps.length - 1], `log ${error}`, script);
    assert.ok(!driver.steps.some((s) => s.startsWith('report') || s.startsWith('host')), script);
  }
});

test('after a reconnect restore, or with only white space, nothing is replayed and the report is still written', async () => {
  for (const [script, restored] of [
    ['a b Mod+K', true],
    [' \n\t ', false],
  ] as const) {
    const driver = new FakeDriver();
    assert.deepEqual(await runSelfTest(driver, script, restored), { ended: 'quit' });
    assert.deepEqual(driver.steps, ['settled', 'clock', 'settled', 'clock', ...tail]);
    assert.equal(JSON.parse(driver.saved[0]).keys, script, 'the script as the host answered it');
  }
});

test('a failed save stops the run before quit; a failed quit leaves the program running', async () => {
  const notSaved = new FakeDriver();
  notSaved.failSave = 'BRINDLET_RESULTS is not set';
  assert.deepEqual(await runSelfTest(notSaved, 'a', false), {
    ended: 'not saved',
    error: 'BRINDLET_RESULTS is not set',
  });
  assert.ok(!notSaved.steps.includes('host quit'));

  const notQuit = new FakeDriver();
  notQuit.failQuit = 'no application';
  assert.deepEqual(await runSelfTest(notQuit, 'a', false), { ended: 'quit failed', error: 'no application' });
});

const page: ReportPage = {
  statusText: () => 'quarteroverwrite',
  overlays: () => ['palette-backdrop:none', 'help-backdrop:none'],
  audioBar: () => ({ text: '\n ▶  take.wav\t0:01.0 / 0:05.0 \n', hidden: false }),
  caret: () => ({ hidden: false, left: '12px', top: '30px', height: '90px' }),
  styles: () => ['.a{}'],
  scoreMarkup: () => '<div class="score-surface"></div>',
};

function reportContext(exportGp: () => Uint8Array): ReportContext & { engine: ReturnType<typeof engineOf> } {
  const engine = engineOf({ platform: 'linux', audioClock: () => 1 });
  return {
    core,
    engine,
    buildViewModel: () => engine.viewModel(),
    scoreView: {
      show() {},
      settled: async () => {},
      exportGp,
      onCursorMoved() {},
      togglePlay: async () => false,
      stop() {},
      beginPrint: async () => {},
      endPrint() {},
      shownBars: () => null,
      diagnostics: () => ({ renders: 3 }),
    },
    songPlayer: {
      load: async () => 0,
      unload() {},
      play() {},
      pause() {},
      seek() {},
      position: () => 1.25,
      playing: () => true,
      sounding: () => true,
      sync() {},
      rebuild() {},
      onEnded() {},
      onTick() {},
      onStarted() {},
    },
  };
}

const stroke = (code: string, shift = false) => ({ code, shift, ctrl: false, alt: false, meta: false, capsLock: false, repeat: false });

test('the report holds every member in order, read from the editor, the view and the page', async () => {
  const context = reportContext(() => new Uint8Array(1234));
  for (const code of ['Digit3', 'Digit5', 'Space']) context.engine.key(stroke(code));
  const report = await buildReport(context, page, 'a b', 42);
  assert.deepEqual(Object.keys(report), reportMembers);
  assert.equal(report.keys, 'a b');
  assert.deepEqual(report.view, { renders: 3 });
  assert.equal(report.lastKeyMs, 42);
  assert.equal(report.entries, 3);
  assert.equal(report.tex, core.writeAlphaTex(context.engine.doc));
  assert.equal(report.cursor, 3);
  assert.deepEqual(report.status, context.engine.status());
  assert.equal(report.status.dirty, true);
  assert.equal(report.statusText, 'quarteroverwrite');
  assert.deepEqual(report.overlays, ['palette-backdrop:none', 'help-backdrop:none']);
  assert.equal(report.gpBytes, 1234);
  assert.deepEqual(report.audio, {
    state: null,
    playing: false,
    playerPlaying: true,
    position: 1.25,
    bar: '▶ take.wav 0:01.0 / 0:05.0',
    barHidden: false,
  });
  assert.deepEqual(Object.keys(report.audio), ['state', 'playing', 'playerPlaying', 'position', 'bar', 'barHidden']);
  assert.deepEqual(report.caret, { hidden: false, left: '12px', top: '30px', height: '90px' });
  assert.deepEqual(report.styles, ['.a{}']);
  assert.equal(report.page, '<div class="score-surface"></div>');
});

test('a Guitar Pro export that fails puts its failure text into gpBytes', async () => {
  const context = reportContext(() => {
    throw new Error('the score text could not be read');
  });
  const report = await buildReport(context, page, '', 0);
  assert.equal(report.gpBytes, 'the score text could not be read');
});
