// Our one change to alphaTab 1.8.4, applied when web/build.mjs copies the
// library's core module into a page: a line of music that ends at a forced
// line break keeps its natural width instead of being stretched to the page,
// and forced breaks still end lines when the library lays the score out again
// for a new width (its resize path looked one bar too far ahead).
//
// The layout class is not exported and the render worker imports the same
// core module, so the change is made in the module's text. Every anchor must
// occur exactly once; otherwise the library has changed under us and the
// build stops rather than ship an unpatched layout.

const patches = [
  {
    // A new layout: a system that ends because the next bar starts a forced
    // break is marked so that fitting keeps its natural width.
    name: 'forced break in a new layout',
    find: [
      '\t\t\tif (this._needsLineBreak(barIndex)) {',
      '\t\t\t\tsystem.isFull = true;',
      '\t\t\t\tsystem.isLast = false;',
      '\t\t\t\treturn system;',
    ].join('\n'),
    replace: [
      '\t\t\tif (this._needsLineBreak(barIndex)) {',
      '\t\t\t\tsystem.isFull = true;',
      '\t\t\t\tsystem.brindletForcedBreak = true;',
      '\t\t\t\tsystem.isLast = false;',
      '\t\t\t\treturn system;',
    ].join('\n'),
  },
  {
    // Re-layout after a width change: test the bar just added (its index, not
    // the count of bars placed so far) and mark the system the same way.
    name: 'forced break after a resize',
    find: '\t\t\t\t\tif (this._needsLineBreak(currentIndex)) system.isFull = true;',
    replace: [
      '\t\t\t\t\tif (this._needsLineBreak(renderers.lastMasterBarIndex)) {',
      '\t\t\t\t\t\tsystem.isFull = true;',
      '\t\t\t\t\t\tsystem.brindletForcedBreak = true;',
      '\t\t\t\t\t}',
    ].join('\n'),
  },
  {
    // Only a system that ended because the page was full is stretched.
    name: 'fitting a system',
    find: '\t\tif (system.isFull || system.width > this._maxWidth || this.renderer.settings.display.justifyLastSystem) this._scaleToWidth(system, this._maxWidth);',
    replace:
      '\t\tif (system.isFull && !system.brindletForcedBreak || system.width > this._maxWidth || this.renderer.settings.display.justifyLastSystem) this._scaleToWidth(system, this._maxWidth);',
  },
];

function occurrences(text, anchor) {
  return text.split(anchor).length - 1;
}

// The patched text of alphaTab.core.mjs; throws naming the first anchor that
// does not occur exactly once.
export function patchAlphaTabCore(source) {
  let text = source;
  for (const patch of patches) {
    const count = occurrences(text, patch.find);
    if (count !== 1) {
      throw new Error(
        `alphaTab patch "${patch.name}": its anchor occurs ${count} times in alphaTab.core.mjs, expected exactly once`,
      );
    }
    text = text.replace(patch.find, () => patch.replace);
  }
  return text;
}
