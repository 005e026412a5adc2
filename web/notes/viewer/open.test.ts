/// <reference types="node" />
import { utimesSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installFakeBridge, uninstallFakeBridges, type FakeBridge } from '../../testing';
import { clearExtractionCache, setExtractWorkerFactory } from '../extract';
import { buildPdf, buildPptx, utf8 } from '../extract/testing/fixtures';
import { connectNotes } from '../index';
import { openTestVault, type TestVault } from '../testing/testVault';
import { validPreview } from './commands';
import {
  clearDocumentCache,
  documentPageCount,
  documentPageText,
  openDocument,
  slidesText,
  stripHtmlComments,
  type ViewerDocument,
} from './open';

let t: TestVault | undefined;
let bridge: FakeBridge;

beforeAll(async () => {
  // pdf.js runs its worker code on the test's own thread.
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker =
    await import('pdfjs-dist/legacy/build/pdf.worker.mjs');
});
beforeEach(() => {
  clearDocumentCache();
  clearExtractionCache();
  setExtractWorkerFactory(() => {
    throw new Error('in the page');
  });
  t = openTestVault();
  bridge = installFakeBridge();
});
afterEach(() => {
  uninstallFakeBridges();
  setExtractWorkerFactory(null);
  t?.cleanup();
  t = undefined;
  connectNotes(null);
});

const preview = (over: Record<string, unknown> = {}) => ({
  kind: 'document',
  pages: [
    '<html><head><style>p{}</style><title>T</title></head><body><p>Essay <img src="\u00010\u0001"></p></body></html>',
  ],
  pictures: ['data:image/png;base64,iVBORw0KGgo='],
  width: 800,
  height: null,
  labels: [],
  pdf: null,
  omitted: 2,
  ...over,
});

const pdfBase64 = (lines: string[]) => Buffer.from(buildPdf([lines])).toString('base64');

function reasonOf(doc: ViewerDocument): string {
  expect(doc.type).toBe('none');
  return (doc as { why: string }).why;
}

describe('opening a notes-folder file', () => {
  it('opens a PDF as its own pages', async () => {
    t!.put('COMP1010/week1.pdf', buildPdf([['One'], ['Two']]));
    const doc = await openDocument({ path: 'COMP1010/week1.pdf' });
    expect(doc).toMatchObject({ type: 'pages', pages: 2, via: 'file' });
    expect(documentPageCount(doc)).toBe(2);
    expect(await documentPageText({ path: 'COMP1010/week1.pdf' }, 2)).toBe('Two');
  });

  it('shows a Word file through the preview, its pictures put back in place of the markers', async () => {
    t!.put('essay.docx', 'PK\u0003\u0004word/document.xml');
    bridge.handle('quicklook_preview', () => preview());
    const doc = await openDocument({ path: 'essay.docx' });
    expect(doc).toMatchObject({
      type: 'html',
      family: 'document',
      pages: 1,
      width: 800,
      height: null,
      omitted: 2,
    });
    if (doc.type !== 'html') return;
    expect(doc.pageHtml(1)).toContain('src="data:image/png;base64,iVBORw0KGgo="');
    expect(doc.pageHtml(1)).not.toContain('\u0001');
    expect(doc.text(1)).toBe('Essay');
    expect(bridge.callsTo('quicklook_preview')).toEqual([{ rel: 'essay.docx' }]);
  });

  it("opens the preview's own PDF as pages", async () => {
    t!.put('deck.key', 'PK\u0003\u0004');
    bridge.handle('quicklook_preview', () =>
      preview({ kind: 'pdf', pages: [], pictures: [], pdf: pdfBase64(['Inside']) }),
    );
    expect(await openDocument({ path: 'deck.key' })).toMatchObject({
      type: 'pages',
      via: 'quicklook',
      pages: 1,
    });
  });

  it('falls back to converting the file when the preview fails', async () => {
    t!.put('COMP1010/slides.pptx', buildPptx([{ paragraphs: ['A'] }]));
    bridge.handle('quicklook_preview', () => {
      throw 'Lumora could not preview that file';
    });
    bridge.handle('office_to_pdf', (args) => {
      const out = join(t!.vault, 'COMP1010/_converted/slides.pptx.pdf');
      mkdirSync(join(t!.vault, 'COMP1010/_converted'), { recursive: true });
      writeFileSync(out, buildPdf([['Converted']]));
      expect(args).toEqual({ path: join(t!.vault, 'COMP1010/slides.pptx') });
      return out;
    });
    expect(await openDocument({ path: 'COMP1010/slides.pptx' })).toMatchObject({
      type: 'pages',
      via: 'converter',
    });
  });

  it('joins both reasons into one line when neither the preview nor a converter can show it', async () => {
    t!.put('talk.key', 'PK\u0003\u0004');
    bridge.handle('quicklook_preview', () => {
      throw 'Lumora could not preview that file';
    });
    bridge.handle('office_to_pdf', () => {
      throw 'No application on this computer could open that file, so it could not be converted';
    });
    expect(reasonOf(await openDocument({ path: 'talk.key' }))).toBe(
      'Lumora could not preview that file. No application on this computer could open that file, so it could not be converted.',
    );
  });

  it.each([
    ['a kind it does not know', { kind: 'movie' }],
    ['pages that are not text', { pages: [1] }],
    ['a picture that is not a data address', { pictures: ['https://tracker.example/p.png'] }],
    ['a picture of another type', { pictures: ['data:text/html;base64,PHNjcmlwdD4='] }],
  ])('refuses a preview with %s', async (_what, over) => {
    expect(validPreview(preview(over))).toBeNull();
    t!.put('a.docx', 'PK\u0003\u0004');
    bridge.handle('quicklook_preview', () => preview(over));
    bridge.handle('office_to_pdf', () => {
      throw '';
    });
    expect(reasonOf(await openDocument({ path: 'a.docx' }))).toBe(
      'The preview returned nothing Lumora could show. That file could not be converted on this computer.',
    );
  });

  it('says the preview had nothing when the preview has no pages, and keeps the slide text of a deck', async () => {
    t!.put('deck.pptx', buildPptx([{ paragraphs: ['Title', 'point'] }, { paragraphs: ['Second'] }]));
    bridge.handle('quicklook_preview', () => preview({ kind: 'slides', pages: [], pictures: [] }));
    bridge.handle('office_to_pdf', () => {
      throw 'The converter finished but wrote no pdf';
    });
    const doc = await openDocument({ path: 'deck.pptx' });
    expect(reasonOf(doc)).toBe(
      'The preview had nothing to show for that file. The converter finished but wrote no pdf.',
    );
    expect(await documentPageText({ path: 'deck.pptx' }, 1)).toBe('Title\npoint');
    expect(await slidesText({ path: 'deck.pptx' })).toBe('[Slide 1]\nTitle\npoint\n\n[Slide 2]\nSecond');
  });

  it("takes a deck preview's page text from the deck's own slides when the counts agree", async () => {
    t!.put('deck.pptx', buildPptx([{ paragraphs: ['Own title', 'line'] }]));
    bridge.handle('quicklook_preview', () =>
      preview({ kind: 'slides', pages: ['<p>rendered</p>'], pictures: [] }),
    );
    expect(await documentPageText({ path: 'deck.pptx' }, 1)).toBe('Own title\nline');
  });

  it('reads Markdown as text without its comments, and cuts it at the display limit', async () => {
    t!.put(
      'n.md',
      '# Hi <!-- hidden -->\n`<!-- kept -->`\n```\n<!-- in code -->\n```\n' + 'x'.repeat(500_010),
    );
    const doc = await openDocument({ path: 'n.md' });
    expect(doc.type).toBe('text');
    if (doc.type !== 'text') return;
    expect(doc.truncated).toBe(true);
    expect(doc.markdown).toHaveLength(500_000);
    expect(doc.markdown.startsWith('# Hi \n`<!-- kept -->`\n```\n<!-- in code -->\n```\n')).toBe(true);
  });

  it('shows 2 000 rows of a CSV of 2 500 and says it was cut', async () => {
    const rows = ['a,b', ...Array.from({ length: 2_499 }, (_, i) => `${i},${i * 2}`)].join('\n');
    t!.put('marks.csv', rows);
    const doc = await openDocument({ path: 'marks.csv' });
    expect(doc).toMatchObject({ type: 'sheet', sheets: [{ name: 'Sheet1', cut: true }] });
    if (doc.type === 'sheet') expect(doc.sheets[0].rows).toHaveLength(2_000);
  });

  it('says an empty CSV has no rows', async () => {
    t!.put('empty.csv', '');
    expect(reasonOf(await openDocument({ path: 'empty.csv' }))).toBe('That file has no rows in it.');
  });

  it('opens a picture as an address of its bytes', async () => {
    t!.put('photo.png', Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]));
    const doc = await openDocument({ path: 'photo.png' });
    expect(doc.type).toBe('image');
    if (doc.type === 'image') expect(doc.url).toMatch(/^(blob:|data:image\/png;base64,)/);
  });

  it('opens a changed file afresh, because it is kept by path, size and modification time', async () => {
    const abs = t!.put('n.md', 'first');
    expect(await openDocument({ path: 'n.md' })).toMatchObject({ markdown: 'first' });
    writeFileSync(abs, 'second');
    utimesSync(abs, new Date(2030, 0, 1), new Date(2030, 0, 1));
    expect(await openDocument({ path: 'n.md' })).toMatchObject({ markdown: 'second' });
  });

  it.each([
    ['a file that is not there', () => openDocument({ path: 'gone.pdf' })],
    [
      'no notes folder',
      () => (t!.settings.set('vaultPath', join(t!.base, 'nowhere')), openDocument({ path: 'a.md' })),
    ],
    ['outside the desktop app', () => (connectNotes(null), openDocument({ path: 'a.md' }))],
  ])('gives the notes-folder reason for %s', async (_what, open) => {
    expect(reasonOf(await open())).toBe('That file could not be read from your notes folder.');
  });

  it('names the desktop app when the document commands cannot run', async () => {
    t!.put('a.docx', 'PK\u0003\u0004');
    uninstallFakeBridges();
    expect(reasonOf(await openDocument({ path: 'a.docx' }))).toBe(
      'Showing a document needs the Lumora desktop app.',
    );
  });

  it('cannot show a file of another kind', async () => {
    t!.put('archive.zip', 'PK\u0003\u0004');
    expect(reasonOf(await openDocument({ path: 'archive.zip' }))).toBe(
      'Lumora cannot show this kind of file.',
    );
  });
});

describe('opening a file held in memory', () => {
  it.each([
    ['a PDF', 'a.pdf', buildPdf([['x']]), 'pages'],
    ['Markdown', 'a.md', utf8('# x'), 'text'],
  ])('opens %s', async (_what, name, bytes, type) => {
    expect((await openDocument({ key: name, name, bytes })).type).toBe(type);
  });

  it.each([
    ['an office file', 'deck.pptx', 'It is not saved in your notes folder, so Lumora cannot show it here.'],
    ['anything else', 'a.bin', 'Lumora cannot show this kind of file.'],
  ])('explains why it cannot show %s', async (_what, name, why) => {
    expect(reasonOf(await openDocument({ key: name, name, bytes: Uint8Array.from([0, 1, 2, 3, 0]) }))).toBe(
      why,
    );
  });
});

describe('HTML comments in Markdown', () => {
  it.each([
    ['a comment over lines', 'a\n<!--\nhidden\n-->\nb', 'a\n\nb'],
    ['inside a fence', '~~~\n<!-- x -->\n~~~', '~~~\n<!-- x -->\n~~~'],
    ['inside a code span', 'see `<!-- x -->` here', 'see `<!-- x -->` here'],
    ['two on a line', 'a<!-- 1 -->b<!-- 2 -->c', 'abc'],
  ])('%s', (_what, text, out) => {
    expect(stripHtmlComments(text)).toBe(out);
  });
});
