import { describe, expect, it } from 'vitest';
import type { SavedRun } from '../notes/workspaces';
import { normaliseRubric } from '../notes/rubric/model';
import { wordsByHeading } from './draftWords';
import { diffCounts, foldDiff, lineDiff } from './lineDiff';
import {
  inFiles,
  notLinkedText,
  predictedVersusActual,
  pullActualMark,
  releasedMarkIds,
} from './releasedMark';
import { draftedDeliverables, standardBands, structuredRubric } from './rubricSource';
import { isSaveKey, pastedContent, pastedTextName, pasteIsForPage, savedText } from './saving';

describe('words by heading', () => {
  it('gives the first of two same-titled outline sections to the first heading only', () => {
    const draft =
      '---\ntitle: x\n---\nIntro words here\n# Method\none two three\n## method:\nfour five\n# Results\nsix\n';
    const got = wordsByHeading(draft, [
      { title: 'Method', target: 500 },
      { title: ' method ', target: 300 },
      { title: 'Results', target: 0 },
      { title: 'Discussion', target: 400 },
    ]);
    expect(got.sections).toEqual([
      { title: 'Opening', words: 3, target: null },
      { title: 'Method', words: 3, target: 500 },
      { title: 'method:', words: 2, target: null },
      { title: 'Results', words: 1, target: null },
    ]);
    // Neither Method section is "not started"; a 0 target shows none.
    expect(got.notStarted).toEqual([{ title: 'Discussion', target: 400 }]);
  });

  it('drops an empty opening and says when there are no headings', () => {
    expect(wordsByHeading('# A\nword', []).sections).toEqual([{ title: 'A', words: 1, target: null }]);
    expect(wordsByHeading('just text', []).hasHeadings).toBe(false);
  });
});

describe('line diff', () => {
  it('removes the whole old text and adds the whole new one past 1,200 lines', () => {
    const old = Array.from({ length: 1500 }, (_, i) => `line ${i}`).join('\n');
    const next = Array.from({ length: 1500 }, (_, i) => (i === 700 ? 'changed' : `line ${i}`)).join('\n');
    const lines = lineDiff(old, next);
    expect(diffCounts(lines)).toEqual({ added: 1500, removed: 1500 });
    expect(lines.slice(0, 1500).every((l) => l.kind === 'del')).toBe(true);
    expect(lines.slice(1500).every((l) => l.kind === 'add')).toBe(true);
  });

  it('removes before it adds when both keep the same tail, and folds far unchanged lines', () => {
    const old = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'old', 'h'].join('\n');
    const next = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'new', 'h'].join('\n');
    const lines = lineDiff(old, next);
    expect(lines.slice(7, 9)).toEqual([
      { kind: 'del', text: 'old' },
      { kind: 'add', text: 'new' },
    ]);
    expect(foldDiff(lines)).toEqual([
      { kind: 'fold', count: 5 },
      { kind: 'same', text: 'f' },
      { kind: 'same', text: 'g' },
      { kind: 'del', text: 'old' },
      { kind: 'add', text: 'new' },
      { kind: 'same', text: 'h' },
    ]);
  });
});

describe('saving', () => {
  const key = (over: Partial<KeyboardEvent>) =>
    ({
      key: 's',
      ctrlKey: false,
      metaKey: false,
      altKey: false,
      shiftKey: false,
      isComposing: false,
      ...over,
    }) as KeyboardEvent;
  it.each([
    ['Ctrl+S while dirty', key({ ctrlKey: true }), true, true],
    ['Cmd+S while dirty', key({ metaKey: true }), true, true],
    ['Ctrl+S with nothing changed', key({ ctrlKey: true }), false, false],
    ['Alt held', key({ ctrlKey: true, altKey: true }), true, false],
    ['Shift held', key({ ctrlKey: true, shiftKey: true, key: 'S' }), true, false],
    ['while composing', key({ ctrlKey: true, isComposing: true }), true, false],
    ['S alone', key({}), true, false],
  ])('%s', (_name, e, dirty, saves) => expect(isSaveKey(e, dirty)).toBe(saves));

  it('words the toast by how many files were written', () => {
    expect(savedText([], 'A/Assignments/B')).toBe('Nothing to save');
    expect(savedText(['A/x/draft.md'], 'A/x')).toBe('Saved to A/x/draft.md');
    expect(savedText(['a', 'b'], 'A/x')).toBe('Saved 2 files in A/x');
  });

  it('names pasted text by the local day and time', () => {
    expect(pastedTextName(new Date(2025, 2, 7, 9, 5))).toBe('Pasted 2025-03-07 0905.md');
  });

  it('leaves a paste to a text field, and to the page on its body', () => {
    document.body.innerHTML =
      '<textarea id="b"></textarea><div id="d" contenteditable="true"></div><p id="p"></p>';
    expect(pasteIsForPage(document.getElementById('b'), false)).toBe(false);
    expect(pasteIsForPage(document.getElementById('d'), false)).toBe(false);
    expect(pasteIsForPage(document.body, false)).toBe(true);
    expect(pasteIsForPage(document.getElementById('p'), true)).toBe(false);
  });

  it('takes a paste’s files before its text, and no blank text', () => {
    const file = new File(['x'], 'shot.png', { type: 'image/png' });
    const data = (files: File[], text: string) => ({
      files: files as unknown as FileList,
      getData: () => text,
    });
    expect(pastedContent(data([file], 'ignored'))).toEqual({ kind: 'files', files: [file] });
    expect(pastedContent(data([], '  notes '))).toEqual({ kind: 'text', text: '  notes ' });
    expect(pastedContent(data([], '  \n'))).toBeNull();
  });
});

describe('rubrics made here', () => {
  it('gives a 20-point criterion the standard bands', () => {
    expect(standardBands(20).map((b) => [b.label, b.points])).toEqual([
      ['HD', 17],
      ['D', 15],
      ['C', 13],
      ['P', 10],
      ['F', 0],
    ]);
  });

  it('reads at most 20 criteria and 10 bands out of the answer, clamping points', () => {
    const criteria = Array.from({ length: 25 }, (_, i) => ({
      name: `C${i}`,
      points: 10.26,
      bands: Array.from({ length: 12 }, (_, j) => ({ label: `L${j}`, points: j === 0 ? 50 : -1 })),
    }));
    criteria[1] = { name: '  ', points: 5, bands: [] };
    const r = structuredRubric(`Sure! ${JSON.stringify({ totalPoints: 0, criteria })} hope it helps`, {
      unit: 'ABCD1234',
      source: 'pasted',
    })!;
    expect(r.criteria).toHaveLength(19);
    expect(r.criteria[0].points).toBe(10.3);
    expect(r.criteria[0].bands).toHaveLength(10);
    expect(r.criteria[0].bands[0].points).toBe(10.3);
    expect(r.criteria[0].bands.at(-1)!.points).toBe(0);
    expect(r.totalPoints).toBeCloseTo(19 * 10.3);
  });

  it('gives standard bands to a criterion without any, and nothing for an answer with no rubric', () => {
    const r = structuredRubric('{"totalPoints": 30, "criteria": [{"name": "Argument", "points": 20}]}', {
      unit: '',
      source: 'extracted',
    })!;
    expect(r.totalPoints).toBe(30);
    expect(r.source).toBe('extracted');
    expect(r.criteria[0].bands.map((b) => b.points)).toEqual([17, 15, 13, 10, 0]);
    expect(structuredRubric('{"totalPoints":0,"criteria":[]}', { unit: '', source: 'pasted' })).toBeNull();
    expect(structuredRubric('no json', { unit: '', source: 'pasted' })).toBeNull();
  });

  it('drafts deliverable lines without bullets, repeats, short lines or more than twelve', () => {
    const answer = [
      '- A 2,000 word report',
      '2. Harvard referencing',
      '* ok',
      '• A 2,000 WORD REPORT',
      ...Array.from({ length: 15 }, (_, i) => `Item ${i}`),
    ].join('\n');
    const got = draftedDeliverables(answer, ['harvard referencing']);
    expect(got[0]).toBe('A 2,000 word report');
    expect(got).not.toContain('Harvard referencing');
    expect(got).not.toContain('ok');
    expect(got).toEqual(['A 2,000 word report', ...Array.from({ length: 9 }, (_, i) => `Item ${i}`)]);
  });
});

describe('the released mark', () => {
  const rubric = normaliseRubric({
    source: 'canvas',
    unit: 'ABCD1234',
    totalPoints: 20,
    criteria: [
      { id: 'c1', name: 'Structure', points: 10, bands: [{ label: 'D', points: 8 }] },
      { id: 'c2', name: 'Evidence', points: 10, bands: [{ label: 'D', points: 8 }] },
    ],
  });
  const run = {
    criteria: [
      { criterion: 'Structure', criterionId: 'c1', band: 'D', points: 8, outOf: 10 },
      { criterion: 'evidence', criterionId: null, band: 'C', points: 6.5, outOf: 10 },
    ],
  } as unknown as SavedRun;

  it('falls back to the unit’s course when the workspace has none', () => {
    const units = [{ code: 'ABCD1234', courseId: '77' }];
    expect(releasedMarkIds({ unit: 'abcd1234', canvasId: '5', canvasCourseId: null }, units)).toEqual({
      courseId: '77',
      assignmentId: '5',
    });
    expect(releasedMarkIds({ unit: 'ABCD1234', canvasId: null, canvasCourseId: '9' }, units)).toBeNull();
  });

  it('says when there is no link, no mark yet, or the mark loaded', async () => {
    const ws = { unit: 'ABCD1234', canvasId: '5', canvasCourseId: null };
    const asked: string[] = [];
    const read = async (c: string, a: string) => {
      asked.push(`${c}:${a}`);
      return { score: null, rubricAssessment: [] };
    };
    expect((await pullActualMark(ws, [], rubric, run, read)).toast).toBe(notLinkedText);
    expect((await pullActualMark(ws, [{ code: 'ABCD1234', courseId: '77' }], rubric, run, read)).toast).toBe(
      'Canvas has no mark for this yet',
    );
    expect(asked).toEqual(['77:5']);
    const scored = async () => ({
      score: 15,
      rubricAssessment: [{ criterionId: 'c1', points: 7, comments: 'Tidy' }],
    });
    const got = await pullActualMark({ ...ws, canvasCourseId: '3' }, [], rubric, run, scored);
    expect(got.toast).toBe('Canvas mark loaded');
    const failed = await pullActualMark({ ...ws, canvasCourseId: '3' }, [], rubric, run, async () => {
      throw new Error('Canvas is offline.');
    });
    expect(failed.toast).toBe('Could not read the Canvas mark: Canvas is offline.');

    const table = predictedVersusActual(rubric, run, got.marked);
    expect(table.rows.map((r) => [r.estimated, r.actual, r.outBy, r.comment])).toEqual([
      ['8', '7', '+1', 'Tidy'],
      ['6.5', 'not marked', 'n/a', 'none'],
    ]);
    expect(table.total).toEqual({ estimated: '14.5', actual: '7', outBy: '+7.5' });
  });

  it('finds a platform file already in the folder under another case', () => {
    expect(inFiles('Unit Outline.PDF', [{ name: 'unit outline.pdf' }])).toBe(true);
    expect(inFiles('Reading.pdf', [{ name: 'unit outline.pdf' }])).toBe(false);
  });
});
