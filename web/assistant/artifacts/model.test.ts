import { describe, expect, it } from 'vitest';

import {
  applyArtifactOp,
  artifactCall,
  artifactsPromptText,
  artifactToolResult,
  lastArtifactKind,
  type Artifact,
} from './model';

const doc = (id: string, versions = 1, content = 'Notes'): Artifact => ({
  id,
  kind: 'document',
  title: `Doc ${id}`,
  language: null,
  versions: Array.from({ length: versions }, (_, i) => ({ n: i + 1, content, at: '', turn: 0 })),
});

const refusal = (tool: string, input: Record<string, unknown>, artifacts: Artifact[] = []) => {
  try {
    artifactCall(tool, input, artifacts);
  } catch (e) {
    return (e as Error).message;
  }
  return 'accepted';
};

describe('artifact calls', () => {
  it('refuses the 25th artifact and the 21st version', () => {
    const many = Array.from({ length: 24 }, (_, i) => doc(`a${i + 1}`));
    expect(refusal('create_artifact', { kind: 'document', title: 'T', content: 'x' }, many)).toBe(
      'This conversation already has 24 artifacts. Update one instead.',
    );
    expect(refusal('update_artifact', { id: 'a1', content: 'x' }, [doc('a1', 19)])).toBe('accepted');
    expect(refusal('update_artifact', { id: ' a1 ', content: 'x' }, [doc('a1', 20)])).toBe(
      'a1 already has 20 versions. Create a new artifact instead.',
    );
  });

  it.each([
    [
      { kind: 'essay', title: 'T', content: 'x' },
      'kind must be one of document, table, code, flashcards, quiz, study_plan, page, chart, diagram.',
    ],
    [{ kind: 'document', title: ' \u0007 ', content: 'x' }, 'Give the artifact a short title.'],
    [{ kind: 'document', title: 'T', content: ' \n ' }, 'The content is empty.'],
    [
      { kind: 'document', title: 'T', content: 'x'.repeat(60001) },
      'The content is longer than 60,000 characters. Split it into two artifacts.',
    ],
    [
      { kind: 'table', title: 'T', content: 'just one line' },
      'A table artifact must be a markdown table with a header row and at least one row.',
    ],
    [
      { kind: 'flashcards', title: 'T', content: 'Q: only a question' },
      "A flashcards artifact must be cards written as 'Q: question' on one line and 'A: answer' on the next, with a blank line between cards.",
    ],
  ])('refuses %j', (input, sentence) => expect(refusal('create_artifact', input)).toBe(sentence));

  it.each([
    [
      'a series of 61 points',
      {
        type: 'bar',
        series: [{ name: 'S', points: Array.from({ length: 61 }, (_, i) => ({ x: `p${i}`, y: i })) }],
      },
      'series "S" has 61 points; at most 60 are drawn. Sum or sample them.',
    ],
    [
      'a scatter with a text x',
      { type: 'scatter', series: [{ name: 'S', points: [{ x: 'Q1', y: 1 }] }] },
      'series "S" has the text x "Q1"; a scatter chart needs numbers for x. Use a bar or line chart for categories.',
    ],
    [
      'a line mixing x kinds',
      {
        type: 'line',
        series: [
          {
            name: 'S',
            points: [
              { x: 1, y: 1 },
              { x: 'two', y: 2 },
            ],
          },
        ],
      },
      "a line chart's x values must be all numbers or all text, not a mix.",
    ],
    [
      'five series',
      {
        type: 'bar',
        series: Array.from({ length: 5 }, (_, i) => ({ name: `S${i}`, points: [{ x: 'a', y: 1 }] })),
      },
      'there are 5 series; at most 4 are drawn.',
    ],
    [
      'a y that is text',
      { type: 'bar', series: [{ name: 'S', points: [{ x: 'a', y: 'high' }] }] },
      'point 1 of series "S" has a y that is not a number (got "high").',
    ],
  ])('a chart with %s names the problem', (_name, chart, problem) => {
    const content = JSON.stringify({ title: 'Marks', x: { label: 'Week' }, y: { label: 'Mark' }, ...chart });
    expect(refusal('create_artifact', { kind: 'chart', title: 'C', content })).toMatch(
      new RegExp(
        `^A chart artifact must be JSON: .*, with type bar, line or scatter\\. Problem: ${problem.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`,
      ),
    );
  });

  it.each([
    [
      'a self edge',
      { nodes: [{ id: 'a', label: 'A' }], edges: [{ from: 'a', to: 'a' }] },
      'edge 1 goes from "a" to itself.',
    ],
    [
      'a duplicate pair',
      {
        nodes: [
          { id: 'a', label: 'A' },
          { id: 'b', label: 'B' },
        ],
        edges: [
          { from: 'a', to: 'b' },
          { from: 'a', to: 'b' },
        ],
      },
      'there are two edges from "a" to "b"; keep one.',
    ],
    [
      '25 nodes',
      { nodes: Array.from({ length: 25 }, (_, i) => ({ id: `n${i}`, label: 'N' })) },
      'there are 25 nodes; at most 24 are drawn. Group steps together.',
    ],
    [
      'an unknown end',
      { nodes: [{ id: 'a', label: 'A' }], edges: [{ from: 'a', to: 'z' }] },
      'edge 1 joins "z", which is not a node id; the ids are a.',
    ],
  ])('a diagram with %s names the problem', (_name, diagram, problem) => {
    const message = refusal('create_artifact', {
      kind: 'diagram',
      title: 'D',
      content: JSON.stringify({ title: 'Flow', ...diagram }),
    });
    expect(message.startsWith('A diagram artifact must be JSON: ')).toBe(true);
    expect(message.endsWith(`. Problem: ${problem}`)).toBe(true);
  });

  it('accepts a CSV table and JSON inside a fence', () => {
    expect(
      refusal('create_artifact', {
        kind: 'table',
        title: 'T',
        content: 'Name,Mark\nEssay,"72, good"\nQuiz,80',
      }),
    ).toBe('accepted');
    const plan =
      '```json\n{"blocks":[{"date":"2026-03-02","start":"09:00","end":"10:00","title":"Read"}]}\n```';
    expect(refusal('create_artifact', { kind: 'study_plan', title: 'P', content: plan })).toBe('accepted');
    const late = '{"blocks":[{"date":"2026-02-30","start":"09:00","end":"10:00","title":"Read"}]}';
    expect(refusal('create_artifact', { kind: 'study_plan', title: 'P', content: late })).toMatch(
      /^A study_plan artifact must be JSON/,
    );
  });

  it('refuses an update of an artifact the chat does not have', () => {
    expect(refusal('update_artifact', { id: 'a9', content: 'x' }, [doc('a1')])).toBe(
      'There is no artifact "a9" in this conversation. Use an id from the list you were given, or create a new one.',
    );
  });
});

describe('applying and telling the model', () => {
  it('numbers ids and versions and keeps the last 20', () => {
    let list: Artifact[] = [doc('a3')];
    const create = artifactCall(
      'create_artifact',
      { kind: 'code', title: 'Sort', content: 'x = 1', language: 'Python' },
      list,
    );
    expect(create).toMatchObject({ id: 'a4', language: 'python' });
    expect(artifactToolResult(create, 1)).toBe(
      'Created artifact a4, "Sort" (version 1). It is open in the panel beside the chat. Nothing is saved to the student\'s folder until they press Save.',
    );
    list = applyArtifactOp(list, create, 2, 't1');
    for (let i = 0; i < 21; i++)
      list = applyArtifactOp(list, { op: 'update', id: 'a4', content: `v${i}`, title: null }, 3, 't');
    const a4 = list.find((a) => a.id === 'a4')!;
    expect(a4.versions).toHaveLength(20);
    expect(a4.versions[0].n).toBe(3);
    expect(a4.versions[19]).toMatchObject({ n: 22, content: 'v20', turn: 3 });
    expect(lastArtifactKind([{ id: 'a3' }, { id: 'a4' }, { id: 'gone' }], list)).toBe('some code');
  });

  it('lists newest first and cuts content to the budget', () => {
    const big = doc('a1', 1, 'x'.repeat(20000));
    const bigger = doc('a2', 1, 'y'.repeat(5000));
    const third = doc('a3', 1, 'z'.repeat(100));
    const { text } = artifactsPromptText([big, bigger, third]);
    const lines = text.split('\n');
    expect(lines.slice(0, 4)).toEqual([
      'Artifacts already in this conversation (update one with update_artifact and its id):',
      '- a3: "Doc a3" (document, version 1)',
      '- a2: "Doc a2" (document, version 1)',
      '- a1: "Doc a1" (document, version 1)',
    ]);
    expect(lines.slice(-2)).toEqual(['x'.repeat(24000 - 5100), '[cut]']);
    expect(artifactsPromptText([])).toEqual({ text: '', length: 0 });
  });
});
