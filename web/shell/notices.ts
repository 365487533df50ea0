// The notice column at the bottom of the window: one line per message, at
// most four on screen, each fading after 2.2 s and gone at 2.7 s. Texts are
// set as plain text.

export const MAX_NOTICES = 4;
export const FADE_AFTER_MS = 2200;
export const REMOVE_AFTER_MS = 2700;

export function showNotices(column: HTMLElement, texts: readonly string[]): void {
  for (const text of texts) {
    const notice = column.ownerDocument.createElement('div');
    notice.className = 'notice';
    notice.textContent = text;
    column.append(notice);
    while (column.childElementCount > MAX_NOTICES) column.firstElementChild!.remove();
    // Removing a notice that four newer ones pushed out already does nothing.
    setTimeout(() => notice.classList.add('fade'), FADE_AFTER_MS);
    setTimeout(() => notice.remove(), REMOVE_AFTER_MS);
  }
}
