// The typed face of the WebAssembly core. Every call is synchronous; records
// cross as JSON text, and a failed call throws an Error with the core's reason.
import type { TabDocument, TrackLayout, TuningRecord } from './types.ts';

// What the Emscripten module exports (see core/wasm/bindings.cpp).
export interface CoreModule {
  lastError(): string;
  // Document model and layout
  newDocument(tuningJson: string): string;
  layoutBars(docJson: string): string;

  // Tunings and structure edits

  // Text forms

  // Key map and editing engine

  // Palette commands, settings and song transport
}

export type CoreModuleFactory = (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<CoreModule>;

export interface Core {
  // Document model and layout
  newDocument(tuning?: TuningRecord): TabDocument;
  layoutBars(doc: TabDocument): TrackLayout;

  // Tunings and structure edits

  // Text forms

  // Key map and editing engine

  // Palette commands, settings and song transport
}

export function wrapCore(module: CoreModule): Core {
  const answer = <T>(text: string): T => {
    if (text === '') throw new Error(module.lastError());
    return JSON.parse(text) as T;
  };
  return {
    // Document model and layout
    newDocument: (tuning) => answer<TabDocument>(module.newDocument(tuning ? JSON.stringify(tuning) : '')),
    layoutBars: (doc) => answer<TrackLayout>(module.layoutBars(JSON.stringify(doc))),

    // Tunings and structure edits

    // Text forms

    // Key map and editing engine

    // Palette commands, settings and song transport
  };
}

export async function createCore(
  factory: CoreModuleFactory,
  options?: { wasmBinary?: ArrayBuffer | Uint8Array },
): Promise<Core> {
  return wrapCore(await factory(options));
}
