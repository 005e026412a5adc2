import { afterEach, expect, it } from 'vitest';
import { clearMarking, markingState } from '../assistant/marking/jobs';
import { consentStore } from '../assistant/workspace/consent';
import { rubricToMarkdown } from '../notes/rubric/file';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { createAssignmentWorkspace } from '../notes/workspaces';
import { installFakeBridge, uninstallFakeBridges } from '../testing';
import { checkAgainstRubric } from './checkAgainstRubric';
import { markingKey } from './marking';

let t: TestVault;
afterEach(() => {
  t?.cleanup();
  uninstallFakeBridges();
});

it("opens the workspace's Mark tab and asks before the work is sent, sending nothing when declined", async () => {
  t = openTestVault();
  installFakeBridge({
    ai_providers_status: () => ({
      active: 'gemini',
      selected: 'gemini',
      providers: [{ id: 'gemini', hasKey: true }],
    }),
  });
  const ws = await createAssignmentWorkspace('ABCD1234', 'Essay');
  t.put(
    `${ws.dir}/rubric.md`,
    rubricToMarkdown({
      source: 'manual',
      unit: 'ABCD1234',
      totalPoints: 10,
      criteria: [
        { id: 'c1', name: 'Argument', points: 10, bands: [{ label: 'HD', points: 10, description: '' }] },
      ],
    }),
  );
  t.put(`${ws.dir}/draft.md`, '# Essay\n\nSome words here.\n');
  const went: string[] = [];
  const run = checkAgainstRubric(
    { assessmentId: 'm1', unit: 'ABCD1234', name: 'Essay', workspace: ws.dir },
    (p) => went.push(p),
  );
  expect(went).toEqual([`/units/ABCD1234/assessments/${encodeURIComponent(ws.dir)}?tab=mark`]);
  for (let i = 0; i < 200 && !consentStore.get(); i++) await new Promise((r) => setTimeout(r, 5));
  const asked = consentStore.get()!;
  expect(asked.to).toBe('Google');
  expect(asked.items.map((i) => i.label)[0]).toBe('draft.md');
  asked.answer(false);
  await run;
  expect(markingState(markingKey(ws.dir))).toMatchObject({ running: false, error: null, result: null });
  clearMarking(markingKey(ws.dir));
});
