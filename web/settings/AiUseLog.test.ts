import { expect, it } from 'vitest';
import type { AiUseEntry } from '../shell/contracts/assistant';
import { gatherAiUse } from './AiUseLog';

const use = (when: string): AiUseEntry => ({ when, model: 'claude-opus-5', purpose: 'Plan the essay.' });

it('keeps the assessments with AI use, most recently used first, and reads each from its workspace', async () => {
  const asked: unknown[] = [];
  const logs: Record<string, AiUseEntry[] | Error> = {
    essay: [use('2026-03-01T10:00:00Z'), use('2026-03-09T10:00:00Z')],
    quiz: [],
    lab: [use('2026-03-05T10:00:00Z')],
    exam: new Error('unreadable'),
    report: [use('2026-03-10T10:00:00Z')],
  };
  const found = await gatherAiUse({
    units: ['HIST1001', 'CHEM1001'],
    assessments: [
      { id: 'essay', name: 'Essay', unit: 'HIST1001' },
      { id: 'quiz', name: 'Quiz', unit: 'HIST1001' },
      { id: 'lab', name: 'Lab', unit: 'CHEM1001' },
      { id: 'exam', name: 'Exam', unit: 'CHEM1001' },
      { id: 'report', name: 'Report', unit: 'CHEM1001' },
    ],
    useWorkspaces: async (unit) => {
      if (unit === 'CHEM1001') throw new Error('no folder');
      return [{ path: '/notes/HIST1001/Assignments/Essay', name: 'Essay', folder: 'Essay' }];
    },
    findWorkspace: (a, ws) => ws.find((w) => w.name === a.name),
    readAiUseLog: async (a) => {
      asked.push(a);
      const log = logs[a.id]!;
      if (log instanceof Error) throw log;
      return log;
    },
  });
  expect(found.map((a) => [a.id, a.entries.length])).toEqual([
    ['report', 1],
    ['essay', 2],
    ['lab', 1],
  ]);
  expect(asked).toContainEqual({
    id: 'essay',
    name: 'Essay',
    workspaceDir: '/notes/HIST1001/Assignments/Essay',
  });
  expect(asked).toContainEqual({ id: 'lab', name: 'Lab', workspaceDir: null });
});
