// The names the document flows show and propose: the document's name in the
// window title and notices, the base name for save and export suggestions,
// and the file name of a chosen path.

const DOCUMENT_ENDING = '.brindlet';
const PRODUCT = 'Brindlet';

// The last component of a path, split on either separator, so that paths from
// every platform read alike.
export function fileNameOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}

export function displayName(path: string | null): string {
  return path === null ? 'Untitled' : fileNameOf(path);
}

// Only the exact lower-case ending is removed: "song.BRINDLET" keeps its own.
export function baseName(path: string | null): string {
  const name = displayName(path);
  return name.endsWith(DOCUMENT_ENDING) ? name.slice(0, -DOCUMENT_ENDING.length) : name;
}

export function windowTitle(dirty: boolean, path: string | null): string {
  return `${dirty ? '● ' : ''}${displayName(path)} — ${PRODUCT}`;
}

export function discardMessage(path: string | null): string {
  return `"${displayName(path)}" has unsaved changes. Discard them?`;
}
