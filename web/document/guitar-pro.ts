// The Guitar Pro 7 export: the notation library reads the score text that the
// core writes and writes it out again as a .gp file.
import type * as AlphaTab from '@coderline/alphatab';

import { readScore } from './read-score.ts';

export type AlphaTabModule = typeof AlphaTab;

// The bytes of a Guitar Pro 7 file for the score text. `lineBreaks` are the
// indices of the bars that begin a new line. Failures of the library's import
// or export reach the caller unchanged.
export function exportGuitarPro(
  alphaTab: AlphaTabModule,
  scoreText: string,
  lineBreaks: readonly number[],
  title: string,
): Uint8Array {
  // The library's own defaults, not the score view's settings.
  const settings = new alphaTab.Settings();
  const score = readScore(alphaTab, settings, scoreText, lineBreaks);
  score.title = title;
  return new alphaTab.exporter.Gp7Exporter().export(score, settings);
}
