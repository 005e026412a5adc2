// What one question from this workspace carries, as the page shows it.
import { useMemo } from 'react';
import { contextBudget } from '../assistant/workspace/budget';
import { workspaceContextSizes } from '../assistant/workspace/prompts';
import { useWorkspace } from './WorkspaceProvider';

/** What one question carries: the included files and the brief, rubric and draft. */
export function useBudget() {
  const w = useWorkspace();
  return useMemo(() => {
    const sizes = workspaceContextSizes({
      unit: w.doc?.unit ?? '',
      assessment: w.doc?.title ?? '',
      brief: w.doc?.brief ?? '',
      rubric: w.rubric,
      draft: w.draft,
    });
    return contextBudget(
      w.files.map((f) => ({
        include: f.include,
        kind: f.kind,
        scanned: f.kind === 'pdf' && f.extraction === 'done' && f.chars === 0,
        chars: f.extraction === 'done' ? f.chars : f.extraction === 'failed' ? 0 : null,
      })),
      sizes,
    );
  }, [w.files, w.doc, w.rubric, w.draft]);
}
