// Reading the core's score text into the notation library's score.
import type * as AlphaTab from '@coderline/alphatab';

// The score of `tex`, with new lines at the bars in `lineBreaks`; throws when
// the library cannot read the text.
export function readScore(
  at: { importer: typeof AlphaTab.importer },
  settings: AlphaTab.Settings,
  tex: string,
  lineBreaks: readonly number[],
): AlphaTab.model.Score {
  const importer = new at.importer.AlphaTexImporter();
  importer.initFromString(tex, settings);
  const score = importer.readScore();
  for (const bar of lineBreaks) score.tracks[0].addLineBreaks(bar);
  return score;
}
