/** A notes-folder failure; its message is a sentence shown to the student unchanged. */
export class VaultError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'VaultError';
  }
}

export const notInDesktopText = 'Your notes are only available in the Lumora desktop app';
export const noNotesFolderText = 'No notes folder yet. Choose one in Settings';
export const outsideFolderText = 'That note path is not inside your notes folder';
export const notMarkdownText = 'A note has to be a .md file';
export const notImportableText = 'Lumora does not import that kind of file';
export const noteMissingText = "That note isn't in your notes";
