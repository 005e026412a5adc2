// An in-memory notes folder with the four operations the recorder uses.
export function fakeNotes() {
  const files = new Map<string, string>();
  const failWrites = new Set<string>();
  return {
    files,
    failWrites,
    writeNoteAtomic: async (path: string, text: string) => {
      if (failWrites.has(path)) throw new Error('the disk is full');
      files.set(path, text);
      return { path };
    },
    noteExists: async (path: string) => files.has(path),
    readVaultBytes: async (path: string) =>
      files.has(path) ? new TextEncoder().encode(files.get(path)) : null,
    deleteNote: async (path: string) => void files.delete(path),
  };
}
