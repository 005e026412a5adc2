import * as XLSX from '@e965/xlsx';
import { describe, expect, it } from 'vitest';
import { classifyFile } from '../classify';
import {
  base64,
  capText,
  decodeText,
  extractBytes,
  NO_OCR,
  resolvePart,
  slideParagraphs,
  slideRels,
  unescapeXml,
} from './extract.worker';
import { buildDocx, buildPdf, buildPptx, tinyPng, utf8 } from './testing/fixtures';

async function extract(bytes: Uint8Array, name: string, maxChars = 200_000) {
  const { kind, mimeType } = classifyFile({ bytes, name });
  return extractBytes({ bytes, kind, mimeType, name, maxChars });
}

describe('extraction by kind', () => {
  it('reads a text PDF page by page, with the page count', async () => {
    const r = await extract(buildPdf([['Cell biology', 'Mitochondria'], ['Week two']]), 'notes.pdf');
    expect(r).toMatchObject({ kind: 'pdf', pages: 2, truncated: false, source: 'extracted' });
    expect(r.text).toMatch(/Cell biology\s+Mitochondria\s+Week two/);
    expect(r.chars).toBe(r.text.length);
  });

  it('calls a PDF without a text layer a scan, with the no-OCR note', async () => {
    const r = await extract(buildPdf([null, null]), 'scan.pdf');
    expect(r).toMatchObject({ kind: 'scanned', text: '', chars: 0, pages: 2, note: NO_OCR });
  });

  it('reads a PDF by its bytes even when its name says Word', async () => {
    const r = await extract(buildPdf([['Hello']]), 'essay.docx');
    expect(r.kind).toBe('pdf');
  });

  it('stops reading pages once the cap is passed and says it was cut', async () => {
    const pages = Array.from({ length: 6 }, (_, i) => [`Page ${i + 1} ${'x'.repeat(40)}`]);
    const r = await extract(buildPdf(pages), 'long.pdf', 60);
    expect(r.truncated).toBe(true);
    expect(r.text.endsWith('…')).toBe(true);
    expect(r.text).not.toContain('Page 3');
  });

  it.each([
    ['a document', ['First paragraph', 'Second one'], 'First paragraph\n\nSecond one', undefined],
    ['an empty document', [], '', 'This document has no text in it.'],
  ])('reads %s with mammoth', async (_what, paragraphs, text, note) => {
    const r = await extract(buildDocx(paragraphs), 'essay.docx');
    expect(r.kind).toBe('docx');
    expect(r.text).toBe(text);
    expect(r.note).toBe(note);
  });

  it('reads each sheet of a workbook as tab-separated rows, naming every sheet', async () => {
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(
      book,
      XLSX.utils.aoa_to_sheet([
        ['Name', 'Mark'],
        ['Ada', 91],
      ]),
      'Marks',
    );
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([]), 'Empty');
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['Due'], ['Friday']]), 'Dates');
    const bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }));
    const r = await extract(bytes, 'marks.xlsx');
    expect(r.kind).toBe('sheet');
    expect(r.sheets).toEqual(['Marks', 'Empty', 'Dates']);
    expect(r.text).toBe('## Marks\nName\tMark\nAda\t91\n\n## Dates\nDue\nFriday');
  });

  it('says so when every sheet is empty', async () => {
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([]), 'One');
    const r = await extract(new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' })), 'e.xlsx');
    expect(r).toMatchObject({ text: '', note: 'Every sheet in this workbook is empty.' });
  });

  it.each([
    ['marks.csv', 'a,b\n1,"x, y"\n', '## Sheet1\na\tb\n1\tx, y'],
    ['marks.tsv', 'a\tb\n1\t2\n', '## Sheet1\na\tb\n1\t2'],
  ])('decodes %s as text with its own separator', async (name, text, expected) => {
    const r = await extract(utf8(text), name);
    expect(r.text).toBe(expected);
  });

  it('reads a legacy Excel workbook', async () => {
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['Old', 'Format']]), 'S');
    const r = await extract(
      new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'biff8' })),
      'old.xls',
    );
    expect(r).toMatchObject({ kind: 'sheet', text: '## S\nOld\tFormat' });
  });

  it('reads a deck slide by slide with its pictures, skipping drawings it cannot show', async () => {
    const deck = buildPptx(
      [
        { paragraphs: ['Photosynthesis', 'Light &amp; dark', ''], pictures: ['leaf.png', 'chart.emf'] },
        { paragraphs: ['Summary'], external: ['https://example.com/x.png'] },
      ],
      { 'leaf.png': tinyPng, 'chart.emf': new Uint8Array(8) },
    );
    const r = await extract(deck, 'lecture.pptx');
    expect(r.kind).toBe('pptx');
    expect(r.pages).toBe(2);
    expect(r.text).toBe('## Slide 1\nPhotosynthesis\nLight & dark\n\n## Slide 2\nSummary');
    expect(r.slides).toEqual([
      {
        index: 1,
        title: 'Photosynthesis',
        lines: ['Light & dark'],
        images: [`data:image/png;base64,${base64(tinyPng)}`],
      },
      { index: 2, title: 'Summary', lines: [], images: [] },
    ]);
    expect(r.note).toMatch(/^Read from the file itself/);
  });

  it('takes at most 120 pictures from a deck', async () => {
    const media: Record<string, Uint8Array> = {};
    const slides = Array.from({ length: 11 }, (_, s) => {
      const pictures = Array.from({ length: 11 }, (_, p) => `p${s}-${p}.png`);
      for (const p of pictures) media[p] = tinyPng;
      return { paragraphs: [`Slide ${s}`], pictures };
    });
    const r = await extract(buildPptx(slides, media), 'many.pptx');
    const count = r.slides!.reduce((n, s) => n + s.images.length, 0);
    expect(count).toBe(120);
    expect(r.slides![10].images).toHaveLength(10);
  });

  it('reads no more than 400 slides and marks the deck cut', async () => {
    const slides = Array.from({ length: 401 }, (_, i) => ({ paragraphs: [`S${i + 1}`] }));
    const r = await extract(buildPptx(slides), 'huge.pptx');
    expect(r.pages).toBe(400);
    expect(r.truncated).toBe(true);
    expect(r.text).not.toContain('S401');
  });

  it('gives the no-slides note for a package it cannot read', async () => {
    const r = await extractBytes({
      bytes: utf8('PK\u0003\u0004 broken'),
      kind: 'pptx',
      mimeType: 'x',
      name: 'broken.pptx',
      maxChars: 100,
    });
    expect(r).toMatchObject({ text: '', note: 'No slides could be read out of that file.' });
  });

  it('reads text and Markdown as they are, trimmed', async () => {
    const r = await extract(utf8('\uFEFF# Title\r\n\r\nBody  \r\n'), 'note.md');
    expect(r).toMatchObject({ kind: 'markdown', text: '# Title\n\nBody' });
  });

  it('answers a failure with the name of the file', async () => {
    await expect(
      extractBytes({
        bytes: utf8('%PDF-1.4 nonsense'),
        kind: 'docx',
        mimeType: 'x',
        name: 'bad.docx',
        maxChars: 10,
      }),
    ).rejects.toThrow(/./);
  });
});

describe('worker helpers', () => {
  it.each([
    ['short', 10, 'short', false],
    ['exactly ten', 11, 'exactly ten', false],
    ['a longer text', 4, 'a lo…', true],
    ['ab😀cd', 3, 'ab…', true],
  ])('capText(%j, %i)', (text, max, out, truncated) => {
    expect(capText(text, max)).toEqual({ text: out, truncated });
  });

  it('decodes UTF-8 without its byte-order mark, with line feeds only', () => {
    expect(decodeText(utf8('\uFEFFa\r\nb\rc\nd'))).toBe('a\nb\nc\nd');
  });

  it('decodes character references and the five named entities', () => {
    expect(unescapeXml('&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos; &#65;&#x42; &bogus;')).toBe(
      '<a> & "b" \'c\' AB &bogus;',
    );
  });

  it('joins the runs of each paragraph and drops empty ones', () => {
    const xml =
      '<a:p><a:r><a:t>Hel</a:t></a:r><a:r><a:t xml:space="preserve">lo </a:t></a:r></a:p><a:p><a:pPr/></a:p><a:p><a:r><a:t>x</a:t></a:r></a:p>';
    expect(slideParagraphs(xml)).toEqual(['Hello', 'x']);
  });

  it('maps relationship ids to targets, leaving external ones out', () => {
    const rels = slideRels(
      '<Relationships><Relationship Id="rId1" Type="t" Target="../media/a.png"/><Relationship Id="rId2" Target="http://x/y" TargetMode="External"/></Relationships>',
    );
    expect([...rels]).toEqual([['rId1', '../media/a.png']]);
  });

  it.each([
    ['ppt/slides/slide1.xml', '../media/a.png', 'ppt/media/a.png'],
    ['ppt/slides/slide1.xml', './img/./b.png', 'ppt/slides/img/b.png'],
    ['ppt/slides/slide1.xml', '/ppt/media//c.png', 'ppt/media/c.png'],
    ['ppt/slides/slide1.xml', '../../../../d.png', 'd.png'],
  ])('resolvePart(%s, %s)', (from, target, part) => {
    expect(resolvePart(from, target)).toBe(part);
  });

  it('encodes base64 with padding', () => {
    expect(base64(utf8('ab'))).toBe('YWI=');
  });
});
