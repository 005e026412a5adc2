// When the page saves, what its toasts say, and where a paste goes.

/** Ctrl+S (Cmd+S on a Mac) saves while something is unsaved; Alt, Shift or composing text do not. */
export function isSaveKey(
  e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'isComposing'>,
  dirty: boolean,
): boolean {
  return (
    dirty &&
    (e.ctrlKey || e.metaKey) &&
    !e.altKey &&
    !e.shiftKey &&
    !e.isComposing &&
    e.key.toLowerCase() === 's'
  );
}

export function savedText(paths: readonly string[], folder: string): string {
  if (paths.length === 0) return 'Nothing to save';
  if (paths.length === 1) return `Saved to ${paths[0]}`;
  return `Saved ${paths.length} files in ${folder}`;
}

export const addedText = (paths: readonly string[]) =>
  paths.length === 1 ? `Added ${paths[0]}` : `Added ${paths.length} files to files/`;

const two = (n: number) => String(n).padStart(2, '0');

/** The name pasted text is kept under, from the local date and time. */
export function pastedTextName(at: Date): string {
  const day = `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
  return `Pasted ${day} ${two(at.getHours())}${two(at.getMinutes())}.md`;
}

/** Whether a paste on the Files tab is the page's to take, rather than the focused field's. */
export function pasteIsForPage(target: EventTarget | null, editorOpen: boolean): boolean {
  if (editorOpen) return false;
  const el = target instanceof Element ? target : null;
  if (!el) return true;
  if (el.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]')) return false;
  return !(el as HTMLElement).isContentEditable;
}

/** What a paste holds for the page: its files, else its text when not blank, else nothing. */
export function pastedContent(
  data: Pick<DataTransfer, 'files' | 'getData'> | null,
): { kind: 'files'; files: File[] } | { kind: 'text'; text: string } | null {
  if (!data) return null;
  const files = Array.from(data.files ?? []);
  if (files.length > 0) return { kind: 'files', files };
  const text = data.getData('text/plain') ?? '';
  return text.trim() ? { kind: 'text', text } : null;
}
