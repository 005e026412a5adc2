import { describe, expect, it } from 'vitest';

import { classifyFile, extensionOf, fileKindOf, isOfficeFile } from './classify';

const b = (...parts: (number[] | string)[]) =>
  new Uint8Array(parts.flatMap((p) => (typeof p === 'string' ? Array.from(p, (c) => c.charCodeAt(0)) : p)));
const zip = (...names: string[]) => b([0x50, 0x4b, 0x03, 0x04], '\0\0\0\0', names.join('\0'));
const ole = b([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]);

describe('classifyFile by content', () => {
  it.each([
    ['a PDF named like a Word file', b('junk\n%PDF-1.7\n'), 'essay.docx', 'pdf', 'application/pdf'],
    ['a PNG', b([0x89], 'PNG\r\n'), 'x.bin', 'image', 'image/png'],
    ['a JPEG', b([0xff, 0xd8, 0xff, 0xe0]), '', 'image', 'image/jpeg'],
    ['a GIF', b('GIF89a'), '', 'image', 'image/gif'],
    ['a WEBP', b('RIFF\0\0\0\0WEBPVP8 '), '', 'image', 'image/webp'],
    ['a legacy Excel file', ole, 'marks.xls', 'sheet', 'application/vnd.ms-excel'],
    [
      'a Word package',
      zip('[Content_Types].xml', 'word/document.xml'),
      'a.zip',
      'docx',
      expect.stringContaining('wordprocessingml'),
    ],
    [
      'a workbook package',
      zip('xl/workbook.xml'),
      'a.xlsm',
      'sheet',
      'application/vnd.ms-excel.sheet.macroenabled.12',
    ],
    ['a deck package', zip('ppt/slides/slide1.xml'), '', 'pptx', expect.stringContaining('presentationml')],
  ])('%s', (_label, bytes, name, kind, mimeType) => {
    expect(classifyFile({ bytes, name })).toMatchObject({ kind, mimeType });
  });

  it.each([
    ['BMP', b('BM\0\0\0\0'), "BMP images can't be sent to the model. Convert it to PNG or JPEG."],
    [
      'TIFF little-endian',
      b([0x49, 0x49, 0x2a, 0x00]),
      "TIFF images can't be sent to the model. Convert it to PNG or JPEG.",
    ],
    [
      'TIFF big-endian',
      b([0x4d, 0x4d, 0x00, 0x2a]),
      "TIFF images can't be sent to the model. Convert it to PNG or JPEG.",
    ],
    [
      'HEIC',
      b([0, 0, 0, 0x18], 'ftypheic'),
      "HEIC images can't be sent to the model. Convert it to PNG or JPEG.",
    ],
    ['a legacy Word file', ole, "Old Office formats (.doc, .ppt) aren't supported. Save it as .docx or PDF."],
    [
      'an OpenDocument file',
      zip('mimetypeapplication/vnd.oasis.opendocument.text'),
      "OpenDocument files aren't supported. Save it as .docx or PDF.",
    ],
    ['a zip archive', zip('notes/a.txt'), "Zip archives aren't extracted. Add the files inside it instead."],
  ])('%s is unsupported with its note', (_label, bytes, note) => {
    expect(classifyFile({ bytes, name: 'x.doc' })).toMatchObject({ kind: 'unsupported', note });
  });

  it.each([
    ['slides.key', 'Keynote'],
    ['report.pages', 'Pages'],
    ['budget.numbers', 'Numbers'],
  ])('a %s package gets its own note, not the zip one', (name, app) => {
    const ext = name.split('.')[1];
    expect(classifyFile({ bytes: zip('Index/Document.iwa'), name })).toMatchObject({
      kind: 'unsupported',
      note: `Lumora can't read a .${ext} itself. It converts one with ${app}, which is not installed.`,
    });
  });
});

describe('classifyFile by name, type and sniffing', () => {
  it.each([
    ['notes.MD', 'markdown'],
    ['data.tsv', 'sheet'],
    ['data.json', 'text'],
    ['refs.bib', 'text'],
    ['photo.JPEG', 'image'],
    ['slides.pptx', 'pptx'],
    ['old.ppt', 'unsupported'],
    ['letter.dotx', 'docx'],
    ['archive.tar', 'unsupported'],
    ['.md', 'unsupported'],
  ])('%s is %s', (name, kind) => {
    expect(fileKindOf(name)).toBe(kind);
  });

  it('names the converter a legacy deck would need', () => {
    expect(classifyFile({ name: 'old.ppt' }).note).toBe(
      "Lumora can't read a .ppt itself. It converts one with Keynote, which is not installed.",
    );
  });

  it.each([
    ['application/pdf; charset=x', 'pdf'],
    ['text/csv', 'sheet'],
    ['text/html', 'text'],
    ['application/json', 'text'],
    ['image/avif', 'unsupported'],
  ])('the type %s is %s', (mimeType, kind) => {
    expect(classifyFile({ name: 'blob', mimeType }).kind).toBe(kind);
  });

  it('sniffs text: no NUL and under 5% control characters', () => {
    const mostlyText = b('a'.repeat(96), '\u0001\u0001\u0001\u0001');
    const tooMany = b('a'.repeat(95), '\u0001\u0001\u0001\u0001\u0001');
    expect(classifyFile({ bytes: mostlyText }).kind).toBe('text');
    expect(classifyFile({ bytes: tooMany })).toEqual({
      kind: 'unsupported',
      mimeType: 'application/octet-stream',
      note: "Lumora couldn't tell what kind of file this is.",
    });
    expect(classifyFile({ bytes: b('abc\0def') }).kind).toBe('unsupported');
    expect(classifyFile({ bytes: new Uint8Array() }).kind).toBe('text');
    expect(classifyFile({ bytes: b('\0\0\0\0'), mimeType: 'application/x-thing' }).note).toBe(
      "Lumora can't read application/x-thing files yet.",
    );
  });

  it('reads extensions and office names', () => {
    expect(extensionOf('dir.v2/Report.PDF')).toBe('pdf');
    expect(extensionOf('.bashrc')).toBe('');
    expect(isOfficeFile('budget.xlsm')).toBe(true);
    expect(isOfficeFile('notes.md')).toBe(false);
  });
});
