// The transcript and every artifact kind in the real app under Xvfb: an answer with rich text, a
// source badge, an in-app link and a thinking line, each kind drawn, a study plan added to the
// calendar's store, and hostile pages in their frames running nothing and fetching nothing.
// There is no chat page yet, so a page script mounts the components over the app.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { hostilePages } from './fixtures/hostilePages.mjs';
import { pageScript } from './pageScript.mjs';
import { Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens');

describe('the transcript in the real app', () => {
  const requests = [];
  let outside;
  let elsewhere;
  let script;
  let s;

  before(async () => {
    script = await pageScript('transcriptGallery.tsx', 'lumoraGallery');
    outside = createServer((req, res) => {
      requests.push(req.url);
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' }).end('x');
    });
    await new Promise((ok) => outside.listen(0, '127.0.0.1', ok));
    elsewhere = `http://127.0.0.1:${outside.address().port}`;
    mkdirSync(screens, { recursive: true });
    s = await Session.start();
    await s.setRect({ width: 1100, height: 1000 });
  });
  after(async () => {
    await s?.stop();
    await new Promise((ok) => outside.close(ok));
  });

  test('renders an answer with each artifact kind, and a hostile page runs nothing', async () => {
    const pages = hostilePages(elsewhere).map(([, html]) => html);
    await s.waitFor(`location.hash.startsWith('#/')`);
    const start = await s.eval('location.href');
    const kinds = await s.run(
      `${script};
       window.__messages = [];
       window.addEventListener('message', (e) => window.__messages.push(String(e.data)));
       return window.lumoraGallery.show(arguments[0]);`,
      pages,
    );
    assert.equal(kinds?.__error, undefined, kinds?.__error);
    await s.waitFor(
      `document.querySelectorAll('#gallery section[data-gallery]').length === ${kinds.length + 1}`,
    );

    const transcript = await s.eval(`(() => {
      const t = document.querySelector('[data-gallery="transcript"]');
      return {
        badge: t.querySelector('[data-source="1"]')?.getAttribute('aria-label'),
        link: t.querySelector('[data-app-link]')?.getAttribute('data-app-link'),
        links: t.querySelectorAll('button[data-app-link]').length,
        outsideLabel: t.textContent.includes(' or this.'),
        table: [...t.querySelectorAll('[data-message="ai"] th')].map((th) => th.textContent),
        code: t.querySelector('figure figcaption')?.textContent,
        thinking: !!t.querySelector('.thinking-line'),
        cards: t.querySelectorAll('[data-artifact-card]').length,
        sources: t.querySelector('section[aria-label="Sources"]')?.textContent,
      };
    })()`);
    assert.deepEqual(transcript, {
      badge: 'Source 1: Lecture 3 slides, STAT1001 · Week 3 · page 12',
      link: '/units/STAT1001/weeks/3?stream=lecture',
      links: 1,
      outsideLabel: true,
      table: ['Symbol', 'Means'],
      code: 'python',
      thinking: true,
      cards: 9,
      sources: 'Sources1.Lecture 3 slides · STAT1001 · Week 3 · page 12The least squares line…',
    });
    await s.run(`document.querySelector('[data-app-link]').click(); return null;`);
    assert.deepEqual(await s.eval('window.__navigated'), ['/units/STAT1001/weeks/3?stream=lecture']);

    const drawn = await s.eval(`(() => {
      const at = (k) => document.querySelector('[data-gallery="' + k + '"]');
      return {
        document: at('document').querySelectorAll('li, th').length,
        table: at('table').querySelectorAll('tbody tr').length,
        code: at('code').querySelector('pre')?.textContent.startsWith('import numpy'),
        flashcards: at('flashcards').textContent.includes('Card 1 of 2'),
        quiz: at('quiz').textContent.includes('0 of 2 answered'),
        plan: at('study_plan').textContent.includes('Fri 6 Mar'),
        page: at('page').querySelector('iframe')?.getAttribute('sandbox'),
        chart: at('chart').querySelectorAll('svg[role="img"] rect').length,
        diagram: at('diagram').querySelector('svg[role="img"]')?.getAttribute('aria-label'),
        boxes: at('diagram').querySelectorAll('[data-box]').length,
      };
    })()`);
    assert.deepEqual(drawn, {
      document: 4,
      table: 3,
      code: true,
      flashcards: true,
      quiz: true,
      plan: true,
      page: '',
      chart: 6,
      diagram: 'Diagram: How a bill becomes law. 4 boxes and 4 arrows, running top to bottom.',
      boxes: 4,
    });

    // The plan goes to the calendar's store under ids that carry the chat; the block that names
    // no unit goes under the offered one.
    await s.run(
      `[...document.querySelectorAll('[data-gallery="study_plan"] button')].find((b) => b.textContent === 'Add to calendar').click(); return null;`,
    );
    await s.waitFor(
      `document.querySelector('[data-gallery="study_plan"]').textContent.includes('3 study blocks added to your calendar')`,
    );
    assert.deepEqual(
      (await s.eval('window.lumoraGallery.addedBlocks()')).map((b) => b.id),
      [
        'STAT1001-vessa-2026-03-05-chat-101500-ab12-a6-2026-03-06-0900',
        'STAT1001-vessa-2026-03-05-chat-101500-ab12-a6-2026-03-06-1400',
        'HIST2040-vessa-2026-03-05-chat-101500-ab12-a6-2026-03-07-1000',
      ],
    );

    // Every page frame is sandboxed and of its own origin: the app cannot reach into it, nor it out.
    const frames = await s.eval(
      `[...document.querySelectorAll('#gallery iframe')].map((f) => [f.getAttribute('sandbox'), f.contentDocument === null])`,
    );
    assert.equal(frames.length, 1 + pages.length);
    assert.ok(
      frames.every(([sandbox, opaque]) => sandbox === '' && opaque),
      JSON.stringify(frames),
    );
    await new Promise((r) => setTimeout(r, 2000));
    writeFileSync(join(screens, 'transcript-real-app.png'), await s.screenshot());
    assert.deepEqual(requests, []);
    assert.deepEqual(await s.eval('window.__messages'), []);
    assert.equal(await s.eval('location.href'), start);
  });
});
