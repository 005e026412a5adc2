/// <reference types="node" />
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { setIncognito } from '../chats/incognito';
import { deleteArtifactFile, readArtifactFile, writeArtifactFile } from './file';
import type { Artifact, ArtifactKind } from './model';
import { artifactNoteBody, artifactSaveTarget, saveArtifactNote } from './save';

let t: TestVault;
afterEach(() => {
  setIncognito(false);
  t?.cleanup();
});

const art = (
  kind: ArtifactKind,
  content: string,
  title = 'Week 7: Bonds',
  language: string | null = null,
): Artifact => ({
  id: 'a1',
  kind,
  title,
  language,
  versions: [{ n: 2, content, at: '2026-03-10T03:00:00.000Z', turn: 1 }],
});

describe('saving a version as a note', () => {
  it('names the note after the title and never writes over an earlier save', async () => {
    t = openTestVault();
    const target = artifactSaveTarget(null, 'merq3243');
    expect(target).toMatchObject({ folder: 'MERQ3243/Notes', label: 'Save to MERQ3243 notes' });
    const a = art('document', '  # Bonds\n\nPrice and yield.  ');
    expect(await saveArtifactNote(a, a.versions[0], target)).toEqual({
      path: 'MERQ3243/Notes/Week 7 - Bonds.md',
      name: 'Week 7 - Bonds.md',
    });
    expect((await saveArtifactNote(a, a.versions[0], target)).name).toBe('Week 7 - Bonds (2).md');
    expect(readFileSync(join(t.vault, 'MERQ3243/Notes/Week 7 - Bonds.md'), 'utf8')).toBe(
      [
        '---',
        'title: "Week 7: Bonds"',
        'tags: [note, tavelo, merq3243]',
        'kind: document',
        'version: 2',
        'unit: MERQ3243',
        'created: 2026-03-10T03:00:00.000Z',
        'generated_by: lumora-ai',
        '---',
        '',
        '# Week 7: Bonds',
        '',
        '# Bonds\n\nPrice and yield.',
        '',
      ].join('\n'),
    );
  });

  it('marks a one-word name in a Notes folder, and saves into a project', async () => {
    t = openTestVault();
    const a = art('document', 'x', 'Glossary');
    expect((await saveArtifactNote(a, a.versions[0], artifactSaveTarget(null, null))).path).toBe(
      'Notes/Glossary (Vessa).md',
    );
    const project = { name: 'Stats', folder: 'Vessa/Projects/Stats', unit: null };
    const target = artifactSaveTarget(project, 'COMP1000');
    expect(target.label).toBe('Save to project');
    const saved = await saveArtifactNote(a, a.versions[0], target);
    expect(saved.path).toBe('Vessa/Projects/Stats/Glossary.md');
    expect(readFileSync(join(t.vault, saved.path), 'utf8')).toContain('project: "Stats"\n');
  });

  it('saves nothing while incognito is on', async () => {
    t = openTestVault();
    setIncognito(true);
    const a = art('document', 'x');
    await expect(saveArtifactNote(a, a.versions[0], artifactSaveTarget(null, null))).rejects.toThrow(
      'Incognito is on, so nothing is saved to your notes',
    );
    expect(existsSync(join(t.vault, 'Notes'))).toBe(false);
  });

  it.each([
    [
      'table',
      'Name,Mark\nEssay,"72|ok"\nQuiz,80',
      '| Name | Mark |\n| --- | --- |\n| Essay | 72\\|ok |\n| Quiz | 80 |',
    ],
    ['code', 'a = "```"', '```python\na = "``\u200b`"\n```'],
    ['flashcards', 'Q: One?\nA: Yes\n\n1. Q: Two?\nA: No', 'Q: One?\nA: Yes\n\nQ: Two?\nA: No\n'],
    [
      'quiz',
      '{"questions":[{"q":"2+2?","options":["3","4"],"answer":1,"why":"Sum"}]}',
      '1. 2+2?\n   a) 3\n   b) 4\n\n   Answer: b. Sum\n',
    ],
    [
      'study_plan',
      '[{"date":"2026-03-03","start":"09:00","end":"10:00","unit":"comp1000","title":"Read"},{"date":"2026-03-02","start":"13:00","end":"14:00","title":"Plan","why":"Start early"}]',
      '- 2026-03-02 13:00 to 14:00: Plan. Start early\n- 2026-03-03 09:00 to 10:00 COMP1000: Read',
    ],
  ])('writes a %s body', (kind, content, body) => {
    expect(
      artifactNoteBody(
        art(kind as ArtifactKind, content, 'T', 'python'),
        art('document', content).versions[0],
      ),
    ).toBe(body);
  });

  it('describes a chart and a diagram above their data', () => {
    const chart = JSON.stringify({
      type: 'bar',
      title: 'M',
      x: { label: 'Week' },
      y: { label: 'Mark' },
      series: [{ name: 'S', points: [{ x: 'a', y: 1 }] }],
    });
    expect(artifactNoteBody(art('chart', chart), art('chart', chart).versions[0]).split('\n')[0]).toBe(
      'A bar chart of Mark against Week (1 series, 1 point).',
    );
    const diagram = JSON.stringify({
      title: 'F',
      direction: 'right',
      nodes: [
        { id: 'a', label: 'A' },
        { id: 'b', label: 'B' },
      ],
      edges: [{ from: 'a', to: 'b' }],
    });
    expect(
      artifactNoteBody(art('diagram', diagram), art('diagram', diagram).versions[0]).split('\n')[0],
    ).toBe('A diagram running left to right (2 boxes, 1 arrow).');
  });
});

describe('the artifact file beside a chat', () => {
  it('round-trips, reads defensively, and is deleted from both places', async () => {
    t = openTestVault();
    const a = art('code', 'print(1)', 'Hello', 'python');
    expect(await writeArtifactFile('Chat One', null, [a])).toBe('Vessa/Artifacts/chat-one.json');
    expect(await readArtifactFile('Chat One', null)).toEqual([a]);
    expect(readFileSync(join(t.vault, 'Vessa/Artifacts/chat-one.json'), 'utf8')).toMatch(
      /^\{\n "v": 1,\n "chat": "Chat One",/,
    );
    await writeArtifactFile('Chat One', 'Vessa/Projects/Stats', [a]);
    expect(await writeArtifactFile('empty', null, [])).toBeNull();

    t.put(
      'Vessa/Artifacts/odd.json',
      JSON.stringify({
        artifacts: [
          { id: 'b1', kind: 'document', versions: [{ content: 'x' }] },
          { id: 'a2', kind: 'poem', versions: [{ content: 'x' }] },
          { id: 'a3', kind: 'document', versions: [{ content: 5 }] },
          {
            id: 'a4',
            kind: 'document',
            title: '',
            versions: [
              { content: 'x', turn: 'two' },
              { n: 7, content: 'y', turn: 2 },
            ],
          },
        ],
      }),
    );
    expect(await readArtifactFile('odd', null)).toEqual([
      {
        id: 'a4',
        kind: 'document',
        title: 'Untitled',
        language: null,
        versions: [
          { n: 1, content: 'x', at: '', turn: 0 },
          { n: 7, content: 'y', at: '', turn: 2 },
        ],
      },
    ]);
    t.put('Vessa/Artifacts/broken.json', '{');
    expect(await readArtifactFile('broken', null)).toEqual([]);

    await deleteArtifactFile('Chat One', 'Vessa/Projects/Stats');
    expect(existsSync(join(t.vault, 'Vessa/Artifacts/chat-one.json'))).toBe(false);
    expect(existsSync(join(t.vault, 'Vessa/Projects/Stats/Vessa/Artifacts/chat-one.json'))).toBe(false);
    setIncognito(true);
    expect(await writeArtifactFile('Chat One', null, [a])).toBeNull();
    expect(existsSync(join(t.vault, 'Vessa/Artifacts/chat-one.json'))).toBe(false);
  });
});
