// A lecture in the real app: the student opens the class, types notes and a transcript, dictates
// (the recogniser fed a recording), leaves the page and comes back without losing a word, saves
// the session into the notes folder, and exports a Word document that LibreOffice opens.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import mammoth from 'mammoth';

import { pageScript } from './pageScript.mjs';
import { appDataDir, freshHome, Session } from './webdriver.mjs';
import { textPdf } from './pdf.mjs';

const goForward = '/usr/share/pocketsphinx/test/data/goforward.raw';
const soffice = '/usr/lib/libreoffice/program/soffice';
const classPage = '#/units/COMP1000/weeks/3';
const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

// Types into a React text field the way a key press does: the native setter, then an input event.
const typeInto = (label, text) => `
  const field = document.querySelector('textarea[aria-label="${label}"]');
  const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
  set.call(field, ${JSON.stringify(text)});
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return true;
`;
const openTranscript = `document.querySelector('section[aria-label="Transcript"] button[aria-expanded]').click()`;
const valueOf = (label) => `document.querySelector('textarea[aria-label="${label}"]')?.value ?? null`;
// Within a part of the page when given: the top bar has a Record button of its own.
const pressButton = (name, within = 'body') => `
  const b = [...document.querySelector(${JSON.stringify(within)}).querySelectorAll('button')].find((x) => x.textContent.trim() === ${JSON.stringify(name)});
  if (!b) return false;
  b.click();
  return true;
`;

describe('a lecture session in the real app', () => {
  let s;
  let notes;
  let home;

  before(async () => {
    home = freshHome();
    notes = join(home.HOME, 'Uni');
    mkdirSync(notes, { recursive: true });
    const data = appDataDir(home);
    writeFileSync(join(data, 'settings.json'), JSON.stringify({ vaultPath: notes }));
    writeFileSync(
      join(data, 'persisted-scope.json'),
      JSON.stringify({ grants: [{ path: notes, recursive: true }] }),
    );
    s = await Session.start({ home });
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
    // The class is one of the student's units, as the Study page that hosts it asks.
    await s.reload(`
      localStorage.setItem('lumora-manual', JSON.stringify([
        { id: 'm1', unit: 'COMP1000', name: 'Lab report', weight: 10, due: null, kind: 'assignment' },
      ]));
    `);
  });
  after(async () => {
    await s?.stop();
  });

  test('typing and dictation survive leaving the page, Save files them, and the export opens', async () => {
    await s.run(`location.hash = '${classPage}'; return true;`);
    await s.waitFor(`!!document.querySelector('textarea[aria-label="My notes"]')`);
    await s.run(typeInto('My notes', 'Entropy measures disorder.'));
    await s.eval(openTranscript);
    await s.waitFor(`!!document.querySelector('textarea[aria-label="Transcript"]')`);
    await s.run(typeInto('Transcript', 'typed by hand'));

    assert.deepEqual(await s.invoke('test_speech_source', { source: `file:${goForward}` }), { ok: null });
    const transcript = 'section[aria-label="Transcript"]';
    const record = '[data-tour="study-record"]';
    await s.waitFor(`document.querySelector('${record}')?.textContent.trim() === 'Record'`);
    await s.eval(`document.querySelector('${record}').click()`);
    // While listening the transcript is read back with what was said, once it is final.
    await s.waitFor(
      `/forward/i.test(document.querySelector('${transcript} [data-testid="stamped-preview"]')?.textContent ?? '')`,
      30000,
    );
    await s.eval(`document.querySelector('${record}').click()`);
    await s.waitFor(`!!document.querySelector('textarea[aria-label="Transcript"]')`);
    const taken = await s.eval(valueOf('Transcript'));
    assert.match(taken, /^typed by hand\n.*forward/is);

    // Away and back: nothing was saved by hand, and every word is still there.
    await s.run(`location.hash = '#/today'; return true;`);
    await s.waitFor(`!document.querySelector('textarea[aria-label="My notes"]')`);
    await s.run(`location.hash = '${classPage}'; return true;`);
    await s.waitFor(`!!document.querySelector('textarea[aria-label="My notes"]')`);
    await s.eval(openTranscript);
    await s.waitFor(`!!document.querySelector('textarea[aria-label="Transcript"]')`);
    assert.equal(await s.eval(valueOf('My notes')), 'Entropy measures disorder.');
    assert.equal(await s.eval(valueOf('Transcript')), taken);
    assert.match(await s.eval('document.body.textContent'), /The transcript you had not kept yet is back/);
    mkdirSync(screens, { recursive: true });
    writeFileSync(join(screens, 'lecture-session.png'), await s.screenshot());

    assert.equal(await s.run(pressButton('Save')), true);
    await s.waitFor(`document.querySelector('[data-testid=filing-status]')?.textContent === 'Filed'`, 15000);
    const folder = join(notes, 'COMP1000', 'Lectures', 'Week 03');
    const readWhenHas = async (file, text) => {
      for (let i = 0; i < 100; i++) {
        const body = existsSync(join(folder, file)) ? readFileSync(join(folder, file), 'utf8') : '';
        if (body.includes(text)) return body;
        await new Promise((r) => setTimeout(r, 100));
      }
      assert.fail(`${file} never held ${text}`);
    };
    const notesMd = await readWhenHas('notes.md', 'Entropy measures disorder.');
    assert.match(notesMd, /^---\ntags: \[lumora, lecture, notes\]\n/);
    assert.match(notesMd, /# COMP1000 Week 03: Lecture notes\n\nEntropy measures disorder.\n$/);
    await readWhenHas('transcript.md', 'typed by hand');

    const script = await pageScript('sessionExport.ts', 'lumoraSessionExport');
    const out = join(notes, 'COMP1000 Week 3 clean notes.docx');
    const md =
      '---\nkind: clean\n---\n\n## Entropy\n\n- **Entropy** measures disorder\n- it grows\n\n1. first law\n2. second law\n';
    const r = await s.run(
      `${script}; return await window.sessionExport(arguments[0], arguments[1]);`,
      out,
      md,
    );
    assert.deepEqual(r, { status: 'saved', name: 'COMP1000 Week 3 clean notes.docx' });
    const { value } = await mammoth.convertToHtml({ path: out });
    assert.match(value, /<h2>Entropy<\/h2>/);
    assert.match(value, /<ul><li><strong>Entropy<\/strong> measures disorder<\/li><li>it grows<\/li><\/ul>/);
    assert.match(value, /<ol><li>first law<\/li><li>second law<\/li><\/ol>/);

    if (existsSync(soffice)) {
      const pdfDir = join(home.HOME, 'pdf');
      execFileSync(soffice, [
        `-env:UserInstallation=file://${join(home.HOME, 'lo-profile')}`,
        '--headless',
        '--norestore',
        '--convert-to',
        'pdf',
        '--outdir',
        pdfDir,
        out,
      ]);
      assert.ok(
        existsSync(join(pdfDir, 'COMP1000 Week 3 clean notes.pdf')),
        'LibreOffice opened the document',
      );
    }
  });

  test('notes beside a slide deck take the slide on screen as their stamps', async () => {
    const week = join(notes, 'COMP1000', 'Lectures', 'Week 04');
    mkdirSync(week, { recursive: true });
    writeFileSync(join(week, 'slides.pdf'), textPdf(['Entropy', 'Enthalpy', 'Gibbs']));
    await s.reload(
      `
      localStorage.setItem('lumora-notes', JSON.stringify({
        'COMP1000|lecture|4': {
          unit: 'COMP1000', kind: 'lecture', week: 4,
          slides: { name: 'slides.pdf', path: 'COMP1000/Lectures/Week 04/slides.pdf' },
        },
      }));
      location.hash = '#/units/COMP1000/weeks/4';
    `,
      // The viewer in the page tells the workspace how many slides the deck has.
      `document.querySelector('[data-testid="page-counter"]')?.textContent === 'Slide 1 of 3'`,
    );
    await s.run(typeInto('My notes', 'Entropy rises'));
    const key = (init) => `
      const field = document.querySelector('textarea[aria-label="My notes"]');
      field.focus();
      field.setSelectionRange(field.value.length, field.value.length);
      field.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...${JSON.stringify(init)} }));
      return true;
    `;
    await s.run(key({ key: 'PageDown' }));
    await s.waitFor(`document.querySelector('[data-testid="page-counter"]')?.textContent === 'Slide 2 of 3'`);
    await s.waitFor(`!!document.querySelector('[role="region"][aria-label^="slides.pdf, page 2 of 3"]')`);
    await s.run(key({ key: 'Enter' }));
    await s.waitFor(`${valueOf('My notes')} === 'Entropy rises\\n[Slide 2] '`);
  });
});
