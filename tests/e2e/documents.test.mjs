import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appDataDir, freshHome, Session } from './webdriver.mjs';

const fixtures = join(import.meta.dirname, '..', 'src', 'documents', 'fixtures');
const soffice = '/usr/lib/libreoffice/program/soffice';

describe('document previews and conversions in the real app', () => {
  let s;
  let home;
  let notes;
  let lectures;
  let cache;

  before(async () => {
    home = freshHome();
    notes = join(home.HOME, 'Uni');
    lectures = join(notes, 'COMP1000', 'Lectures');
    mkdirSync(lectures, { recursive: true });
    // A deck, a document and a workbook, made by LibreOffice from flat OpenDocument files.
    for (const [source, target] of [
      ['deck.fodp', 'pptx'],
      ['doc.fodt', 'docx'],
      ['book.fods', 'xlsx'],
    ]) {
      execFileSync(soffice, [
        `-env:UserInstallation=file://${join(home.HOME, 'lo-profile')}`,
        '--headless',
        '--norestore',
        '--convert-to',
        target,
        '--outdir',
        lectures,
        join(fixtures, source),
      ]);
    }
    writeFileSync(join(lectures, 'broken.pptx'), 'PK\x03\x04 not a deck');
    writeFileSync(join(lectures, 'notes.txt'), 'plain');
    const data = appDataDir(home);
    mkdirSync(data, { recursive: true });
    writeFileSync(join(data, 'settings.json'), JSON.stringify({ vaultPath: notes }));
    // The student picked the folder in the chooser in an earlier run.
    writeFileSync(
      join(data, 'persisted-scope.json'),
      JSON.stringify({ grants: [{ path: notes, recursive: true }] }),
    );
    cache = join(home.XDG_CACHE_HOME, 'com.torvinkestly.lumora', 'ql');
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  test('a deck, a document and a workbook preview as self-contained pages', async () => {
    const deck = await s.invoke('quicklook_preview', { rel: 'COMP1000/Lectures/deck.pptx' });
    assert.equal(deck.ok?.kind, 'slides', JSON.stringify(deck).slice(0, 300));
    assert.equal(deck.ok.pages.length, 2);
    assert.equal(deck.ok.pictures.length, 2);
    assert.ok(deck.ok.width > deck.ok.height);

    const doc = await s.invoke('quicklook_preview', { rel: 'COMP1000/Lectures/doc.docx' });
    assert.equal(doc.ok?.kind, 'document', JSON.stringify(doc).slice(0, 300));
    assert.match(doc.ok.pages[0], /Essay plan/);

    const book = await s.invoke('quicklook_preview', { rel: 'COMP1000/Lectures/book.xlsx' });
    assert.equal(book.ok?.kind, 'sheet', JSON.stringify(book).slice(0, 300));
    assert.deepEqual(book.ok.labels, ['Marks', 'Plan & notes']);

    for (const page of [...deck.ok.pages, ...doc.ok.pages, ...book.ok.pages]) {
      assert.doesNotMatch(page, /<script|https?:|file:/i);
      assert.match(page, /^<!DOCTYPE html><html><head><style>html\{-webkit-text-size-adjust:none\}/);
    }
    // Three key folders, each holding only its record.
    const keys = readdirSync(cache);
    assert.equal(keys.length, 3);
    for (const key of keys) assert.deepEqual(readdirSync(join(cache, key)), ['preview.json']);
    // A second request answers the stored record.
    const again = await s.invoke('quicklook_preview', { rel: 'COMP1000/Lectures/deck.pptx' });
    assert.deepEqual(again, deck);
  });

  test('each converts to a PDF in the _converted folder beside it', async () => {
    for (const name of ['deck.pptx', 'doc.docx', 'book.xlsx']) {
      const r = await s.invoke('office_to_pdf', { path: join(lectures, name) });
      const want = join(realpathSync(lectures), '_converted', `${name}.pdf`);
      assert.deepEqual(r, { ok: want });
      assert.equal(readFileSync(want).subarray(0, 5).toString(), '%PDF-');
    }
  });

  test('every failure answers its sentence and leaves nothing behind', async () => {
    const cases = [
      [
        'quicklook_preview',
        { rel: 'COMP1000/Lectures/notes.txt' },
        'Lumora only previews decks, documents and workbooks',
      ],
      [
        'quicklook_preview',
        { rel: '../Uni/COMP1000/Lectures/doc.docx' },
        'That file is not inside your notes folder',
      ],
      [
        'quicklook_preview',
        { rel: 'COMP1000/Lectures/missing.docx' },
        'That file is not inside your notes folder',
      ],
      ['quicklook_preview', { rel: 'COMP1000/Lectures/broken.pptx' }, 'Lumora could not preview that file'],
      [
        'office_to_pdf',
        { path: join(lectures, 'notes.txt') },
        'Lumora only converts decks, documents and workbooks',
      ],
      [
        'office_to_pdf',
        { path: join(home.HOME, 'elsewhere.docx') },
        'That file is not inside your notes folder',
      ],
      [
        'office_to_pdf',
        { path: join(lectures, 'broken.pptx') },
        'No application on this computer could open that file, so it could not be converted',
      ],
      [
        'vault_reveal',
        { rel: 'COMP1000/Lectures/doc.docx', action: 'Open' },
        'Lumora can show a file in the file manager or open it, and nothing else',
      ],
      [
        'vault_reveal',
        { rel: 'COMP1000/Lectures/broken.pptx/x', action: 'reveal' },
        'That file is not inside your notes folder',
      ],
    ];
    for (const [cmd, args, sentence] of cases)
      assert.deepEqual(await s.invoke(cmd, args), { err: sentence }, `${cmd} ${JSON.stringify(args)}`);
    assert.equal(readdirSync(cache).length, 3, 'a failed preview keeps no key folder');
    assert.deepEqual(readdirSync(join(lectures, '_converted')).sort(), [
      'book.xlsx.pdf',
      'deck.pptx.pdf',
      'doc.docx.pdf',
    ]);
    assert.ok(!readdirSync(lectures).some((n) => n.startsWith('.~lock')));
    // Without a file manager on the bus the reveal answers one of its own sentences at most.
    const shown = await s.invoke('vault_reveal', { rel: 'COMP1000/Lectures/doc.docx', action: 'reveal' });
    assert.ok(
      shown.ok === null ||
        [
          'This computer has no app that opens that file',
          'The file manager did not answer, so nothing was opened',
        ].includes(shown.err),
      JSON.stringify(shown),
    );
  });

  test('a notes folder that only a page named confines nothing', async () => {
    const other = join(home.HOME, 'Other');
    mkdirSync(other, { recursive: true });
    execFileSync('cp', [join(lectures, 'doc.docx'), join(other, 'doc.docx')]);
    const settings = join(appDataDir(home), 'settings.json');
    writeFileSync(settings, JSON.stringify({ vaultPath: other }));
    try {
      for (const [cmd, args] of [
        ['quicklook_preview', { rel: 'doc.docx' }],
        ['office_to_pdf', { path: join(other, 'doc.docx') }],
        ['vault_reveal', { rel: 'doc.docx', action: 'reveal' }],
      ])
        assert.deepEqual(await s.invoke(cmd, args), { err: 'That file is not inside your notes folder' });
      assert.ok(!existsSync(join(other, '_converted')));
    } finally {
      writeFileSync(settings, JSON.stringify({ vaultPath: notes }));
    }
  });
});
