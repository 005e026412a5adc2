// Brain's Graph and Chats tabs in the real app over a fixture notes folder: the graph draws the
// folder's wiki links, and the chat history lists, searches and reopens the saved chats.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chatNote } from './fixtures/noteFiles.mjs';
import { notesHome, Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens', 'brain');

describe('the Graph and Chats tabs of Brain in the real app', () => {
  let s;

  before(async () => {
    const { home } = notesHome({
      'Welcome.md': '# Welcome\n\nStart with [[Stacks]].\n',
      'Loose idea.md': '# Loose idea\n\nNothing linked.\n',
      'comp1000/Week 1/Stacks.md': '# Stacks\n\nSee [[Queues]] and [[Lists]]. Also [[Stacks]] itself.\n',
      'comp1000/Week 1/Queues.md': '# Queues\n\nThe opposite of [[Stacks]].\n',
      'comp1000/Lists.md': '# Lists\n\nLinked lists.\n',
      'Chats/2026-03-10-stack-questions.md': chatNote('Stack questions', '2026-03-10T03:00:00.000Z', [
        ['user', 'How does a stack differ from a queue?'],
        ['assistant', 'A stack is last in, first out.'],
      ]),
      'Chats/2026-03-09-sorting.md': chatNote('Sorting algorithms', '2026-03-09T03:00:00.000Z', [
        ['user', 'Compare merge sort and quicksort.'],
        ['assistant', 'Merge sort is stable; quicksort partitions around a pivot.'],
      ]),
    });
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  test('the graph shows the folder links and opens a note from the most linked list', async () => {
    await s.run(`location.hash = '#/brain?tab=graph'; return true;`);
    await s.waitFor(`!!document.querySelector('canvas[data-testid="note-graph"]')`, 20000);
    const label = await s.eval(
      `document.querySelector('canvas[data-testid="note-graph"]').getAttribute('aria-label')`,
    );
    // Stacks links to Queues and Lists (its self-link adds nothing), Queues back to Stacks and
    // Welcome to Stacks: three pairs.
    assert.match(label, /^Note graph: \d+ notes, 3 links, \d+ clusters$/);
    await s.waitFor(
      `!document.querySelector('[data-testid="graph-caption"]').textContent.includes('Settling')`,
      20000,
    );
    const caption = await s.eval(`document.querySelector('[data-testid="graph-caption"]').textContent`);
    assert.match(caption, /^\d+ notes, 3 links, 4 connected\. Click a note to open it/);
    assert.match(await s.eval(`document.body.innerText`), /COMP1000\s*3/);

    // Something besides the ground colour was drawn.
    const colours = await s.eval(`(() => {
      const c = document.querySelector('canvas[data-testid="note-graph"]');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 16) seen.add(d[i] << 16 | d[i + 1] << 8 | d[i + 2]);
      return seen.size;
    })()`);
    assert.ok(colours > 2, `the canvas holds ${colours} colours`);

    const most = await s.eval(
      `[...document.querySelectorAll('section')].find((e) => e.textContent.startsWith('Most linked')).innerText`,
    );
    assert.match(most, /Stacks\s*COMP1000\s*3/);
    mkdirSync(screens, { recursive: true });
    writeFileSync(join(screens, 'graph.png'), await s.screenshot());

    assert.ok(
      await s.run(`
        const b = [...document.querySelectorAll('section button')].find((e) => e.textContent.startsWith('Queues'));
        if (!b) return false; b.click(); return true;`),
    );
    await s.waitFor(`location.hash.includes('note=comp1000')`);
    const query = await s.eval(`location.hash.split('?')[1]`);
    assert.deepEqual(Object.fromEntries(new URLSearchParams(query)), { note: 'comp1000/Week 1/Queues.md' });
    await s.waitForText('The opposite of');
  });

  test('the chat history lists, searches and reopens chats', async () => {
    await s.run(`location.hash = '#/brain?tab=chats'; return true;`);
    await s.waitForText('Pick up where you left off');
    await s.waitForText('Sorting algorithms');
    const rows = () => s.eval(`[...document.querySelectorAll('tr[data-chat]')].map((r) => r.dataset.chat)`);
    assert.deepEqual(await rows(), ['2026-03-10-stack-questions', '2026-03-09-sorting']);

    const search = (text) =>
      s.run(
        `const input = document.querySelector('input[aria-label="Search your chats"]');
         const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
         set.call(input, arguments[0]);
         input.dispatchEvent(new Event('input', { bubbles: true }));
         return true;`,
        text,
      );
    // "pivot" is only in an answer, so only the full search of the saved text finds it.
    await search('pivot');
    await s.waitFor(`document.querySelectorAll('tr[data-chat]').length === 1`);
    assert.deepEqual(await rows(), ['2026-03-09-sorting']);
    await s.waitForText('1 of 2');
    await search('queue stack');
    await s.waitFor(
      `[...document.querySelectorAll('tr[data-chat]')].map((r) => r.dataset.chat).join() === '2026-03-10-stack-questions'`,
    );
    await search('nothing like this');
    await s.waitForText('No chat matches that search.');
    await search('');
    await s.waitFor(`document.querySelectorAll('tr[data-chat]').length === 2`);

    // Vessa's page takes the chat from its address and then drops it, so the addresses visited
    // are recorded to see the one Resume went to.
    await s.run(`
      window.__visited = [];
      for (const name of ['pushState', 'replaceState']) {
        const real = history[name].bind(history);
        history[name] = (state, title, url) => {
          real(state, title, url);
          window.__visited.push(location.hash);
        };
      }
      const b = [...document.querySelectorAll('tr[data-chat="2026-03-09-sorting"] button')].find((e) => e.textContent === 'Resume');
      b.click(); return true;`);
    await s.waitFor(`window.__visited.length > 0`);
    assert.equal(await s.eval(`window.__visited[0]`), '#/vessa?chat=2026-03-09-sorting');
  });
});
