import assert from 'node:assert/strict';
import { test } from 'node:test';

import { detectPlatform, toKeyStroke, type KeyEventLike } from './key-stroke.ts';

function event(over: Partial<KeyEventLike> & { caps?: boolean }): KeyEventLike {
  const { caps = false, ...rest } = over;
  return {
    code: 'KeyA',
    shiftKey: false,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    repeat: false,
    getModifierState: (key) => key === 'CapsLock' && caps,
    ...rest,
  };
}

test('a stroke carries the physical code and every flag of the event', () => {
  assert.deepEqual(toKeyStroke(event({ code: 'Digit3' })), {
    code: 'Digit3',
    shift: false,
    ctrl: false,
    alt: false,
    meta: false,
    capsLock: false,
    repeat: false,
  });
  assert.deepEqual(
    toKeyStroke(event({ code: 'Backquote', shiftKey: true, ctrlKey: true, altKey: true, metaKey: true, repeat: true, caps: true })),
    { code: 'Backquote', shift: true, ctrl: true, alt: true, meta: true, capsLock: true, repeat: true },
  );
});

test('each flag is read on its own', () => {
  const flags = [
    ['shiftKey', 'shift'],
    ['ctrlKey', 'ctrl'],
    ['altKey', 'alt'],
    ['metaKey', 'meta'],
    ['repeat', 'repeat'],
  ] as const;
  for (const [from, to] of flags) {
    const stroke = toKeyStroke(event({ [from]: true }));
    for (const [, other] of flags) assert.equal(stroke[other], other === to, `${from} → ${other}`);
    assert.equal(stroke.capsLock, false);
  }
  assert.equal(toKeyStroke(event({ caps: true })).capsLock, true);
});

test('bare modifier keys keep their own codes', () => {
  for (const code of ['ShiftLeft', 'ControlRight', 'AltLeft', 'MetaLeft', 'CapsLock'])
    assert.equal(toKeyStroke(event({ code })).code, code);
});

test('the platform comes from the platform string', () => {
  assert.equal(detectPlatform('MacIntel'), 'mac');
  assert.equal(detectPlatform('Win32'), 'windows');
  assert.equal(detectPlatform('Linux x86_64'), 'linux');
  assert.equal(detectPlatform(''), 'linux');
});
