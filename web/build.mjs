// Builds the pages that the host compiles in as its asset store:
//   dist/             the program's page (BRINDLET_DIST names another folder)
//   build/e2e-dist/   the end-to-end test page, tests/e2e/page (BRINDLET_E2E_DIST)
// Each gets the core's WebAssembly module under /core/ and alphaTab's script,
// worker, music font and SoundFont under /alphatab/, with our audio worklet
// (web/view/synth-worklet.ts) where the library looks for its own.
import { build } from 'esbuild';
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { patchAlphaTabCore } from './alphatab-patch.mjs';
import { buildAppPage } from './shell/page-build.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const wasmDir = resolve(root, process.env.BRINDLET_WASM_DIR ?? 'build/wasm/core');
const alphaTabDir = join(root, 'node_modules/@coderline/alphatab/dist');

const alphaTabFiles = [
  'alphaTab.mjs',
  'alphaTab.core.mjs',
  'alphaTab.worker.mjs',
  'font',
  'soundfont',
];

function fail(message) {
  console.error(`web/build.mjs: ${message}`);
  process.exit(1);
}

// alphaTab's core module with our layout change (web/alphatab-patch.mjs).
let patched;
function patchedCore() {
  if (patched === undefined) {
    try {
      patched = patchAlphaTabCore(readFileSync(join(alphaTabDir, 'alphaTab.core.mjs'), 'utf8'));
    } catch (e) {
      fail(e.message);
    }
  }
  return patched;
}

function copyShared(out) {
  for (const name of ['brindlet-core.mjs', 'brindlet-core.wasm']) {
    const from = join(wasmDir, name);
    if (!existsSync(from)) fail(`${from} is missing; build the WebAssembly core first`);
    cpSync(from, join(out, 'core', name));
  }
  for (const name of alphaTabFiles) {
    const from = join(alphaTabDir, name);
    if (!existsSync(from)) fail(`${from} is missing; run npm ci first`);
    if (name === 'alphaTab.core.mjs') writeFileSync(join(out, 'alphatab', name), patchedCore());
    else cpSync(from, join(out, 'alphatab', name), { recursive: true });
  }
}

function fresh(out) {
  rmSync(out, { recursive: true, force: true });
  mkdirSync(join(out, 'core'), { recursive: true });
  mkdirSync(join(out, 'alphatab'), { recursive: true });
}

// The library's worklet module is replaced by ours, a file of its own.
const workletFile = 'alphaTab.worklet.mjs';

async function bundle(entry, outfile) {
  await build({
    entryPoints: [entry],
    outfile,
    bundle: true,
    format: 'esm',
    target: 'es2022',
    sourcemap: false,
    // The user guide (web/shell/guide.md) is compiled in as its text.
    loader: { '.md': 'text' },
    logLevel: 'warning',
  });
}

const app = resolve(root, process.env.BRINDLET_DIST ?? 'dist');
fresh(app);
await buildAppPage(root, app, fail);
copyShared(app);
await bundle(join(root, 'web/view/synth-worklet.ts'), join(app, 'alphatab', workletFile));

const e2e = resolve(root, process.env.BRINDLET_E2E_DIST ?? 'build/e2e-dist');
fresh(e2e);
cpSync(join(root, 'tests/e2e/page/index.html'), join(e2e, 'index.html'));
await bundle(join(root, 'tests/e2e/page/main.ts'), join(e2e, 'assets/main.js'));
copyShared(e2e);
await bundle(join(root, 'web/view/synth-worklet.ts'), join(e2e, 'alphatab', workletFile));

console.log(`page build: ${app} and ${e2e}`);
