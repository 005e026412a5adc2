import { describe, expect, test } from 'vitest';
import { prepareClassInputs, readClassDocument, type DocumentReader } from './classDocument';
import { nothingToWorkFrom } from './generation';

const deck = { name: 'Week 3.pdf', path: 'COMP1000/Lectures/Week 3.pdf' };
const paged =
  (texts: string[]): DocumentReader =>
  async () => ({ pages: texts.length, page: async (n) => texts[n - 1] });

describe('reading the class document', () => {
  test('pages with text become numbered parts, blank ones are left out, normalised', async () => {
    const pages = Array.from({ length: 10 }, (_, i) =>
      i === 4 ? '  \n ' : `slide ${i + 1}  text \r\n\n\n\nmore   `,
    );
    const doc = await readClassDocument(deck, 'slide', paged(pages));
    expect(doc.unit).toBe('slide');
    expect(doc.parts.map((p) => p.n)).toEqual([1, 2, 3, 4, 6, 7, 8, 9, 10]);
    expect(doc.parts[0].text).toBe('slide 1 text\n\nmore');
  });

  test('a one-page document is continuous, and a reader that throws could not open it', async () => {
    expect((await readClassDocument(deck, 'slide', paged(['only']))).unit).toBeNull();
    const failed = await readClassDocument(deck, 'slide', async () => {
      throw new Error('boom');
    });
    expect(failed).toMatchObject({ parts: [], why: 'It could not be opened.' });
  });
});

describe('preparing the inputs', () => {
  test('nothing at all asks for something to work from', async () => {
    const r = await prepareClassInputs({
      file: null,
      unit: 'slide',
      notes: ' ',
      transcript: '',
      maxChars: 1000,
      read: paged([]),
    });
    expect(r).toEqual({ ok: false, message: nothingToWorkFrom });
  });

  test('an unreadable document with notes still makes the text and says what was not read', async () => {
    const r = await prepareClassInputs({
      file: deck,
      unit: 'slide',
      notes: 'my notes',
      transcript: '',
      maxChars: 1000,
      read: async () => ({
        pages: 0,
        page: async () => '',
        why: 'Lumora has no reader for that kind of file.',
      }),
    });
    expect(r.ok && r.from).toEqual({
      notes: true,
      transcript: false,
      leftOut:
        'Week 3.pdf could not be read (Lumora has no reader for that kind of file), so it is not in this.',
    });
  });

  test('a paged document is labelled with its count and the pages without text', async () => {
    const r = await prepareClassInputs({
      file: deck,
      unit: 'slide',
      notes: '',
      transcript: '',
      maxChars: 1000,
      read: paged(['a', '', 'c']),
    });
    expect(r.ok && r.from.document).toBe('Week 3.pdf (3 slides, 1 with no text to read)');
    expect(r.ok && r.fitted.document?.text).toBe('[Slide 1]\na\n\n[Slide 3]\nc');
  });
});
