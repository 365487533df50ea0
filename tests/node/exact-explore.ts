// The differential test of the score view laid out in node, for quick
// exploration (the run in the program's web view, the page suite
// score-exact, is the judge): the page's patched alphaTab driven as the
// score view drives it, compared after every step with a fresh render of
// the document saved and opened again: every block's place and picture,
// the bounds, the score model, the caret and the selection boxes.
//
//   node --import tsx tests/node/exact-explore.ts [seeds 1-20] [edits 300] [bars 10-500]
//   node --import tsx tests/node/exact-explore.ts replay '<the replay line of a failure>'
//   node --import tsx tests/node/exact-explore.ts shrink '<the replay line of a failure>'
//
// prints one line per seed and, for a failure, the shrunk sequence and a
// line that replays it (BRINDLET_SHRINK_S bounds the shrinking, 300 s).
// With --sliced, every layout goes on a line a task and keys end layouts
// that go on (see node-checker.ts).
import { barsOf, describeFailure, runSeed, runSteps, shrink, type Failure } from './exact-check.ts';
import { loadCore } from './load-core.ts';
import { nodeChecker } from './node-checker.ts';
import { loadPatchedAlphaTab } from './patched-alphatab.ts';

function range(text: string | undefined, fallback: [number, number]): [number, number] {
  if (!text) return fallback;
  const [a, b] = text.split('-').map(Number);
  return [a, b ?? a];
}

const shrinkMs = Number(process.env.BRINDLET_SHRINK_S ?? 300) * 1000;

async function main(): Promise<void> {
  const flags = process.argv.slice(2).filter((a) => a.startsWith('--'));
  const argv = [process.argv[0], process.argv[1], ...process.argv.slice(2).filter((a) => !a.startsWith('--'))];
  const sliced = flags.includes('--sliced');
  if (argv[2] === 'replay' || argv[2] === 'shrink') {
    const { text, steps } = JSON.parse(argv[3]) as Pick<Failure, 'text' | 'steps'>;
    const core = await loadCore();
    const checker = nodeChecker(core, await loadPatchedAlphaTab(), { sliced });
    const found = await runSteps(core, checker, text, steps);
    console.log(found ? `after step ${found.step + 1}: ${found.difference}` : 'no difference');
    if (found && argv[2] === 'shrink') {
      const shrunk = await shrink(core, checker, { seed: 0, ...found, text, steps }, shrinkMs);
      for (const line of describeFailure(shrunk)) console.log(line);
      console.log(`  replay: ${JSON.stringify({ text: shrunk.text, steps: shrunk.steps })}`);
    }
    return;
  }
  const [seeds, edits, bars] = [range(argv[2], [1, 20]), Number(argv[3] ?? 300), range(argv[4], [10, 500])];
  const core = await loadCore();
  const at = await loadPatchedAlphaTab();
  const checker = nodeChecker(core, at, { sliced });
  let total = 0;
  let failed = 0;
  for (let seed = seeds[0]; seed <= seeds[1]; seed++) {
    const run = await runSeed(core, checker, { seed, edits, bars: barsOf(seed, bars[0], bars[1]), shrinkMs });
    total += run.edits;
    console.log(`seed ${seed}: ${run.bars} bars, ${run.edits} edits, ${run.failure ? 'FAILED' : 'clean'}, ${Math.round(run.ms / 1000)} s`);
    if (run.shrunk) {
      failed++;
      console.log(describeFailure(run.failure!)[0]);
      for (const line of describeFailure(run.shrunk)) console.log(line);
      console.log(`  replay: ${JSON.stringify({ text: run.shrunk.text, steps: run.shrunk.steps })}`);
    }
  }
  console.log(`${total} edits, ${failed} failing seeds`);
}

await main();
