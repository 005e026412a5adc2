// The page's assistant runs (deliverables, rubric structuring, brainstorm) through the one runner,
// with the material the page holds and the working text as it streams.
import { useCallback, useState } from 'react';
import type { AgentMode } from '../assistant/agent/mode';
import type { ConsentItem } from '../assistant/marking/run';
import { askForWorkspace, noAiHereText, stopWorkspaceAsk } from '../assistant/workspace/runner';
import { workspaceContextText, type WorkspaceMaterial } from '../assistant/workspace/prompts';
import { useWorkspaceAi } from '../assistant/workspace/routines';
import { useWorkspace } from './WorkspaceProvider';

export function useWorkspaceAsk() {
  const w = useWorkspace();
  const ai = useWorkspaceAi();
  const [working, setWorking] = useState<{ label: string; text: string } | null>(null);

  const material = useCallback(
    (): WorkspaceMaterial =>
      workspaceContextText({
        unit: w.doc?.unit ?? '',
        assessment: w.doc?.title ?? '',
        brief: w.doc?.brief ?? '',
        rubric: w.rubric,
        draft: w.draft,
        files: w.files.map((f) => ({ name: f.name, label: f.label, text: f.text, include: f.include })),
      }),
    [w.doc, w.rubric, w.draft, w.files],
  );

  const ask = useCallback(
    async (label: string, purpose: string, prompt: string, mode: AgentMode, items: ConsentItem[]) => {
      if (!ai.target) return null;
      if (ai.blocked) {
        w.toast(ai.blocked);
        return null;
      }
      setWorking({ label, text: '' });
      const got = await askForWorkspace({ label, purpose, prompt, mode, items, target: ai.target }, (e) => {
        if (e.type === 'text') setWorking((s) => (s ? { ...s, text: s.text + e.delta } : s));
      });
      setWorking(null);
      if (!got.ok) {
        if (got.error) w.toast(got.error === noAiHereText ? noAiHereText : got.error);
        return null;
      }
      if (got.unlogged) w.toast(got.unlogged);
      return got.text;
    },
    [ai.target, ai.blocked, w],
  );

  return { ask, material, working, stop: stopWorkspaceAsk, available: !ai.blocked && !ai.hidden };
}

export const itemOf = (kind: ConsentItem['kind'], label: string, text: string): ConsentItem => ({
  kind,
  label,
  characters: text.length,
});
