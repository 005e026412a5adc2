import { afterEach, describe, expect, it } from 'vitest';

import { readNoteTool, searchNotesTool } from './index';
import { openTestVault, type TestVault } from './testing/testVault';

let t: TestVault;
afterEach(() => t?.cleanup());

describe('searchNotesTool', () => {
  it('answers the hits as JSON with at most eight, and the count', async () => {
    t = openTestVault();
    for (let i = 0; i < 10; i++) t.put(`n${i}.md`, `# Note ${i}\n\nosmosis in plants`);
    const [result, summary] = await searchNotesTool({ query: 'osmosis' });
    const hits = JSON.parse(result);
    expect(hits).toHaveLength(8);
    expect(Object.keys(hits[0]).sort()).toEqual(['path', 'snippet', 'title']);
    expect(hits[0].snippet).toBe('osmosis in plants');
    expect(summary).toBe('8 notes');
  });

  it('tells the model about a folder filter that matches nothing', async () => {
    t = openTestVault();
    t.settings.set('vaultInclude', 'Nope');
    t.put('Notes/a.md', 'osmosis');
    const warning =
      'Folders to index: "Nope" is not a folder in your notes folder, so none of your own notes are indexed. Fix or clear that setting.';
    expect(await searchNotesTool({ query: 'osmosis' })).toEqual([
      `[]\n\nvault_filter: ${warning}`,
      '0 notes, folder filter matches nothing',
    ]);
    t.put('Chats/c.md', 'osmosis chat');
    t.settings.set('vaultInclude', 'Nope,');
    const [result, summary] = await searchNotesTool({ query: 'osmosis' });
    expect(result).toMatch(/^\[\{"path":"Chats\/c\.md".*\]\n\nvault_filter: Folders to index/);
    expect(summary).toBe('1 notes');
  });
});

describe('readNoteTool', () => {
  it('answers the note with its content cut at 12 000 characters and its distinct link targets', async () => {
    t = openTestVault();
    const links = Array.from({ length: 35 }, (_, i) => `[[t${i}]] [[t${i}|again]]`).join(' ');
    for (let i = 0; i < 35; i++) t.put(`t${i}.md`, `t${i}`);
    t.put('Big.md', `# Big one\n${links} [[missing]] [[Big]]\n${'é'.repeat(13_000)}`);
    const [result, summary] = await readNoteTool({ path: '/Big.md' });
    const out = JSON.parse(result);
    expect(summary).toBe('Big one');
    expect(out.path).toBe('Big.md');
    expect(out.title).toBe('Big one');
    expect(Array.from(out.content as string)).toHaveLength(12_001);
    expect((out.content as string).endsWith('é…')).toBe(true);
    expect(out.links_to).toEqual(Array.from({ length: 30 }, (_, i) => `t${i}.md`));
  });

  it('keeps a short note whole and fails on a missing one', async () => {
    t = openTestVault();
    t.put('a.md', 'short [[a]]');
    expect(JSON.parse((await readNoteTool({ path: 'a.md' }))[0])).toEqual({
      path: 'a.md',
      title: 'a',
      content: 'short [[a]]',
      links_to: ['a.md'],
    });
    await expect(readNoteTool({ path: 'b.md' })).rejects.toThrow("That note isn't in your notes");
  });
});
