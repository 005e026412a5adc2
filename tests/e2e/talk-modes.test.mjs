// The spoken modes that run on this computer, in the real app: memorise, the spoken quiz and the
// presentation rehearsal in the Study page's Talk with Vessa, beside the week's notes. The
// recogniser hears a recording (every listen plays it from the start) and the voice pack is not
// installed, so nothing is spoken and each step goes on at once.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { studySetNote } from './fixtures/noteFiles.mjs';
import { notesHome, Session } from './webdriver.mjs';

const goForward = '/usr/share/pocketsphinx/test/data/goforward.raw';
const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');
const page = (talk) => `#/study/BIOL1010?week=3&mode=talk&talk=${talk}`;

const { home } = notesHome({
  'BIOL1010/Revise/directions.md': studySetNote('Directions', [
    ['Which way, and how far?', 'Forward ten meters'],
  ]),
});
let s;

before(async () => {
  mkdirSync(screens, { recursive: true });
  s = await Session.start({ home });
  await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
  // The unit is one of the student's, as the Study page asks; its one assessment is handed in,
  // so the rehearsal has none to pick.
  await s.reload(`
    localStorage.setItem('lumora-manual', JSON.stringify([
      { id: 'b1', unit: 'BIOL1010', name: 'Field report', weight: 20, due: null, kind: 'assignment' },
    ]));
    localStorage.setItem('lumora-status', JSON.stringify({ b1: 'submitted' }));
  `);
  assert.deepEqual(await s.invoke('test_speech_source', { source: `file:${goForward}` }), { ok: null });
});
after(async () => {
  await s?.stop();
});

// The Study page may draw the mode again as its unit's data arrives; what a step types goes into
// the view once the same one has stayed for half a second.
const open = async (talk, section) => {
  await s.run(`location.hash = ${JSON.stringify(page(talk))}; return true;`);
  await s.waitFor(
    `(() => {
      const el = document.querySelector('section[aria-label=${JSON.stringify(section)}]');
      if (!el) return false;
      if (window.__openView !== el) {
        window.__openView = el;
        window.__openSince = performance.now();
        return false;
      }
      return performance.now() - window.__openSince > 500;
    })()`,
    20000,
  );
};
const press = (section, name) =>
  s.run(
    `const root = document.querySelector(arguments[0]);
     const b = root && [...root.querySelectorAll('button')].find((x) => x.getAttribute('aria-label') === arguments[1] || x.textContent.trim() === arguments[1]);
     if (!b || b.disabled) return false; b.click(); return true;`,
    `section[aria-label="${section}"]`,
    name,
  );
const textOf = (section) =>
  s.eval(`document.querySelector('section[aria-label=${JSON.stringify(section)}]')?.textContent ?? ''`);
// The talk panel sits below the lecture's notes: it is scrolled into view for the picture.
const shot = async (name) => {
  await s.run(
    `document.querySelector('section[aria-label="Talk with Vessa"]')?.scrollIntoView({ block: 'end' }); return true;`,
  );
  writeFileSync(join(screens, `${name}.png`), await s.screenshot());
};
const stored = (key) => s.eval(`JSON.parse(localStorage.getItem(${JSON.stringify(key)}) || '{}')`);

test('memorise learns a pasted line out loud, keeps the run, and checks the whole thing', async () => {
  await open('memorise', 'Memorise');
  await s.fill('textarea[aria-label="Your script"]', 'Go forward ten meters.');
  await s.waitFor(
    `document.querySelector('section[aria-label="Memorise"]').textContent.includes('Start learning 1 line')`,
  );
  assert.equal(await press('Memorise', 'Start learning 1 line'), true);
  await s.waitFor(
    `document.querySelector('section[aria-label="Memorise"]').textContent.includes('0 of 1 lines learnt')`,
  );
  assert.equal(await press('Memorise', 'Start'), true);

  // The line is said back from the recording, aligned and recorded at once.
  await s.waitFor(
    `document.querySelector('section[aria-label="Memorise"]').textContent.includes('% word for word')`,
    40000,
  );
  await shot('talk-memorise-line');
  const run = (await stored('lumora-memorise')).BIOL1010;
  assert.equal(run.text, 'Go forward ten meters.');
  assert.equal(run.run.lines[0].tries, 1);
  assert.ok(run.run.lines[0].best > 0.5, JSON.stringify(run));
  assert.equal(await press('Memorise', 'End'), true);

  // The run is there again after the page is left and opened again.
  await s.run(`location.hash = '#/today'; return true;`);
  await open('memorise', 'Memorise');
  await s.waitFor(
    `document.querySelector('section[aria-label="Memorise"]').textContent.includes('of 1 lines learnt')`,
  );

  assert.equal(await press('Memorise', 'Whole thing'), true);
  await s.waitFor(
    `document.querySelector('section[aria-label="Memorise"]').textContent.includes('it ends after six seconds of quiet')`,
  );
  assert.equal(await press('Memorise', 'Start'), true);
  await s.waitFor(
    `document.querySelector('section[aria-label="Memorise"] [aria-label="Try again"]') !== null`,
    40000,
  );
  await shot('talk-memorise-whole');
  const text = await textOf('Memorise');
  assert.match(text, /\d+% word for word/);
  assert.ok(text.includes('Go forward ten meters.'), text);
});

test('the spoken quiz asks the due card, marks the answer and grades it into the Revise schedule', async () => {
  await open('quiz', 'Quiz me');
  await s.waitFor(
    `document.querySelector('section[aria-label="Quiz me"]').textContent.includes('1 card is due in BIOL1010')`,
    20000,
  );
  assert.equal(await press('Quiz me', 'Start the quiz'), true);
  await s.waitFor(
    `document.querySelector('section[aria-label="Quiz me"]').textContent.includes('Card 1 of 1')`,
  );
  await shot('talk-quiz-live');
  await s.waitFor(
    `document.querySelector('section[aria-label="Quiz me"]').textContent.includes('Last quiz: 1 card reviewed.')`,
    60000,
  );

  const schedules = Object.values(await stored('lumora-revise-sr'));
  assert.equal(schedules.length, 1, JSON.stringify(schedules));
  assert.ok([1, 3, 4].includes(schedules[0].lastGrade), JSON.stringify(schedules));
  assert.ok(schedules[0].due > (await s.today()), JSON.stringify(schedules));
  assert.ok((await textOf('Quiz me')).includes('Nothing is due in BIOL1010 today.'));
});

test('a rehearsal keeps time over two sections and reports what it heard', async () => {
  await open('present', 'Practice presentation');
  assert.ok((await textOf('Practice presentation')).includes('Just practising'));
  await s.fill('section[aria-label="Practice presentation"] textarea', 'Intro 1');
  assert.equal(await press('Practice presentation', 'Start presenting'), true);
  await s.waitFor(
    `document.querySelector('section[aria-label="Practice presentation"] [aria-label="Elapsed"]') !== null`,
  );
  await s.waitFor(
    `/forward/.test(document.querySelector('section[aria-label="Practice presentation"]').textContent)`,
    40000,
  );
  assert.ok((await textOf('Practice presentation')).includes('Should be on'));
  await shot('talk-rehearsal-running');
  assert.equal(await press('Practice presentation', 'Next section'), true);
  assert.equal(await press('Practice presentation', 'End'), true);

  await s.waitFor(
    `document.querySelector('section[aria-label="Practice presentation"]').textContent.includes('Run it again')`,
  );
  await shot('talk-rehearsal-report');
  const text = await textOf('Practice presentation');
  assert.match(text, /Pace\d+ wpm/);
  assert.ok(text.includes('Intro') && text.includes('Part 2'), text);
  assert.ok(text.includes("Fillers are counted from the computer's transcript"), text);
  const transcript = await s.eval(
    `document.querySelector('section[aria-label="Practice presentation"] details p')?.textContent ?? ''`,
  );
  assert.match(transcript, /forward/);
});
