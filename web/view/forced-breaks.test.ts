// The layout change the page build makes to alphaTab's core module, checked by
// laying scores out in node with the patched module: lines that end at a
// forced break keep their natural width, and the breaks stay where the
// document puts them when the width changes.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { loadPatchedAlphaTab, stockCore as stock, type AlphaTab } from '../../tests/node/patched-alphatab.ts';
import { patchAlphaTabCore } from '../alphatab-patch.mjs';

let alphaTab: AlphaTab;

before(async () => {
  alphaTab = await loadPatchedAlphaTab();
});

// The page padding the library leaves at each side.
const padding = 35;

interface System {
  bars: number[];
  width: number;
}

// Lays out `bars` alphaTex bars of four quarter notes at `width` pixels, with
// forced breaks before the given bars, and answers a function that reads the
// systems after laying out again at another width (or at once).
function layout(barCount: number, breaks: number[], width: number) {
  const settings = new alphaTab.Settings();
  settings.core.engine = 'svg';
  settings.core.enableLazyLoading = false;
  const bars = Array.from({ length: barCount }, (_, i) => `${i % 5}.1.4 ${(i + 1) % 5}.1.4 0.2.4 1.2.4`);
  const importer = new alphaTab.importer.AlphaTexImporter();
  importer.initFromString(`\\title "Breaks" . ${bars.join(' | ')}`, settings);
  const score = importer.readScore();
  for (const bar of breaks) score.tracks[0].addLineBreaks(bar);
  const renderer = new alphaTab.rendering.ScoreRenderer(settings);
  const errors: unknown[] = [];
  renderer.error.on((e) => errors.push(e));
  renderer.width = width;
  renderer.renderScore(score, [0]);
  const systems = (): System[] => {
    assert.deepEqual(errors, []);
    return renderer.boundsLookup!.staffSystems.map((s) => ({
      bars: s.bars.map((b) => b.index),
      width: Math.round(s.realBounds.w),
    }));
  };
  return {
    systems,
    resize(to: number): System[] {
      renderer.width = to;
      renderer.resizeRender();
      return systems();
    },
  };
}

const fullWidth = (width: number) => width - 2 * padding;

// Systems end before every break and nowhere else for a break's sake.
function assertBreaksAt(systems: System[], breaks: number[], where: string) {
  const starts = systems.map((s) => s.bars[0]);
  for (const bar of breaks) assert.ok(starts.includes(bar), `${where}: a system starts at bar ${bar}: ${JSON.stringify(systems)}`);
  const all = systems.flatMap((s) => s.bars);
  assert.deepEqual(all, [...all.keys()], `${where}: every bar once, in order`);
}

test('lines ending at a forced break keep their natural width; the last line too', () => {
  const systems = layout(10, [4, 8], 1200).systems();
  assert.deepEqual(systems.map((s) => s.bars), [[0, 1, 2, 3], [4, 5, 6, 7], [8, 9]]);
  for (const s of systems) assert.ok(s.width < fullWidth(1200) - 100, `natural, not stretched: ${JSON.stringify(s)}`);
});

test('without forced breaks every line but the last is stretched to the full width', () => {
  const systems = layout(24, [], 1200).systems();
  assert.ok(systems.length >= 3, JSON.stringify(systems));
  for (const s of systems.slice(0, -1)) assert.equal(s.width, fullWidth(1200), JSON.stringify(s));
  assert.ok(systems.at(-1)!.width < fullWidth(1200), 'the last line is natural');
});

test('after the width changes the breaks stay at 3|4 and 7|8', () => {
  const score = layout(10, [4, 8], 1200);
  const wide = score.systems();
  for (const width of [600, 800, 1200, 450]) {
    const systems = score.resize(width);
    assertBreaksAt(systems, [4, 8], `at ${width} px`);
    for (const s of systems) {
      const last = s.bars.at(-1)!;
      const atBreak = last === 3 || last === 7 || last === 9;
      if (atBreak) assert.ok(s.width <= fullWidth(width), `${width} px: natural ${JSON.stringify(s)}`);
      else assert.equal(s.width, fullWidth(width), `${width} px: a line ended by width is stretched ${JSON.stringify(s)}`);
    }
    if (width === 1200) assert.deepEqual(systems, wide, 'back at the first width the first layout returns');
  }
});

test('a bar that does not fit before a break starts the next line, which ends at the break unstretched', () => {
  const systems = layout(10, [4, 8], 600).systems();
  assertBreaksAt(systems, [4, 8], 'at 600 px');
  const before = systems.find((s) => s.bars.at(-1) === 3)!;
  assert.ok(before.bars.length < 4, 'bars 0 to 3 do not fit on one line');
  assert.ok(before.width < fullWidth(600), JSON.stringify(systems));
  const byWidth = systems.find((s) => s.bars.at(-1) === before.bars[0] - 1)!;
  assert.equal(byWidth.width, fullWidth(600), 'the line ended by width is stretched');
});

test('a forced break after the last bar ends nothing, also when the width changes', () => {
  const score = layout(6, [6], 1200);
  const all = (systems: System[]) => systems.flatMap((s) => s.bars);
  assert.deepEqual(all(score.systems()), [0, 1, 2, 3, 4, 5]);
  for (const width of [500, 1200]) assert.deepEqual(all(score.resize(width)), [0, 1, 2, 3, 4, 5], `at ${width} px`);
});

test('the patch refuses a core module whose anchors are missing or doubled', () => {
  const anchor = '\n\t\tif (system.isFull || system.width > this._maxWidth || this.renderer.settings.display.justifyLastSystem) this._scaleToWidth(system, this._maxWidth);';
  assert.ok(stock.includes(anchor));
  assert.throws(() => patchAlphaTabCore(stock.replace(anchor, '')), /fitting a system.*0 times/);
  assert.throws(() => patchAlphaTabCore(`${stock}\n${anchor}`), /fitting a system.*2 times/);
  assert.throws(() => patchAlphaTabCore(patchAlphaTabCore(stock)), /exactly once/);
});
