// alphaTab's core module with the page build's patch applied, loaded in node
// from a scratch folder, for the tests that lay scores out as the page does.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { patchAlphaTabCore } from '../../web/alphatab-patch.mjs';

export type AlphaTab = typeof import('@coderline/alphatab');

const corePath = join(dirname(createRequire(import.meta.url).resolve('@coderline/alphatab')), 'alphaTab.core.mjs');
// The library's own core module text.
export const stockCore = readFileSync(corePath, 'utf8');

// Loads the patched module; the scratch folder goes once it is loaded.
export async function loadPatchedAlphaTab(): Promise<AlphaTab> {
  const folder = mkdtempSync(join(tmpdir(), 'brindlet-alphatab-'));
  try {
    writeFileSync(join(folder, 'alphaTab.core.mjs'), patchAlphaTabCore(stockCore));
    return (await import(pathToFileURL(join(folder, 'alphaTab.core.mjs')).href)) as AlphaTab;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
