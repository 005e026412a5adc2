// A deadline's "Check against rubric": opens the workspace's Mark tab and starts its marking run
// on the file the student chose to mark (draft.md unless they chose another).
import { startMarking } from '../assistant/marking/jobs';
import { aiToolPublishers, activeProvider } from '../assistant/providers';
import { askConsent } from '../assistant/workspace/consent';
import { readWorkspace } from '../notes/workspaces';
import { paths } from '../shell/paths';
import { markingKey } from './marking';

export async function checkAgainstRubric(
  target: { assessmentId: string; unit: string; name: string; workspace: string },
  go: (path: string) => void = (path) => {
    window.location.hash = `#${path}`;
  },
): Promise<void> {
  go(`${paths.unitAssessments(target.unit, target.workspace)}?tab=mark`);
  const ws = await readWorkspace(target.workspace).catch(() => null);
  if (!ws?.rubricData?.criteria.length) return;
  const chosen = ws.state.markTarget;
  await startMarking(
    markingKey(ws.dir),
    {
      workspaceDir: ws.dir,
      target: chosen?.kind === 'file' ? { kind: 'file', path: chosen.rel } : { kind: 'draft' },
      samples: 3,
    },
    {
      targetName: chosen?.kind === 'file' ? chosen.rel.split('/').pop() : 'draft.md',
      // The run has asked for the providers' status by now: name the one the work goes to.
      consent: (_mode, items) => {
        const provider = activeProvider();
        return askConsent({
          to: provider ? aiToolPublishers[provider].publisher : 'your AI provider',
          purpose: 'check my work against the rubric',
          items,
        });
      },
    },
  );
}
