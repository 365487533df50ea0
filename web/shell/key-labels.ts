// Key labels and key codes the overlays read from the key map.
import type { KeyMap, Platform } from '../core/types.ts';

// The modifier glyphs shown on macOS.
export const keyGlyphs: Readonly<Record<string, string>> = { Mod: '⌘', Shift: '⇧', Alt: '⌥', Ctrl: '⌃' };

// A binding's keys text as the platform shows it: "Mod+Shift+S" reads "⌘⇧S"
// on macOS and "Ctrl+Shift+S" elsewhere.
export function keyLabel(keys: string, platform: Platform): string {
  if (platform === 'mac') {
    return keys
      .split('+')
      .map((part) => (Object.hasOwn(keyGlyphs, part) ? keyGlyphs[part] : part))
      .join('');
  }
  return keys.replace('Mod', 'Ctrl');
}

// The label of the first binding of an action, or the empty text when the
// action has none.
export function actionLabel(keymap: KeyMap, action: string | undefined, platform: Platform): string {
  if (action === undefined) return '';
  const binding = keymap.bindings.find((b) => b.action === action);
  return binding ? keyLabel(binding.keys, platform) : '';
}

// The physical key code of the first binding of an action; with `bare`, of its
// first binding that needs no modifier. The built-in key map has every key the
// overlays look up, so a missing one is a fault of the program.
export function actionCode(keymap: KeyMap, action: string, bare = false): string {
  const binding = keymap.bindings.find((b) => b.action === action && !(bare && (b.mod || b.shift || b.alt)));
  if (!binding) throw new Error(`The key map has no ${bare ? 'bare ' : ''}key for ${action}`);
  return binding.code;
}
