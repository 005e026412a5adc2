// Vessa's page in the real app over a fixture notes folder: the rail lists the saved chats and the
// projects, a new project is made on disk, a chat reopens from Brain's Chats tab, and search finds
// chats by the keys the student types.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chatNote } from './fixtures/noteFiles.mjs';
import { notesHome, Session } from './webdriver.mjs';

const screens = process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens', 'vessa');

describe("Vessa's page in the real app", () => {
  let s;
  let notes;

  before(async () => {
    let home;
    ({ home, notes } = notesHome({
      'Vessa/projects.json': JSON.stringify({
        v: 1,
        projects: [
          {
            id: 'p-essay-plan-0a1b',
            name: 'Essay plan',
            description: 'The week 9 essay',
            instructions: 'Cite the file and page.',
            folder: 'Vessa/Projects/Essay plan',
            source: 'new',
            unit: 'COMP1000',
            created: '2026-03-01T00:00:00.000Z',
            updated: '2026-03-01T00:00:00.000Z',
          },
        ],
      }),
      'Vessa/Projects/Essay plan/Knowledge/Outline.md': '# Outline\n\nThree parts.\n',
      'Chats/2026-03-10-stack-questions.md': chatNote(
        'Stack questions',
        '2026-03-10T03:00:00.000Z',
        [
          ['user', 'How does a stack differ from a queue?'],
          ['assistant', 'A stack is last in, first out.'],
        ],
        'p-essay-plan-0a1b',
      ),
      'Chats/2026-03-09-sorting.md': chatNote('Sorting algorithms', '2026-03-09T03:00:00.000Z', [
        ['user', 'Compare merge sort and quicksort.'],
        ['assistant', 'Merge sort is stable; quicksort partitions around a pivot.'],
      ]),
    }));
    s = await Session.start({ home });
  });
  after(async () => {
    await s?.stop();
  });

  const seen = (text, ms) => s.waitForText(text, ms);
  const click = (selector, text) =>
    s.run(
      `const b = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1] || e.getAttribute('aria-label') === arguments[1]);
       if (!b) return false; b.click(); return true;`,
      selector,
      text,
    );
  const fill = (selector, value) => s.fill(selector, value);

  test('lists the chats in their groups and the projects', async () => {
    await s.run(`location.hash = '#/vessa'; return true;`);
    await s.waitFor(
      `!!document.querySelector('[data-vessa-page] li[data-chat="2026-03-09-sorting"]')`,
      20000,
    );
    const groups = await s.eval(
      `[...document.querySelectorAll('[data-group]')].map((g) => [g.dataset.group, [...g.querySelectorAll('li[data-chat]')].map((c) => c.dataset.chat)])`,
    );
    assert.deepEqual(groups, [
      ['p-essay-plan-0a1b', ['2026-03-10-stack-questions']],
      ['loose', ['2026-03-09-sorting']],
    ]);
    assert.ok(await s.eval(`!!document.querySelector('li[data-project="p-essay-plan-0a1b"]')`));
    await seen('Chats are kept in your notes and remembered.');
  });

  test('searches with the keyboard and opens a project from the results', async () => {
    await s.run(
      `window.dispatchEvent(new KeyboardEvent('keydown', { key: 'f', ctrlKey: true, bubbles: true })); return true;`,
    );
    await s.waitFor(`document.activeElement?.getAttribute('aria-label') === 'Search chats'`);
    await s.keys('c', 'o', 'm', 'p');
    await seen('3 matches');
    const results = await s.eval(
      `[...document.querySelectorAll('[role="option"]')].map((o) => o.dataset.result)`,
    );
    assert.deepEqual(results, [
      'chat:2026-03-10-stack-questions',
      'chat:2026-03-09-sorting',
      'project:p-essay-plan-0a1b',
    ]);
    await s.keys('\uE013'); // ArrowUp wraps to the last result, the project
    await s.waitFor(
      `document.querySelector('[role="option"][aria-selected="true"]')?.dataset.result === 'project:p-essay-plan-0a1b'`,
    );
    await s.keys('\uE007'); // Enter
    await s.waitFor(`!!document.querySelector('[data-project-overview="p-essay-plan-0a1b"]')`, 15000);
    await seen('Outline.md');
    await seen('Cite the file and page.');
    await seen('Chats in this project');
    mkdirSync(screens, { recursive: true });
    writeFileSync(join(screens, 'project.png'), await s.screenshot());
  });

  test('makes a new project with its folder', async () => {
    assert.ok(await click('button', 'New project'));
    await s.waitFor(`!!document.querySelector('[role="dialog"]')`);
    await fill('[role="dialog"] input[placeholder="MERQ3705 Part 2 report"]', 'Lab report');
    await seen('Made at Vessa/Projects/Lab report');
    assert.ok(await click('[role="dialog"] button', 'Make project'));
    await seen('Made Lab report');
    const saved = JSON.parse(readFileSync(join(notes, 'Vessa/projects.json'), 'utf8'));
    assert.deepEqual(
      saved.projects.map((p) => [p.name, p.folder]),
      [
        ['Essay plan', 'Vessa/Projects/Essay plan'],
        ['Lab report', 'Vessa/Projects/Lab report'],
      ],
    );
    assert.ok(existsSync(join(notes, 'Vessa/Projects/Lab report/Knowledge')));
    await s.waitFor(`document.querySelector('[data-project-header]')?.textContent.includes('Lab report')`);
  });

  test("reopens a saved chat from Brain's Chats tab", async () => {
    await s.run(`location.hash = '#/brain?tab=chats'; return true;`);
    await s.waitFor(`!!document.querySelector('tr[data-chat="2026-03-09-sorting"]')`, 15000);
    assert.ok(await click('tr[data-chat="2026-03-09-sorting"] button', 'Resume'));
    await s.waitFor(
      `document.querySelector('[data-title-row] h1')?.textContent === 'Sorting algorithms'`,
      15000,
    );
    assert.equal(await s.eval(`location.hash`), '#/vessa');
    await seen('quicksort partitions around a pivot');
    assert.equal(
      await s.eval(
        `document.querySelector('li[data-chat="2026-03-09-sorting"]').getAttribute('aria-current')`,
      ),
      'true',
    );
  });

  test('in No-AI mode the address goes on to Today with the word that Vessa is hidden', async () => {
    await s.run(`
      localStorage.setItem('lumora-ai-policy', JSON.stringify({ v: 1, noAi: true, unitsOff: [], rules: {} }));
      location.hash = '#/today';
      location.reload();
      return true;`);
    await s.waitFor(
      `document.readyState === 'complete' && !!document.querySelector('[data-slot="page"]')`,
      20000,
    );
    await s.run(`location.hash = '#/vessa'; return true;`);
    await s.waitFor(`location.hash === '#/today'`, 15000);
    await seen('No-AI mode is on, so Vessa is hidden.');
    assert.equal(await s.eval(`!!document.querySelector('[data-vessa-page]')`), false);
  });
});
