// Key events as the engine sees them: the physical key code and the flags of
// the event, never the character typed, so that every keyboard layout enters
// the same frets.
import type { KeyStroke, Platform } from '../core/types.ts';

// The members of a key event that a stroke is made of.
export interface KeyEventLike {
  code: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  repeat: boolean;
  getModifierState(key: string): boolean;
}

export function toKeyStroke(event: KeyEventLike): KeyStroke {
  return {
    code: event.code,
    shift: event.shiftKey,
    ctrl: event.ctrlKey,
    alt: event.altKey,
    meta: event.metaKey,
    capsLock: event.getModifierState('CapsLock'),
    repeat: event.repeat,
  };
}

// The platform from the web view's platform string; it decides what "Mod" means.
export function detectPlatform(platformString: string): Platform {
  if (platformString.includes('Mac')) return 'mac';
  if (platformString.includes('Win')) return 'windows';
  return 'linux';
}
