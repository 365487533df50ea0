// The typed face of the WebAssembly core. Every call is synchronous; records
// cross as JSON text, and a failed call throws an Error with the core's reason.
import type { ParsedDocument, SavedAudio, TabDocument, TexBody, TrackLayout, TuningRecord } from './types.ts';

// What the Emscripten module exports (see core/wasm/bindings.cpp).
export interface CoreModule {
  lastError(): string;
  // Document model and layout
  newDocument(tuningJson: string): string;
  layoutBars(docJson: string): string;

  // Tunings and structure edits

  // Text forms
  writeAlphaTex(docJson: string): string;
  texBody(docJson: string): string;
  serializeDocument(docJson: string, audioJson: string): string;
  parseDocument(text: string): string;
  textTab(docJson: string): string;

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
  // The whole score text of track 0, every line ending in a line feed.
  writeAlphaTex(doc: TabDocument): string;
  // The bars line with one beat reference per entry.
  texBody(doc: TabDocument): TexBody;
  // The document file's text.
  serializeDocument(doc: TabDocument, audio?: SavedAudio): string;
  // Throws an Error whose message is the refusal to show ("This isn't a Brindlet file", …).
  parseDocument(text: string): ParsedDocument;
  textTab(doc: TabDocument): string;

  // Key map and editing engine

  // Palette commands, settings and song transport
}

export function wrapCore(module: CoreModule): Core {
  const answer = <T>(text: string): T => {
    if (text === '') throw new Error(module.lastError());
    return JSON.parse(text) as T;
  };
  const text = (answer: string): string => {
    if (answer === '') throw new Error(module.lastError());
    return answer;
  };
  return {
    // Document model and layout
    newDocument: (tuning) => answer<TabDocument>(module.newDocument(tuning ? JSON.stringify(tuning) : '')),
    layoutBars: (doc) => answer<TrackLayout>(module.layoutBars(JSON.stringify(doc))),

    // Tunings and structure edits

    // Text forms
    writeAlphaTex: (doc) => text(module.writeAlphaTex(JSON.stringify(doc))),
    texBody: (doc) => answer<TexBody>(module.texBody(JSON.stringify(doc))),
    serializeDocument: (doc, audio) =>
      text(module.serializeDocument(JSON.stringify(doc), audio ? JSON.stringify(audio) : '')),
    parseDocument: (fileText) => answer<ParsedDocument>(module.parseDocument(fileText)),
    textTab: (doc) => text(module.textTab(JSON.stringify(doc))),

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
