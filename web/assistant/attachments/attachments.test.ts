/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { attachmentForRequest, attachmentSummary } from './request';
import {
  attachmentBytes,
  attachPastedText,
  forgetAttachments,
  prepareAttachment,
  type AttachOptions,
  type Extractor,
} from './attachments';

let t: TestVault;
afterEach(() => {
  forgetAttachments();
  t?.cleanup();
});

const bytes = (n: number, fill = 65) => new Uint8Array(n).fill(fill);
const options = (extra: Partial<AttachOptions> = {}): AttachOptions => ({
  scope: null,
  chatId: 'chat-1',
  incognito: false,
  count: 0,
  ...extra,
});
// The document reader's result for the kinds the test hands it.
const reader: Extractor = async ({ kind, bytes: b }) =>
  kind === 'pptx' ? { text: 'slide text', slides: 12 } : { text: 'p'.repeat(b.length), pages: 3 };

const refusal = async (file: { name: string; type: string; bytes: Uint8Array }, o = options()) =>
  prepareAttachment(file, { extract: reader, ...o }).then(
    () => 'accepted',
    (e: Error) => e.message,
  );

describe('attaching a file', () => {
  it.each([
    [
      'an unknown kind',
      { name: 'virus.exe', type: 'application/x-msdownload', bytes: bytes(1) },
      options(),
      'virus.exe is not a file Lumora can attach. PDF, Word, PowerPoint, Excel, CSV, Markdown, text and images can.',
    ],
    [
      'the 21st',
      { name: 'a.pdf', type: '', bytes: bytes(1) },
      options({ count: 20 }),
      'A chat can hold 20 attachments. Start a new chat to attach more.',
    ],
    [
      '30 MiB and a byte',
      { name: 'big.pdf', type: '', bytes: bytes(31457281) },
      options(),
      'big.pdf is 31 MB. Attachments can be up to 30 MB each.',
    ],
    [
      'exactly 30 MiB',
      { name: 'edge.pdf', type: '', bytes: bytes(31457280) },
      options({ incognito: true }),
      'accepted',
    ],
    [
      'an image by its type',
      { name: 'noext', type: 'image/webp; x=1', bytes: bytes(1) },
      options(),
      'accepted',
    ],
  ])('%s', async (_name, file, o, answer) => expect(await refusal(file, o)).toBe(answer));

  it('copies two notes.pdf files as notes.pdf and notes-2.pdf', async () => {
    t = openTestVault();
    const first = await prepareAttachment(
      { name: 'notes.pdf', type: 'application/pdf', bytes: bytes(10) },
      { ...options(), extract: reader },
    );
    const second = await prepareAttachment(
      { name: 'notes.pdf', type: '', bytes: bytes(20) },
      { ...options({ count: 1 }), extract: reader },
    );
    expect([first.vaultPath, second.vaultPath]).toEqual([
      '_lumora/attachments/chat-1/notes.pdf',
      '_lumora/attachments/chat-1/notes-2.pdf',
    ]);
    expect(readFileSync(join(t.vault, '_lumora/attachments/chat-1/notes-2.pdf')).length).toBe(20);
    expect(first).toMatchObject({ kind: 'pdf', mediaType: 'application/pdf', pages: 3, size: 10 });
    expect(attachmentSummary(first)).toBe('PDF · 3 pages · about 4.5k tokens');
  });

  it('reads a .pptx but keeps no copy, holding its bytes in memory', async () => {
    t = openTestVault();
    const a = await prepareAttachment(
      { name: 'Lecture 3.pptx', type: '', bytes: bytes(5) },
      { ...options(), extract: reader },
    );
    expect(a).toMatchObject({ kind: 'pptx', vaultPath: null, pages: 12, text: 'slide text' });
    expect(attachmentSummary(a)).toBe('PowerPoint · 12 slides · about 3 tokens');
    expect(await attachmentBytes(a)).toEqual(bytes(5));
    forgetAttachments([a.id]);
    expect(await attachmentBytes(a)).toBeNull();
    expect(await attachmentForRequest(a)).toBeNull();
  });

  it('writes nothing while incognito is on, and still sends the file', async () => {
    t = openTestVault();
    const a = await prepareAttachment(
      { name: 'essay.docx', type: '', bytes: bytes(7) },
      { ...options({ incognito: true }), extract: reader },
    );
    expect(a.vaultPath).toBeNull();
    expect(readdirSync(t.vault)).toEqual([]);
    expect(await attachmentForRequest(a)).toMatchObject({
      name: 'essay.docx',
      kind: 'docx',
      text: 'ppppppp',
    });
  });

  it("copies into a project's Knowledge or an assessment's files folder", async () => {
    t = openTestVault();
    const text = { name: '../../x:y.md', type: '', bytes: bytes(3) };
    const inProject = await prepareAttachment(text, options({ scope: { dir: 'Vessa/Projects/Stats' } }));
    expect(inProject.vaultPath).toBe('Vessa/Projects/Stats/Knowledge/x y.md');
    const inAssessment = await prepareAttachment(
      text,
      options({ scope: { dir: 'COMP1000/Assignments/Essay', assessmentId: '77' } }),
    );
    expect(inAssessment.vaultPath).toBe('COMP1000/Assignments/Essay/files/x y.md');
  });

  it('sends an image as base64, and marks a text cut at 200000 characters', async () => {
    const png = await prepareAttachment(
      { name: 'diagram.png', type: 'image/png', bytes: new Uint8Array([1, 2, 3]) },
      options({ incognito: true }),
    );
    expect(attachmentSummary(png)).toBe('Image · about 1.6k tokens');
    expect(await attachmentForRequest(png)).toEqual({
      name: 'diagram.png',
      kind: 'image',
      mediaType: 'image/png',
      source: { unit: null, week: null, page: null },
      base64: 'AQID',
    });
    const paste = await attachPastedText('w'.repeat(200001), options({ incognito: true }));
    expect(paste).toMatchObject({ name: 'Pasted text.txt', kind: 'text', mediaType: 'text/plain' });
    expect(paste.text).toHaveLength(200000);
    expect(attachmentSummary(paste)).toBe('Text · about 50k tokens · first 200k characters only');
  });

  it('words a failed read with the file name', async () => {
    const broken: Extractor = async () => {
      throw new Error('The file is damaged');
    };
    expect(
      await refusal(
        { name: 'bad.pdf', type: '', bytes: bytes(1) },
        options({ incognito: true, extract: broken }),
      ),
    ).toBe("Couldn't attach bad.pdf: The file is damaged");
  });
});
