/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { normaliseRubric } from '../rubric/model';
import { openTestVault, type TestVault } from '../testing/testVault';
import { snapshotDraft, writeDraft } from './drafts';
import { readMarkingRun, saveMarkingRun } from './marking';
import { readWorkspace } from './read';
import { readRubric, writeWorkspaceRubric } from './rubric';
import { createAssignmentWorkspace } from './workspace';

let t: TestVault;
const dir = 'COMP1234/Assignments/Essay';
const read = (rel: string) => readFileSync(join(t.vault, rel), 'utf8');
const files = (rel: string) => readdirSync(join(t.vault, rel)).sort();

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  // 01:30 on 4 March in Sydney, still 3 March in UTC.
  vi.setSystemTime(new Date('2025-03-03T14:30:00.000Z'));
  t = openTestVault();
  await createAssignmentWorkspace('COMP1234', 'Essay', {});
});
afterEach(() => {
  vi.useRealTimers();
  t.cleanup();
});

describe('draft snapshots', () => {
  it('names same-day snapshots by the Sydney date, then "-2", and reuses one that matches', async () => {
    await writeDraft(dir, 'First words here.\n', { snapshot: false });
    const first = await snapshotDraft(dir);
    expect(first).toMatchObject({ path: `${dir}/versions/draft-2025-03-04.md`, created: true });
    expect(read(first.path)).toBe(
      '---\ntags: [lumora, snapshot]\nunit: "COMP1234"\nassignment: "Essay"\nsnapshot_of: "draft.md"\ntaken: "2025-03-03T14:30:00.000Z"\ndate: "2025-03-04"\nwords: 3\n---\n\nFirst words here.\n',
    );
    expect(await snapshotDraft(dir)).toMatchObject({ path: first.path, created: false });
    const forced = await snapshotDraft(dir, { force: true });
    expect(forced).toMatchObject({ path: `${dir}/versions/draft-2025-03-04-2.md`, created: true });
    expect(forced.snapshot).toMatchObject({ seq: 2, date: '2025-03-04', words: 3 });
  });

  it('refuses to snapshot a blank draft', async () => {
    await writeDraft(dir, '  \n', { snapshot: false });
    await expect(snapshotDraft(dir)).rejects.toThrow('There is nothing in the draft to snapshot');
  });

  it('keeps the stored draft as a snapshot before saving a different one, and not for an unchanged one', async () => {
    const original = read(`${dir}/draft.md`);
    const saved = await writeDraft(dir, 'A new draft of four words');
    expect(saved).toEqual({
      path: `${dir}/draft.md`,
      snapshot: `${dir}/versions/draft-2025-03-04.md`,
      words: 6,
    });
    expect(read(saved.snapshot!)).toMatch(/\n---\n\n---\ntags: \[lumora, draft\]/);
    expect(read(saved.snapshot!).endsWith(original)).toBe(true);
    expect((await writeDraft(dir, 'A new draft of four words')).snapshot).toBeNull();
    expect(files(`${dir}/versions`)).toEqual(['draft-2025-03-04.md']);
    await expect(writeDraft(dir, null)).rejects.toThrow('Nothing to save');
  });

  it('ignores snapshot files that are not of its form', async () => {
    t.put(`${dir}/versions/draft-2025-02-30.md`, 'x');
    t.put(`${dir}/versions/draft-notes.md`, 'x');
    t.put(`${dir}/versions/draft-2025-03-01-3.md`, '---\nwords: 9\n---\n\nold');
    const ws = await readWorkspace(dir);
    expect(ws.snapshots.map((s) => [s.name, s.seq, s.words])).toEqual([['draft-2025-03-01-3.md', 3, 9]]);
  });
});

describe('marking runs', () => {
  const run = {
    total: 18,
    outOf: 25,
    band: 'Credit',
    estimatedIfFixed: 21,
    draftWords: 1500,
    model: 'claude-sonnet',
    priorities: ['Tighten the thesis', 'Cite two more sources'],
    notes: 'Reads well.\nMostly.',
    criteria: [
      {
        criterion: 'Argument',
        criterionId: 'c1',
        band: 'D | strong',
        points: 8,
        outOf: 10,
        evidence: ['The essay argues\nthat X.'],
        missing: 'A counter-argument',
        fix: 'Add one',
      },
      { criterion: '', criterionId: 'has space', band: '', points: null, outOf: 15 },
    ],
  };

  it('writes a run file byte for byte and reads it back', async () => {
    const saved = await saveMarkingRun(dir, run);
    expect(saved).toEqual({ path: `${dir}/marking/2025-03-04-run1.md`, run: 1, date: '2025-03-04' });
    const text = read(saved.path);
    expect(text).toBe(
      [
        '---',
        'tags: [lumora, marking]',
        'generated_by: "lumora-ai"',
        'unit: "COMP1234"',
        'assignment: "Essay"',
        'run: 1',
        'date: "2025-03-04"',
        'total: 18',
        'out_of: 25',
        'percent: 72',
        'band: "Credit"',
        'criteria: 2',
        'estimated_if_fixed: 21',
        'draft_words: 1500',
        'model: "claude-sonnet"',
        '---',
        '',
        '# Estimated mark: run 1',
        '',
        'Estimated, not your mark. Marked as a strict UQBY marker; between bands, the lower band wins.',
        '',
        '| | |',
        '|---|---|',
        '| Estimated total | 18 / 25 |',
        '| Estimated band | Credit |',
        '| Estimated if fixed | 21 |',
        '| Criteria marked | 2 |',
        '| Model | claude-sonnet |',
        '',
        '## 1. Argument',
        '',
        '<!-- criterion: c1 -->',
        '- **Band:** D \\| strong',
        '- **Points:** 8 / 10',
        '- **Evidence from the draft:**',
        '  > The essay argues',
        '  > that X.',
        '- **Missing for the next band:** A counter-argument',
        '- **Fix:** Add one',
        '',
        '## 2. Criterion 2',
        '',
        '- **Band:** -',
        '- **Points:** -',
        '',
        '## Top priorities',
        '',
        '1. Tighten the thesis',
        '1. Cite two more sources',
        '',
        '## Notes',
        '',
        'Reads well.',
        'Mostly.',
        '',
      ].join('\n'),
    );
    expect(readMarkingRun(saved.path, '2025-03-04-run1.md', text)).toEqual({
      path: saved.path,
      name: '2025-03-04-run1.md',
      run: 1,
      date: '2025-03-04',
      total: 18,
      outOf: 25,
      percent: 72,
      band: 'Credit',
      model: 'claude-sonnet',
      criteria: [
        { criterion: 'Argument', criterionId: 'c1', band: 'D | strong', points: 8, outOf: 10 },
        { criterion: 'Criterion 2', criterionId: null, band: null, points: null, outOf: null },
      ],
      priorities: ['Tighten the thesis', 'Cite two more sources'],
    });
  });

  it('numbers a run after the highest saved one and ignores files of another name', async () => {
    t.put(`${dir}/marking/2025-01-01-run1.md`, '---\nrun: 1\n---\n');
    t.put(`${dir}/marking/2025-01-02-run3.md`, '# no front matter\n');
    t.put(`${dir}/marking/2025-02-31-run9.md`, 'not a date');
    t.put(`${dir}/marking/notes-run7.md`, 'not a run');
    expect((await saveMarkingRun(dir, {})).run).toBe(4);
    const ws = await readWorkspace(dir);
    expect(ws.markingRuns.map((r) => r.run)).toEqual([1, 3, 4]);
    expect(read(`${dir}/marking/2025-03-04-run4.md`)).toContain(
      'total: ""\nout_of: ""\npercent: ""\nband: ""\ncriteria: 0\n',
    );
  });

  it('leaves the percent empty when out of is not above 0', async () => {
    const saved = await saveMarkingRun(dir, { total: 5, outOf: 0 });
    expect(read(saved.path)).toContain('percent: ""');
  });
});

describe('the workspace rubric', () => {
  const rubric = normaliseRubric({
    criteria: [{ id: 'c1', name: 'Argument', bands: [{ label: 'HD', points: 10, description: 'Sharp' }] }],
  });

  it('writes the rubric and keeps the one it replaces in versions', async () => {
    const placeholder = read(`${dir}/rubric.md`);
    const first = await writeWorkspaceRubric(dir, rubric);
    expect(first).toEqual({ path: `${dir}/rubric.md`, snapshot: `${dir}/versions/rubric-2025-03-04.md` });
    expect(read(first.snapshot!)).toBe(placeholder);
    expect(read(`${dir}/rubric.md`)).toContain(
      'unit: COMP1234\ntotalPoints: 10\ncriteria: 1\n---\n\n# Rubric: Essay\n',
    );
    expect(await writeWorkspaceRubric(dir, rubric)).toEqual({ path: `${dir}/rubric.md`, snapshot: null });
    const second = await writeWorkspaceRubric(dir, { ...rubric, totalPoints: 20 });
    expect(second.snapshot).toBe(`${dir}/versions/rubric-2025-03-04-2.md`);
    expect((await readWorkspace(dir)).rubricCriteria).toBe(1);
  });

  it('refuses a rubric without criteria', async () => {
    await expect(writeWorkspaceRubric(dir, { ...rubric, criteria: [] })).rejects.toThrow(
      'That rubric has no criteria',
    );
  });

  it('reads the earlier table layout', () => {
    const old = [
      '---',
      'points_possible: "25"',
      '---',
      '',
      '## 1. Argument (15 pts)',
      '',
      '| Band | Points | Description |',
      '|---|---|---|',
      '| Pass | 8 | Makes \\| a case |',
      '| HD | 15 | - |',
      '',
      '## 2. Style',
      '',
      '| Band | Points | Description |',
      '|---|---|---|',
      '| | 10 | Clear |',
    ].join('\n');
    expect(readRubric(old, 'COMP1234')).toEqual({
      source: 'canvas',
      unit: 'COMP1234',
      totalPoints: 25,
      criteria: [
        {
          id: 'c1',
          name: 'Argument',
          points: 15,
          bands: [
            { label: 'HD', points: 15, description: '' },
            { label: 'Pass', points: 8, description: 'Makes | a case' },
          ],
        },
        {
          id: 'c2',
          name: 'Style',
          points: 10,
          bands: [{ label: 'Band 1', points: 10, description: 'Clear' }],
        },
      ],
    });
  });

  it('reads nothing out of a blank file or a file without criteria', () => {
    expect(readRubric('  ')).toBeNull();
    expect(readRubric('# Rubric\n\nNothing here.\n')).toBeNull();
  });
});
