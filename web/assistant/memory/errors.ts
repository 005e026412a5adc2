/** A failure of the memory notes or chat files; its message is a sentence for the student. */
export class MemoryError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'MemoryError';
  }
}

export const memoryDesktopText = 'Memory is only available in the Lumora desktop app';
export const projectsDesktopText = 'Projects are only available in the Lumora desktop app';
export const incognitoText = 'Incognito is on, so nothing is saved to your notes';
export { noNotesFolderText } from '../../notes';

export function isMemoryError(error: unknown): error is MemoryError {
  return error instanceof MemoryError;
}
