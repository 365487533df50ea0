// What the engine's node tests share: the core loaded once per test file,
// engines freed after the file's tests, and small documents of quarter notes.
import { after, before } from 'node:test';

import type { Core, EditorEngine } from '../../web/core/core.ts';
import type { TabDocument } from '../../web/core/types.ts';
import { loadCore } from './load-core.ts';

export let core: Core;
const engines: EditorEngine[] = [];

// Registers the loading and freeing hooks of the calling test file.
export function useCore(): void {
  before(async () => {
    core = await loadCore();
  });
  after(() => {
    for (const engine of engines.splice(0)) engine.dispose();
  });
}

export function engineOf(options: Parameters<Core['createEngine']>[0]): EditorEngine {
  const engine = core.createEngine(options);
  engines.push(engine);
  return engine;
}

// Quarter notes on the lowest string at the given frets.
export function docOf(frets: number[]): TabDocument {
  const doc = core.newDocument();
  doc.tracks[0].entries = frets.map((fret) => ({ notes: [{ string: 0, fret, tech: [] }], duration: 4 }));
  return doc;
}
