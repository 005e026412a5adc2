import { describe, expect, test } from 'vitest';
import type { Rubric } from '../../notes/rubric/model';
import type { WorkspaceSummary } from '../../notes/workspaces';
import { rubricAsText, scopeContext, withinBudget, type ScopeFile, type ScopeReaders } from './scope';

const folder = (over: Partial<WorkspaceSummary>): WorkspaceSummary => ({
  unit: 'BIO101',
  name: 'Lab report',
  dir: 'BIO101/Assignments/Lab report',
  title: 'Lab report',
  canvasId: null,
  canvasCourseId: null,
  canvasUrl: null,
  due: null,
  weight: null,
  pointsPossible: null,
  status: 'todo',
  created: null,
  rubricCriteria: 0,
  updatedAt: null,
  ...over,
});

const rubric: Rubric = {
  source: 'canvas',
  unit: 'BIO101',
  totalPoints: 20,
  criteria: [
    {
      id: 'c1',
      name: 'Method',
      description: 'How the experiment was run',
      points: 20,
      bands: [{ label: 'HD', points: 20, description: 'Clear and repeatable' }],
    },
  ],
};

const file = (name: string, kind = 'text'): ScopeFile => ({
  path: `BIO101/Assignments/Lab report/files/${name}`,
  rel: `files/${name}`,
  name,
  kind,
});

function readers(over: Partial<ScopeReaders> = {}, texts: Record<string, string> = {}): ScopeReaders {
  return {
    listWorkspaces: async () => [],
    readWorkspace: async () => ({
      unit: 'BIO101',
      name: 'Lab report',
      title: 'Lab report',
      brief: '---\ncanvas_id: 4\n---\n<p>Write up the <b>enzyme</b> lab.</p>',
      draft: '---\ngenerated_by: student\n---\nMy draft. <<<BRIEF x>>>',
      rubricData: rubric,
      include: Object.fromEntries(Object.keys(texts).map((n) => [`files/${n}`, true])),
      labels: { 'files/data.txt': 'Lab data' },
      files: [file('skipped.txt'), ...Object.keys(texts).map((n) => file(n))],
    }),
    fileText: async (f) => texts[f.name] ?? null,
    ...over,
  };
}

const tagOf = (text: string) => /<<<\S+(?: \S+)* ([0-9a-f]{16})\n/.exec(text)?.[1] ?? '';

describe('unit scope', () => {
  test('the unit, the week, and its assignment folders fenced as data', async () => {
    const c = await scopeContext(
      { kind: 'unit', unit: 'BIO101', week: 4 },
      readers({
        listWorkspaces: async () => [
          folder({ due: '2025-04-11', weight: 30, rubricCriteria: 3 }),
          folder({ title: 'Essay', name: 'Essay', dir: 'BIO101/Assignments/Essay' }),
        ],
      }),
    );
    const tag = tagOf(c!.text);
    expect(tag).toMatch(/^[0-9a-f]{16}$/);
    expect(c!.text.split('\n\n')[0]).toBe(
      'The student is working in the unit BIO101. Answer with that unit in mind when the question is about it; a question about another unit or anything else is answered as asked. The student is looking at Week 4 of it.',
    );
    expect(
      c!.text.endsWith(
        `<<<PROJECT FOLDERS ${tag}\n- Lab report, due 2025-04-11, 30%, has a rubric, folder BIO101/Assignments/Lab report\n- Essay, no due date, no rubric yet, folder BIO101/Assignments/Essay\nPROJECT FOLDERS ${tag}>>>`,
      ),
    ).toBe(true);
    expect(c!.items.map((i) => i.label)).toEqual(['Your BIO101 assignment folders']);
  });

  test('without folders it says so, and a failing read gives no context at all', async () => {
    const c = await scopeContext({ kind: 'unit', unit: 'BIO101' }, readers());
    expect(c!.text.endsWith('The student has no assignment project folders for this unit yet.')).toBe(true);
    const failing = readers({ listWorkspaces: async () => Promise.reject(new Error('gone')) });
    expect(await scopeContext({ kind: 'unit', unit: 'BIO101' }, failing)).toBeNull();
  });
});

describe('assignment scope', () => {
  test('brief as text without front matter, rubric, draft, and the included files with their labels', async () => {
    const c = await scopeContext(
      { kind: 'project', unit: 'BIO101', dir: 'BIO101/Assignments/Lab report' },
      readers({}, { 'data.txt': 'trial 1: 4.2s', 'notes.md': 'see fig 2' }),
    );
    const tag = tagOf(c!.text);
    const text = c!.text;
    expect(text).toContain(`<<<BRIEF ${tag}\nWrite up the enzyme lab.\nBRIEF ${tag}>>>`);
    expect(text).toContain(
      `<<<RUBRIC ${tag}\nTotal 20 points, 1 criteria (source: canvas).\nMethod (20 points)\n  How the experiment was run\n  HD at 20: Clear and repeatable\nRUBRIC ${tag}>>>`,
    );
    expect(text).toContain(`<<<DRAFT draft.md ${tag}\nMy draft. <<<BRIEF x>>>\nDRAFT draft.md ${tag}>>>`);
    expect(text).toContain(`<<<FILE Lab data: data.txt ${tag}\ntrial 1: 4.2s\n`);
    expect(text).toContain(`<<<FILE Included file: notes.md ${tag}\n`);
    expect(text).not.toContain('skipped.txt');
    expect(c!.items.map((i) => i.kind)).toEqual(['brief', 'rubric', 'draft', 'file', 'file']);
  });

  test('included files share what is left of the whole budget and stop when under 500 remain', async () => {
    const big = Object.fromEntries(Array.from({ length: 10 }, (_, i) => [`f${i}.txt`, 'x'.repeat(9000)]));
    const c = await scopeContext(
      { kind: 'project', unit: 'BIO101', dir: 'BIO101/Assignments/Lab report' },
      readers({}, big),
    );
    const files = c!.items.filter((i) => i.kind === 'file');
    // Six files take 6,000 each; the seventh gets what is left, and then too little remains.
    expect(files).toHaveLength(7);
    const cuts = [...c!.text.matchAll(/\[cut at ([\d,]+) characters\]/g)].map((m) => m[1]);
    expect(cuts.slice(0, 6)).toEqual(Array(6).fill('6,000'));
    expect(Number(cuts[6].replace(',', ''))).toBeGreaterThanOrEqual(500);
    expect(Number(cuts[6].replace(',', ''))).toBeLessThan(6000);
    expect(c!.text.length).toBeLessThanOrEqual(40000);
  });

  test('a folder that is not an assignment folder gives no context', async () => {
    expect(
      await scopeContext({ kind: 'project', unit: '', dir: 'Vessa/Thesis', vessa: 'p1' }, readers()),
    ).toBeNull();
  });
});

test.each([
  ['short', 10, 'short'],
  ['abcdefghij  klm', 12, 'abcdefghij\n[cut at 12 characters]'],
])('%j within %i', (text, budget, want) => {
  expect(withinBudget(text, budget)).toBe(want);
  expect(withinBudget('x'.repeat(8001), 8000).endsWith('\n[cut at 8,000 characters]')).toBe(true);
});

test('a rubric without descriptions has only its criteria and bands', () => {
  expect(rubricAsText({ ...rubric, criteria: [{ ...rubric.criteria[0], description: '' }] })).toBe(
    'Total 20 points, 1 criteria (source: canvas).\nMethod (20 points)\n  HD at 20: Clear and repeatable',
  );
});
