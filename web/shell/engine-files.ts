// The document file texts of the engine's document. The engine parses and
// writes them in the core; until its own file calls are there, the core's
// free functions over the engine's document do the same. This is the one
// place that knows which of the two is in use.
import type { Core, EditorEngine } from '../core/core.ts';
import type { SavedAudio } from '../core/types.ts';

interface EngineFileCalls {
  revision?: number;
  openFile?(text: string): SavedAudio | null;
  fileText?(): string;
  textTab?(): string;
}

function calls(engine: EditorEngine): EngineFileCalls {
  return engine as unknown as EngineFileCalls;
}

// Parses a document file and loads it into the engine; answers the file's
// song link. Throws an Error whose message is the reader's refusal.
export function openFileText(core: Core, engine: EditorEngine, text: string): SavedAudio | null {
  const own = calls(engine);
  if (own.openFile) return own.openFile(text);
  const parsed = core.parseDocument(text);
  engine.load(parsed.doc);
  return parsed.audio ?? null;
}

// The document file text of the engine's document with its song link.
export function fileTextOf(core: Core, engine: EditorEngine): string {
  const own = calls(engine);
  if (own.fileText) return own.fileText();
  return core.serializeDocument(engine.doc, engine.savedAudio() ?? undefined);
}

export function textTabOf(core: Core, engine: EditorEngine): string {
  const own = calls(engine);
  if (own.textTab) return own.textTab();
  return core.textTab(engine.doc);
}

// A mark that changes with every change of the engine's document.
export function revisionOf(engine: EditorEngine): number | string {
  const own = calls(engine);
  if (typeof own.revision === 'number') return own.revision;
  return JSON.stringify(engine.doc);
}

// The engine's document revision where the engine keeps one; without it
// every refresh builds its view model afresh.
export function documentRevision(engine: EditorEngine): number | undefined {
  const revision = calls(engine).revision;
  return typeof revision === 'number' ? revision : undefined;
}
