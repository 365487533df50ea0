// Loads the WebAssembly core built by CMake into node for tests.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { createCore, type Core, type CoreModuleFactory } from '../../web/core/core.ts';

export function coreBuildDir(): string {
  return resolve(process.env.BRINDLET_WASM_DIR ?? 'build/wasm/core');
}

export async function loadCore(): Promise<Core> {
  const dir = coreBuildDir();
  const module = (await import(pathToFileURL(resolve(dir, 'brindlet-core.mjs')).href)) as {
    default: CoreModuleFactory;
  };
  return createCore(module.default, { wasmBinary: readFileSync(resolve(dir, 'brindlet-core.wasm')) });
}
