/// <reference types="node" />
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { connectNotes } from '../index';
import { openTestVault, type TestVault } from '../testing/testVault';
import {
  createSession,
  ensureUnitLayout,
  listUnitOriginals,
  setSessionFrontmatter,
  writeSessionText,
} from './units';

let t: TestVault;
const at = '2025-03-03T01:02:03.456Z';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(at));
});
afterEach(() => {
  vi.useRealTimers();
  t?.cleanup();
});

const read = (rel: string) => readFileSync(join(t.vault, rel), 'utf8');

describe('opening a unit', () => {
  it('creates its hub note and folders', async () => {
    t = openTestVault();
    const layout = await ensureUnitLayout('COMP1234', {
      title: 'Algorithms',
      canvasId: 9876,
      term: 'Semester 1',
      aiLane: 'assist',
    });
    expect(layout).toEqual({
      unit: 'COMP1234',
      dir: 'COMP1234',
      created: [
        'COMP1234',
        'COMP1234/Lectures',
        'COMP1234/Tutorials',
        'COMP1234/Assignments',
        'COMP1234/Exam',
        'COMP1234/_unit.md',
      ],
      skipped: [],
    });
    expect(read('COMP1234/_unit.md')).toBe(
      [
        '---',
        'tags: [lumora, unit]',
        'code: "COMP1234"',
        'title: "Algorithms"',
        'canvas_id: "9876"',
        'term: "Semester 1"',
        'ai_lane: "assist"',
        `created: "${at}"`,
        '---',
        '',
        '# COMP1234: Algorithms',
        '',
        'Unit hub. Lectures and tutorials sit in `Lectures/` and `Tutorials/` by week, assignment workspaces in `Assignments/`, exam prep in `Exam/`.',
        '',
      ].join('\n'),
    );
    for (const dir of ['Lectures', 'Tutorials', 'Assignments', 'Exam']) {
      expect(statSync(join(t.vault, 'COMP1234', dir)).isDirectory()).toBe(true);
    }
  });

  it('titles a hub with its code when no title is given, and drops a non-numeric course id', async () => {
    t = openTestVault();
    await ensureUnitLayout('MATH1001', { canvasId: '12a' });
    const hub = read('MATH1001/_unit.md');
    expect(hub).toContain('title: "MATH1001"\ncanvas_id: ""\nterm: ""\nai_lane: ""\n');
    expect(hub).toContain('\n# MATH1001\n\nUnit hub.');
  });

  it('leaves a hub the student wrote alone and reports it as skipped', async () => {
    t = openTestVault();
    t.put('COMP1234/_unit.md', '# My own hub\n');
    const layout = await ensureUnitLayout('COMP1234', { title: 'Other' });
    expect(layout.skipped).toEqual(['COMP1234/_unit.md']);
    expect(read('COMP1234/_unit.md')).toBe('# My own hub\n');
    expect((await ensureUnitLayout('COMP1234')).created).toEqual([]);
  });

  it('fills a blank hub from the template', async () => {
    t = openTestVault();
    t.put('COMP1234/_unit.md', '  \n');
    const layout = await ensureUnitLayout('COMP1234');
    expect(layout.created).toContain('COMP1234/_unit.md');
    expect(layout.skipped).toEqual([]);
    expect(read('COMP1234/_unit.md')).toContain('# COMP1234\n');
  });

  it.each([
    ['a file where a folder belongs', 'COMP1234/Exam', 'A file is already at COMP1234/Exam'],
    ['a folder where the hub belongs', 'COMP1234/_unit.md/x', 'A folder is already at COMP1234/_unit.md'],
  ])('fails on %s', async (_label, put, message) => {
    t = openTestVault();
    t.put(put, 'x');
    await expect(ensureUnitLayout('COMP1234')).rejects.toThrow(message);
  });

  it('sets up the notes folder when there is none yet', async () => {
    t = openTestVault();
    const fresh = join(t.base, 'fresh');
    t.settings.set('vaultPath', fresh);
    await ensureUnitLayout('COMP1234');
    expect(existsSync(join(fresh, 'Lumora Inbox.md'))).toBe(true);
    expect(existsSync(join(fresh, 'COMP1234', '_unit.md'))).toBe(true);
  });

  it('works only in the desktop app', async () => {
    connectNotes(null);
    await expect(ensureUnitLayout('COMP1234')).rejects.toThrow(
      'Your notes are only available in the Lumora desktop app',
    );
  });
});

describe('sessions', () => {
  const header = (kind: string, tag: string, week: number) =>
    `---\ntags: [lumora, ${kind}, ${tag}]\nunit: "COMP1234"\nweek: ${week}\nkind: ${kind}\ncreated: "${at}"\n`;

  it('writes the lecture files byte for byte', async () => {
    t = openTestVault();
    const session = await createSession('COMP1234', 'lecture', 7);
    expect(session).toMatchObject({
      unit: 'COMP1234',
      kind: 'lecture',
      week: '07',
      dir: 'COMP1234/Lectures/Week 07',
      path: 'COMP1234/Lectures/Week 07',
      skipped: [],
    });
    expect(session.created).toContain('COMP1234/_unit.md');
    expect(read('COMP1234/Lectures/Week 07/notes.md')).toBe(
      header('lecture', 'notes', 7) +
        '---\n\n# COMP1234 Week 07: Lecture notes\n\nYour notes. Nothing in this file is ever rewritten by the app.\n',
    );
    expect(read('COMP1234/Lectures/Week 07/transcript.md')).toBe(
      header('lecture', 'transcript', 7) +
        'generated_by: "lumora-ai"\n---\n\n# COMP1234 Week 07: Transcript\n\nNothing recorded yet.\n',
    );
    expect(readdirSync(join(t.vault, 'COMP1234/Lectures/Week 07')).sort()).toEqual([
      'notes.md',
      'transcript.md',
    ]);
  });

  it('writes the tutorial files byte for byte', async () => {
    t = openTestVault();
    await createSession('COMP1234', 'tutorial', '10');
    const dir = 'COMP1234/Tutorials/Week 10';
    expect(read(`${dir}/attempt.md`)).toBe(
      header('tutorial', 'attempt', 10) +
        '---\n\n# COMP1234 Week 10: My attempt\n\nWork the questions here before you look at the solution.\n',
    );
    expect(read(`${dir}/solution.md`)).toBe(
      header('tutorial', 'solution', 10) +
        '---\n\n# COMP1234 Week 10: Worked solution\n\nPaste the released solution here.\n',
    );
    expect(read(`${dir}/review.md`)).toBe(
      header('tutorial', 'review', 10) +
        '---\n\n# COMP1234 Week 10: Where I went wrong\n\nWhat you got wrong and why. Tutorial questions are what exams reuse, so this feeds Exams.\n',
    );
  });

  it('never rewrites notes the student wrote, and refills an emptied file', async () => {
    t = openTestVault();
    await createSession('COMP1234', 'lecture', 2);
    writeFileSync(join(t.vault, 'COMP1234/Lectures/Week 02/notes.md'), 'My notes\n');
    writeFileSync(join(t.vault, 'COMP1234/Lectures/Week 02/transcript.md'), '');
    const again = await createSession('COMP1234', 'lecture', 2);
    expect(again.skipped).toEqual(['COMP1234/_unit.md', 'COMP1234/Lectures/Week 02/notes.md']);
    expect(again.created).toEqual(['COMP1234/Lectures/Week 02/transcript.md']);
    expect(read('COMP1234/Lectures/Week 02/notes.md')).toBe('My notes\n');
    expect(read('COMP1234/Lectures/Week 02/transcript.md')).toContain('Nothing recorded yet.');
  });

  it.each([
    ['an unknown kind', 'COMP1234', 'seminar', 1, 'A session is either a lecture or a tutorial'],
    ['a bad week', 'COMP1234', 'lecture', 100, 'Week must be a number between 0 and 99'],
    ['a folder that is not a unit', 'Chats', 'lecture', 1, '"Chats" is not a unit folder'],
  ])('refuses %s', async (_label, unit, kind, week, message) => {
    t = openTestVault();
    await expect(createSession(unit, kind, week)).rejects.toThrow(message);
  });

  it('writes session text under the kept front matter and heading', async () => {
    t = openTestVault();
    await createSession('COMP1234', 'lecture', 1);
    const dir = 'COMP1234/Lectures/Week 01';
    const before = read(`${dir}/notes.md`);
    const frontmatter = before.slice(0, before.indexOf('\n---\n') + 5);
    await writeSessionText(dir, 'notes.md', '  Heaps and stacks  ');
    expect(read(`${dir}/notes.md`)).toBe(
      `${frontmatter}\n# COMP1234 Week 01: Lecture notes\n\nHeaps and stacks\n`,
    );
    await writeSessionText(dir, 'notes.md', '   ', 'Nothing yet.');
    expect(read(`${dir}/notes.md`)).toBe(
      `${frontmatter}\n# COMP1234 Week 01: Lecture notes\n\nNothing yet.\n`,
    );
    t.put(`${dir}/plain.md`, 'no heading here\n');
    await writeSessionText(dir, 'plain.md', 'new');
    expect(read(`${dir}/plain.md`)).toBe('new\n');
    await expect(writeSessionText(dir, 'notes.md', 5)).rejects.toThrow('Nothing to save');
    await expect(writeSessionText('../out', 'x.md', 'x')).rejects.toThrow('Unsafe note path');
  });

  it('sets session front matter and leaves an unchanged file unwritten', async () => {
    t = openTestVault();
    await createSession('COMP1234', 'lecture', 1);
    const rel = 'COMP1234/Lectures/Week 01/notes.md';
    await setSessionFrontmatter('COMP1234/Lectures/Week 01', 'notes.md', 'revise', 'true');
    expect(read(rel)).toContain(`created: "${at}"\nrevise: true\n---\n`);
    const mtime = statSync(join(t.vault, rel)).mtimeMs;
    await new Promise((r) => setTimeout(r, 20));
    await setSessionFrontmatter('COMP1234/Lectures/Week 01', 'notes.md', 'revise', 'true');
    expect(statSync(join(t.vault, rel)).mtimeMs).toBe(mtime);
  });
});

describe('listUnitOriginals', () => {
  it('lists the non-Markdown files of Lectures, Tutorials and Notes in that order', async () => {
    t = openTestVault();
    t.put('COMP1234/Tutorials/Week 01/sheet.pdf', 'x');
    t.put('COMP1234/Lectures/Week 01/slides.PPTX', 'xy');
    t.put('COMP1234/Lectures/Week 01/notes.md', '#');
    t.put('COMP1234/Lectures/Week 01/notes.MD', '#');
    t.put('COMP1234/Lectures/Week 01/_extracted/slides.json', '{}');
    t.put('COMP1234/Lectures/.hidden.pdf', 'x');
    t.put('COMP1234/Notes/deep/a/b/c/d/e/f/too-deep.pdf', 'x');
    t.put('COMP1234/Notes/deep/a/b/c/d/e/ok.pdf', 'x');
    t.put('COMP1234/Notes/download.pdf.part', 'x');
    const files = await listUnitOriginals('COMP1234');
    expect(files.map((f) => f.path)).toEqual([
      'COMP1234/Lectures/Week 01/slides.PPTX',
      'COMP1234/Tutorials/Week 01/sheet.pdf',
      'COMP1234/Notes/deep/a/b/c/d/e/ok.pdf',
    ]);
    expect(files[0]).toMatchObject({ name: 'slides.PPTX', size: 2 });
  });
});
