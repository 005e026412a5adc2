// Which assignment workspace holds an assessment's log: the one linked to it, else the one of
// the same name.

interface Candidate {
  name: string;
  folder: string;
  assignmentId?: string | number | null;
}

const same = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The assessment's workspace among its unit's, by linked id (whole or its assignment part), else by name. */
export function findWorkspace<W extends Candidate>(
  assessment: { id: string; name: string },
  workspaces: readonly W[],
): W | null {
  const id = assessment.id.trim();
  const part = id.includes(':') ? id.slice(id.lastIndexOf(':') + 1) : id;
  const linked = workspaces.find((w) => {
    const linkedId = w.assignmentId == null ? '' : String(w.assignmentId).trim();
    if (!linkedId) return false;
    const linkedPart = linkedId.includes(':') ? linkedId.slice(linkedId.lastIndexOf(':') + 1) : linkedId;
    return linkedId === id || linkedPart === part;
  });
  return (
    linked ?? workspaces.find((w) => same(w.name, assessment.name) || same(w.folder, assessment.name)) ?? null
  );
}
