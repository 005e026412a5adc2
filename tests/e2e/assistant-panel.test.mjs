// Vessa's side panel in the real app: opened from a page with its button and with Ctrl+J, a
// question answered as it streams from a mock provider, an answer stopped part way, a file
// attached from the box, the welcome tour's assistant targets present, and the same conversation
// carried on to Vessa's page, where it goes on.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { mockProvider, startWithKey, streamAnswer } from './services.mjs';
import { notesHome } from './webdriver.mjs';

const screens = join(process.env.LUMORA_SCREENSHOTS ?? join(tmpdir(), 'lumora-screens'), 'assistant-panel');
const answer = ['Osmosis is water moving', ' across a membrane', ' towards more solute.'];

// A question with "long" in it gets an answer that would run for a minute.
async function mockAnthropic() {
  const requests = [];
  const mock = await mockProvider((body, res, { text }) => {
    const seen = { body, text };
    requests.push(seen);
    const asked = JSON.stringify(body.messages.at(-1)?.content ?? '');
    streamAnswer(res, seen, answer, { long: asked.includes('long') });
  });
  return { ...mock, requests };
}

// Helpers the page runs: the panel's box filled the way typing fills it, and a wait.
const helpers = `
  const wait = async (fn, ms = 15000) => {
    const end = Date.now() + ms;
    for (;;) {
      const v = fn();
      if (v) return v;
      if (Date.now() > end) throw new Error('timed out: ' + fn);
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  const panel = () => document.getElementById('agent-panel');
  const box = () => panel()?.querySelector('textarea');
  const type = (text) => {
    const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
    set.call(box(), text);
    box().dispatchEvent(new Event('input', { bubbles: true }));
  };
  const enter = () => box().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
  // The elements under root that scroll because their content runs past them, by their marker.
  const scrollers = (root) =>
    [root, ...root.querySelectorAll('*')]
      .filter((el) => /auto|scroll/.test(getComputedStyle(el).overflowY) && el.scrollHeight > el.clientHeight + 1)
      .map((el) => el.dataset.slot ?? (el.hasAttribute('data-vessa-conversation') ? 'vessa-conversation' : el.tagName));
  const buttonNamed = (name) =>
    [...panel().querySelectorAll('button')].find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === name);
`;

describe('the assistant panel in the app', () => {
  const { home, notes } = notesHome();
  let keyring;
  let mock;
  let s;

  before(async () => {
    mkdirSync(join(notes, 'Vessa', 'Projects', 'Essay plan', 'Knowledge'), { recursive: true });
    writeFileSync(
      join(notes, 'Vessa', 'projects.json'),
      JSON.stringify({
        v: 1,
        projects: [
          {
            id: 'p-essay-plan-0a1b',
            name: 'Essay plan',
            description: 'The week 9 essay',
            instructions: '',
            folder: 'Vessa/Projects/Essay plan',
            source: 'new',
            unit: 'COMP1000',
            created: '2026-03-01T00:00:00.000Z',
            updated: '2026-03-01T00:00:00.000Z',
          },
        ],
      }),
    );
    // Enough of the project's chats that its start page runs past the window.
    mkdirSync(join(notes, 'Chats'), { recursive: true });
    for (let n = 1; n <= 12; n++) {
      const day = `2026-03-${String(n + 10).padStart(2, '0')}`;
      writeFileSync(
        join(notes, 'Chats', `${day}-draft-${n}.md`),
        [
          '---',
          'tags: [chat]',
          `title: "Draft ${n}"`,
          `created: ${day}T03:00:00.000Z`,
          `updated: ${day}T03:00:00.000Z`,
          'turns: 2',
          'project: p-essay-plan-0a1b',
          'generated_by: lumora-ai',
          '---',
          '',
          `# Draft ${n}`,
          '',
          '## You',
          '',
          `What should part ${n} of the essay cover?`,
          '',
          '## Vessa',
          '',
          'Its one claim and the evidence for it.',
          '',
        ].join('\n'),
      );
    }
    mock = await mockAnthropic();
    ({ s, keyring } = await startWithKey(home, { LUMORA_E2E_PROVIDER_BASE: mock.base }));
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")');
    await s.reload(
      `localStorage.setItem('lumora-tour', JSON.stringify({ how: 'skipped' })); location.hash = '#/calendar';`,
      '!!document.querySelector("[data-slot=app-shell]") && location.hash === "#/calendar"',
    );
  });
  after(async () => {
    await s?.stop();
    mock?.server.close();
    await keyring?.stop();
  });

  test('the button and Ctrl+J open and close the panel from a page; the tour finds its targets', async () => {
    const r = await s.run(`${helpers}
      const out = {};
      out.avatar = !!document.querySelector('[data-tour="vessa-avatar"] button');
      out.closedHidden = panel().getAttribute('aria-hidden') === 'true' && panel().hasAttribute('inert');
      document.querySelector('[data-tour="nav-ask"]').click();
      await wait(() => !panel().hasAttribute('inert'));
      await wait(() => panel().getBoundingClientRect().width > 300);
      out.width = Math.round(panel().getBoundingClientRect().width);
      out.title = panel().querySelector('h2')?.textContent;
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'j', ctrlKey: true, bubbles: true, cancelable: true }));
      await wait(() => panel().hasAttribute('inert'));
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'j', ctrlKey: true, bubbles: true, cancelable: true }));
      await wait(() => !panel().hasAttribute('inert'));
      await wait(() => panel().style.transform === 'translateX(0%)');
      out.greeting = await wait(() => panel().querySelector('[data-slot=assistant-header] h2')?.textContent);
      out.box = !!box();
      return out;`);
    assert.equal(r.__error, undefined, r.__error);
    assert.equal(r.avatar, true);
    assert.equal(r.closedHidden, true);
    assert.ok(r.width <= 440 && r.width > 300, `width ${r.width}`);
    assert.equal(r.title, 'Vessa');
    assert.match(r.greeting, /^Good (morning|afternoon|evening)\.$/);
    assert.equal(r.box, true);
  });

  test('a question gets the streamed answer from the provider', async () => {
    const r = await s.run(`${helpers}
      type('What is osmosis?');
      enter();
      await wait(() => panel().querySelector('[data-message=user]'));
      const text = await wait(() => {
        const a = panel().querySelector('[data-message=ai]');
        return a && a.textContent.includes('towards more solute.') && !buttonNamed('Stop') ? a.textContent : null;
      });
      return { text, asked: panel().querySelector('[data-message=user]').textContent, left: box().value };`);
    assert.equal(r.__error, undefined, r.__error);
    assert.match(r.asked, /What is osmosis\?/);
    assert.match(r.text, /Osmosis is water moving across a membrane towards more solute\./);
    assert.equal(r.left, '');
    mkdirSync(screens, { recursive: true });
    writeFileSync(join(screens, 'answer.png'), await s.screenshot());
    const sent = mock.requests.at(-1).body;
    assert.equal(sent.model, 'claude-sonnet-5');
    assert.ok(JSON.stringify(sent.messages).includes('What is osmosis?'));
  });

  test('Stop ends a long answer part way and closes the connection', async () => {
    const before = mock.requests.length;
    const r = await s.run(`${helpers}
      type('Give me a long answer');
      enter();
      await wait(() => [...panel().querySelectorAll('[data-message=ai]')].at(-1)?.textContent.includes('word3'));
      buttonNamed('Stop').click();
      const said = await wait(() => [...panel().querySelectorAll('[data-message=ai]')].at(-1)?.textContent.includes('Stopped.'));
      await wait(() => !buttonNamed('Stop'));
      return { said };`);
    assert.equal(r.__error, undefined, r.__error);
    const sent = mock.requests.at(-1);
    assert.equal(mock.requests.length, before + 1);
    const deadline = Date.now() + 5000;
    while (sent.closedAt === null && Date.now() < deadline) await new Promise((res) => setTimeout(res, 20));
    assert.notEqual(sent.closedAt, null, 'the provider connection stayed open after Stop');
  });

  test('a file picked in the box goes with the next question', async () => {
    const r = await s.run(`${helpers}
      const input = panel().querySelector('input[type=file]');
      const dt = new DataTransfer();
      dt.items.add(new File(['Mitochondria make ATP for the cell.'], 'cell-notes.txt', { type: 'text/plain' }));
      input.files = dt.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      const chip = await wait(() => panel().querySelector('[data-chip="cell-notes.txt"]'));
      type('Summarise this file');
      enter();
      await wait(() => !panel().querySelector('[data-chip="cell-notes.txt"]'));
      await wait(() => [...panel().querySelectorAll('[data-message=user]')].at(-1)?.textContent.includes('cell-notes.txt'));
      await wait(() => !buttonNamed('Stop'));
      return { chip: chip.textContent };`);
    assert.equal(r.__error, undefined, r.__error);
    assert.match(r.chip, /cell-notes\.txt/);
    const sent = mock.requests.at(-1).text;
    assert.ok(sent.includes('Mitochondria make ATP for the cell.'), 'the file text went to the provider');
  });
  test("the welcome tour's assistant steps ring the avatar and the open panel", async () => {
    const tour = `${helpers}
      const key = (k, extra = {}) =>
        window.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...extra }));
      const step = () => document.querySelector('[data-tour-overlay] [data-tour-step]')?.getAttribute('data-tour-step');
      // A key pressed while the tour still looks for a step's target is swallowed, so press again.
      const onward = async () => {
        const was = await wait(() => step(), 20000);
        for (let i = 0; i < 10 && step() === was; i++) {
          key('ArrowRight');
          const end = Date.now() + 5000;
          while (step() === was && Date.now() < end) await new Promise((res) => setTimeout(res, 50));
        }
        return await wait(() => step(), 20000);
      };
      // Frames come slowly under a virtual display, so the ring counts as at rest after a whole second still.
      const settled = async () => {
        const spot = document.querySelector('[data-slot=tour-spotlight]');
        let last = '';
        let still = 0;
        for (let i = 0; i < 80 && still < 10; i++) {
          await new Promise((res) => setTimeout(res, 100));
          const r = spot.getBoundingClientRect();
          const now = [r.left, r.top, r.width, r.height].map(Math.round).join(',');
          still = now === last ? still + 1 : 0;
          last = now;
        }
        return spot.getBoundingClientRect();
      };
      const close = (a, b) => Math.abs(a.left - b.left) < 12 && Math.abs(a.top - b.top) < 12 && Math.abs(a.width - b.width) < 24;
    `;
    const started = await s.run(`${tour}
      if (!panel().hasAttribute('inert')) buttonNamed('Close Vessa').click();
      await wait(() => panel().hasAttribute('inert'));
      key('k', { ctrlKey: true });
      const find = await wait(() => document.querySelector('[role=combobox]'));
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      set.call(find, 'tour');
      find.dispatchEvent(new Event('input', { bubbles: true }));
      (await wait(() => [...document.querySelectorAll('[role=option]')].find((o) => o.textContent.includes('Take the tour')))).click();
      return await wait(() => step());`);
    assert.equal(started.__error, undefined, started.__error);
    const seen = [started];
    while (seen.at(-1) !== 'ask' && seen.length < 20)
      seen.push(await s.run(`${tour} return await onward();`));
    assert.equal(seen.at(-1), 'ask', seen.join(', '));
    const r = await s.run(`${tour}
      const avatar = document.querySelector('[data-tour="vessa-avatar"]').getBoundingClientRect();
      const navAsk = document.querySelector('[data-tour="nav-ask"]').getBoundingClientRect();
      const onAsk = await settled();
      const next = await onward();
      if (next !== 'panel') return { next };
      await wait(() => !panel().hasAttribute('inert'));
      await wait(() => panel().style.transform === 'translateX(0%)');
      const onPanel = await settled();
      const shown = panel().getBoundingClientRect();
      key('Escape');
      await wait(() => !document.querySelector('[data-tour-overlay]'));
      await wait(() => panel().hasAttribute('inert'));
      return {
        next,
        ask: close(onAsk, avatar) || close(onAsk, navAsk),
        // The ring may settle a little inside a target as tall as the window.
        panel: onPanel.left >= shown.left - 12 && onPanel.right <= shown.right + 12 && onPanel.width > shown.width * 0.8,
        rects: JSON.stringify({ onAsk, avatar, navAsk, onPanel, shown }),
      };`);
    assert.equal(r.__error, undefined, r.__error);
    assert.equal(r.next, 'panel');
    assert.equal(r.ask, true, r.rects);
    assert.equal(r.panel, true, r.rects);
  });

  test('"Open full page" carries the conversation on to the Vessa page, where it goes on', async () => {
    const opened = await s.run(`${helpers}
      location.hash = '#/calendar';
      await wait(() => document.querySelector('[data-slot=page] h1')?.textContent === 'Calendar');
      if (panel().hasAttribute('inert')) document.querySelector('[data-tour="nav-ask"]').click();
      await wait(() => panel().style.transform === 'translateX(0%)');
      // Frames come slowly under a virtual display; the picture waits for the panel to be drawn in place.
      await new Promise((res) => setTimeout(res, 1000));
      return { asked: [...panel().querySelectorAll('[data-message=user]')].map((m) => m.textContent) };`);
    assert.equal(opened.__error, undefined, opened.__error);
    assert.equal(opened.asked.length, 3, JSON.stringify(opened.asked));
    mkdirSync(screens, { recursive: true });
    writeFileSync(join(screens, 'panel-over-page.png'), await s.screenshot());

    const before = mock.requests.length;
    const r = await s.run(`${helpers}
      const page = () => document.querySelector('[data-vessa-page] [data-slot=conversation][data-variant=page]');
      buttonNamed('Open full page').click();
      const pageBox = await wait(() => location.hash === '#/vessa' && page()?.querySelector('textarea'));
      await wait(() => panel().hasAttribute('inert') && getComputedStyle(panel()).visibility === 'hidden');
      const asked = [...page().querySelectorAll('[data-message=user]')].map((m) => m.textContent);
      const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
      set.call(pageBox, 'And what is diffusion?');
      pageBox.dispatchEvent(new Event('input', { bubbles: true }));
      pageBox.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      const stopIn = (root) => [...root.querySelectorAll('button')].some((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === 'Stop');
      await wait(() => [...page().querySelectorAll('[data-message=user]')].length === asked.length + 1);
      const answer = await wait(() => {
        const last = [...page().querySelectorAll('[data-message=ai]')].at(-1)?.textContent ?? '';
        return last.includes('towards more solute.') && !stopIn(page()) ? last : null;
      });
      // Let the smooth scroll to the newest answer finish before measuring.
      await new Promise((res) => setTimeout(res, 800));
      const rect = (el) => { const b = el.getBoundingClientRect(); return { left: b.left, right: b.right, bottom: b.bottom }; };
      const scroll = page().querySelector('[data-slot=conversation-scroll]');
      return {
        asked,
        answer,
        box: rect(page().querySelector('[data-slot=chat-box]')),
        rail: rect(document.querySelector('[data-vessa-page] > aside')),
        middle: rect(document.querySelector('[data-vessa-page] section[aria-label=Conversation]')),
        height: window.innerHeight,
        column: scrollers(document.querySelector('[data-slot=page-column]')).filter((n) => n === 'page-column'),
        scrolling: scrollers(document.querySelector('[data-vessa-page] section[aria-label=Conversation]')),
        atBottom: scroll.scrollHeight - scroll.scrollTop - scroll.clientHeight <= 2,
      };`);
    assert.equal(r.__error, undefined, r.__error);
    assert.deepEqual(r.asked, opened.asked, 'the page shows the conversation the panel had');
    assert.match(r.answer, /Osmosis is water moving across a membrane towards more solute\./);
    assert.equal(mock.requests.length, before + 1);
    const said = JSON.stringify(mock.requests.at(-1).body.messages);
    assert.ok(said.includes('What is osmosis?') && said.includes('And what is diffusion?'), said);
    // One scroll bar, the transcript's; the box sits at the foot of the window, clear of the rail.
    assert.deepEqual(r.column, []);
    assert.deepEqual(r.scrolling, ['conversation-scroll']);
    assert.equal(r.atBottom, true, 'the newest answer is in view');
    assert.ok(r.box.bottom <= r.height && r.box.bottom > r.height - 120, JSON.stringify(r));
    assert.ok(r.rail.right <= r.middle.left + 1 && r.box.left >= r.middle.left, JSON.stringify(r));
    writeFileSync(join(screens, 'vessa-page.png'), await s.screenshot());

    const project = await s.run(`${helpers}
      const page = () => document.querySelector('[data-vessa-page]');
      page().querySelector('li[data-project="p-essay-plan-0a1b"] button').click();
      const header = await wait(() => page().querySelector('[data-project-header="p-essay-plan-0a1b"]'));
      const chats = await wait(() => page().querySelector('section[aria-label="Chats in this project"]'));
      const composer = await wait(() => page().querySelector('[data-slot=conversation] [data-slot=chat-box]'));
      await wait(() => page().querySelector('[data-project-overview="p-essay-plan-0a1b"]'));
      await wait(() => chats.querySelectorAll('li').length === 12);
      await new Promise((res) => setTimeout(res, 800));
      return {
        order: [header, composer, chats].map((el) => Math.round(el.getBoundingClientRect().top)),
        gap: Math.round(chats.getBoundingClientRect().top - composer.closest('[data-slot=conversation]').getBoundingClientRect().bottom),
        scrolling: scrollers(page().querySelector('section[aria-label=Conversation]')),
      };`);
    assert.equal(project.__error, undefined, project.__error);
    // The heading, the home with its box, then the project's chats right under it, all in one scroll.
    assert.ok(
      project.order[0] < project.order[1] && project.order[1] < project.order[2],
      JSON.stringify(project),
    );
    assert.ok(project.gap >= 0 && project.gap < 40, JSON.stringify(project));
    assert.deepEqual(project.scrolling, ['vessa-conversation']);
    writeFileSync(join(screens, 'vessa-project.png'), await s.screenshot());
  });
});
