import { unzipSync, strFromU8 } from 'fflate';
import mammoth from 'mammoth';
import { describe, expect, test } from 'vitest';
import { documentXml, markdownToDocx, xmlEscape } from './docx';
import { exportBaseName, exportFooter, exportResultText, exportSessionText } from './exportText';

const at = new Date(Date.UTC(2025, 2, 4, 2, 3, 4, 567));
const body = (md: string, options = {}) => documentXml(md, options).xml;
const numIds = (xml: string) => [...xml.matchAll(/<w:numId w:val="(\d+)"\/>/g)].map((m) => Number(m[1]));
const levels = (xml: string) => [...xml.matchAll(/<w:ilvl w:val="(\d+)"\/>/g)].map((m) => Number(m[1]));

describe('the Word package', () => {
  test('holds its eight parts in order, dated without fractions', () => {
    const files = unzipSync(markdownToDocx('# Hi', { title: 'T' }, at));
    expect(Object.keys(files)).toEqual([
      '[Content_Types].xml',
      '_rels/.rels',
      'docProps/core.xml',
      'docProps/app.xml',
      'word/document.xml',
      'word/_rels/document.xml.rels',
      'word/styles.xml',
      'word/numbering.xml',
    ]);
    expect(strFromU8(files['docProps/core.xml'])).toContain(
      '<dcterms:created xsi:type="dcterms:W3CDTF">2025-03-04T02:03:04Z<',
    );
    for (const f of Object.values(files))
      expect(strFromU8(f).startsWith('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>')).toBe(true);
  });

  test('mammoth reads back its headings, lists, table and emphasis', async () => {
    const md =
      '## Topic\n\nSome **bold** and *soft* words.\n\n- one\n- two\n\n1. first\n2. second\n\n| A | B |\n|---|---|\n| x | y |\n';
    const bytes = markdownToDocx(
      md,
      { title: 'COMP1000 Week 3 clean notes', footer: 'Made by Lumora AI.' },
      at,
    );
    const { value } = await mammoth.convertToHtml({ buffer: Buffer.from(bytes) });
    expect(value).toContain('<h2>Topic</h2>');
    expect(value).toContain('<strong>bold</strong>');
    expect(value).toContain('<em>soft</em>');
    expect(value).toContain('<ul><li>one</li><li>two</li></ul>');
    expect(value).toContain('<ol><li>first</li><li>second</li></ol>');
    expect(value).toContain('<table>');
    expect(value).not.toContain('COMP1000 Week 3 clean notes');
  });

  test('numbered lists restart after a paragraph and continue over a blank line or bullets', () => {
    expect(numIds(body('1. a\n2. b\n\ntext\n\n1. c'))).toEqual([2, 2, 3]);
    expect(numIds(body('1. a\n\n- b\n2. c'))).toEqual([2, 1, 2]);
  });

  test('list levels come from the indent, a tab counting two spaces, at most 8', () => {
    expect(levels(body('- a\n\t- b\n' + ' '.repeat(16) + '- c\n' + ' '.repeat(30) + '- d'))).toEqual([
      0, 1, 8, 8,
    ]);
  });

  test('table rows are cut or padded to the header', () => {
    const xml = body('| A | B |\n| -- | -- |\n| 1 | 2 | 3 |\n| 4 |');
    expect(xml.match(/<w:tc>/g)).toHaveLength(6);
    expect(xml).not.toContain('>3<');
    expect(xml).toContain('<w:gridCol w:w="4513"/>');
  });

  test.each([
    ['a product of numbers stays plain', '2*3*4', ['2*3*4']],
    ['bold, plain and italic', '**b** mid *i*', ['b', ' mid ', 'i']],
    ['a wiki link with a shown name', '[[Week 3/clean|Clean notes]]', ['Clean notes']],
    ['a wiki link with a path only', '[[COMP1000/Lectures/notes]]', ['notes']],
    ['a link', '[site](https://x.org)', ['site (https://x.org)']],
  ])('%s', (_, md, texts) => {
    const got = [...body(md).matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1]);
    expect(got).toEqual(texts);
  });

  test('a title opens a paragraph start but not a heading start; an empty text keeps title and footer', () => {
    expect(body('Words first.', { title: 'T' })).toContain('<w:pStyle w:val="Title"/>');
    expect(body('## Heading', { title: 'T' })).not.toContain('w:val="Title"');
    const empty = body('', { title: 'T', footer: 'F' });
    expect(empty.match(/<w:p>/g)).toHaveLength(2);
    expect(body('')).toContain('<w:body><w:p/>');
  });

  test('characters XML cannot hold are dropped and markup escaped', () => {
    expect(xmlEscape('a\u0001b\uFFFE<&>"')).toBe('ab&lt;&amp;&gt;&quot;');
  });
});

describe('exporting a made text', () => {
  const g = {
    file: 'clean.md',
    text: '---\nkind: clean\n---\n\n## Notes\n',
    at: 0,
    path: null,
    from: { notes: true, transcript: true },
  };

  test('names and footer', () => {
    expect(exportBaseName('COMP/1000', 3, 'clean')).toBe('COMP-1000 Week 3 clean notes');
    expect(exportFooter(g, at)).toBe(
      'Made by Lumora AI on 4 March 2025. Made from your notes and the transcript.',
    );
  });

  test('the desktop save writes the bytes to the chosen path; a cancel is silent; a failure says so', async () => {
    const written: [string, unknown][] = [];
    const services = {
      desktop: true,
      pick: async (name: string) => `/home/me/${name}`,
      write: async (p: string, d: unknown) => void written.push([p, d]),
      download: () => {},
    };
    const r = await exportSessionText(g, { unit: 'COMP1000', week: 3, kind: 'clean' }, 'docx', services, at);
    expect(r).toEqual({ status: 'saved', name: 'COMP1000 Week 3 clean notes.docx' });
    expect(written[0][1]).toBeInstanceOf(Uint8Array);
    const cancelled = await exportSessionText(g, { unit: 'C', week: 1, kind: 'clean' }, 'md', {
      ...services,
      pick: async () => null,
    });
    expect(exportResultText(cancelled)).toBeNull();
    const failed = await exportSessionText(g, { unit: 'C', week: 1, kind: 'clean' }, 'md', {
      ...services,
      write: async () => {
        throw new Error('Permission denied.');
      },
    });
    expect(exportResultText(failed)).toBe(
      'That could not be saved: Permission denied. Copy puts it on the clipboard instead.',
    );
  });
});
