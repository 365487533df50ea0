// The runner's own check, and the smallest example of a suite: the page runs
// in a secure context, reaches the core through the asset store and sees the
// instructions the harness gave.
import { wrapCore, type CoreModule } from '../../../../web/core/core.ts';
import { assert, instructions, test } from '../suite.ts';

test('the suite gets the instructions and a bare page', () => {
  assert.equal(instructions.mode, 'suite');
  assert.equal(instructions.suite, 'runner');
  assert.equal(document.body.children.length, 0, 'an empty body');
  assert.equal(document.querySelectorAll('style').length, 0, 'no test page styles');
  assert.ok(window.isSecureContext, 'a secure context');
});

test('the core loads from the asset store', async () => {
  const url = new URL('/core/brindlet-core.mjs', location.href).href;
  const factory = ((await import(/* @vite-ignore */ url)) as { default: () => Promise<CoreModule> }).default;
  const core = wrapCore(await factory());
  assert.equal(core.layoutBars(core.newDocument()).bars.length, 1);
});
