import { describe, expect, test } from 'vitest';
import { filedMessage, generatedFile, writeGeneratedFile, type VaultIo } from './generatedFiles';

function memoryVault(files: Record<string, string> = {}): VaultIo & { files: Record<string, string> } {
  return {
    files,
    read: async (p) => files[p] ?? null,
    exists: async (p) => p in files,
    write: async (p, t) => {
      files[p] = t;
    },
  };
}

const at = Date.UTC(2025, 2, 4, 1, 0, 0);
const day = new Date(at);

describe('generated files', () => {
  test('front matter names the inputs and what was left out', () => {
    const g = generatedFile(
      'clean',
      'COMP1000',
      3,
      '\n## Notes\n',
      at,
      'COMP1000/Lectures/Week 03/notes.md',
      {
        document: 'deck.pdf',
        notes: true,
        transcript: false,
        leftOut: 'Too long "x".',
      },
    );
    expect(g.path).toBe('COMP1000/Lectures/Week 03/clean.md');
    expect(g.text).toBe(
      '---\ngenerated_by: lumora-ai\nkind: clean\nunit: COMP1000\nweek: 3\ngenerated: 2025-03-04\nsource: COMP1000/Lectures/Week 03/notes.md\nsources: document, notes\nleft_out: "Too long \\"x\\"."\n---\n\n## Notes\n',
    );
  });

  test('making the same kind three times a day keeps the two earlier versions', async () => {
    const io = memoryVault();
    await writeGeneratedFile(io, 'F', 'clean.md', 'one', day);
    const second = await writeGeneratedFile(io, 'F', 'clean.md', 'two', day);
    const third = await writeGeneratedFile(io, 'F', 'clean.md', 'three', day);
    expect(second.previous).toBe('F/versions/clean-2025-03-04.md');
    expect(third.previous).toBe('F/versions/clean-2025-03-04-2.md');
    expect(io.files['F/versions/clean-2025-03-04-2.md']).toBe('two');
    expect(io.files['F/clean.md']).toBe('three');
  });

  test.each([
    ['the same text', 'same', 'same'],
    ['only front matter and a heading', '---\nk: v\n---\n\n# Clean\n', 'new'],
    ['a "Nothing generated yet" body', '# Clean\n\nNothing generated yet.', 'new'],
  ])('%s is replaced without a copy', async (_, old, next) => {
    const io = memoryVault({ 'F/clean.md': old });
    expect((await writeGeneratedFile(io, 'F', 'clean.md', next, day)).previous).toBeNull();
  });

  test('the thousandth copy of a day is refused', async () => {
    const files: Record<string, string> = { 'F/clean.md': 'old' };
    for (let n = 1; n <= 999; n++) files[`F/versions/clean-2025-03-04${n === 1 ? '' : `-${n}`}.md`] = 'x';
    await expect(writeGeneratedFile(memoryVault(files), 'F', 'clean.md', 'new', day)).rejects.toThrow(
      'There are already 999 copies of clean.md from today',
    );
  });

  test('the filed line says where a text is, or that it is held in the app', () => {
    const g = {
      file: 'clean.md',
      text: '',
      at,
      path: 'F/clean.md',
      previous: 'F/versions/clean-2025-03-04.md',
    };
    expect(filedMessage('clean', g)).toBe(
      'Written to F/clean.md, beside notes.md, which is untouched. The version it replaced is kept at F/versions/clean-2025-03-04.md.',
    );
    expect(filedMessage('clean', { ...g, path: null, unfiled: 'No folder.' })).toBe(
      'No folder. It is held in this app until then.',
    );
  });
});
