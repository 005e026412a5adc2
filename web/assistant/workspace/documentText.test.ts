import { afterEach, beforeEach, expect, it } from 'vitest';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { documentText, setDocumentTextReader } from './documentText';

let vault: TestVault;
beforeEach(() => {
  vault = openTestVault();
  vault.put('U/notes.md', '# Notes\n');
  vault.put('U/paper.pdf', '%PDF-1.4');
});
afterEach(() => {
  setDocumentTextReader(null);
  vault.cleanup();
});

it('reads Markdown and text as they are until an extractor is handed over', async () => {
  expect(await documentText('U/notes.md', 'markdown')).toEqual({ text: '# Notes\n' });
  expect(await documentText('U/paper.pdf', 'pdf')).toBeNull();
});

it('asks the extractor first, and falls back when it gives nothing or fails', async () => {
  setDocumentTextReader(async (path) =>
    path.endsWith('.pdf')
      ? { text: '', note: 'This PDF is scanned.' }
      : Promise.reject(new Error('worker gone')),
  );
  expect(await documentText('U/paper.pdf', 'pdf')).toEqual({ text: '', note: 'This PDF is scanned.' });
  expect(await documentText('U/notes.md')).toEqual({ text: '# Notes\n' });
});
