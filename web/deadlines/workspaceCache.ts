// The workspace folders of a unit, read through the workspaces' slot and kept for 30 seconds so
// that moving between rows does not list the notes folder again each time.
import type { UnitWorkspace, WorkspaceSlots } from '../shell/contracts/workspaces';
import { messageOf } from '../lib/errorText';

export const workspaceCacheMs = 30_000;

const cache = new Map<string, { at: number; list: Promise<readonly UnitWorkspace[]> }>();

/** Null when no workspace area is there to ask. */
export function unitWorkspaces(
  list: WorkspaceSlots['listWorkspaces'],
  unit: string,
  now: number = Date.now(),
): Promise<readonly UnitWorkspace[]> | null {
  if (!list) return null;
  const hit = cache.get(unit);
  if (hit && now - hit.at < workspaceCacheMs) return hit.list;
  const read = list(unit);
  const entry = { at: now, list: read };
  cache.set(unit, entry);
  // A failed read is not kept: the next look asks again.
  read.catch(() => {
    if (cache.get(unit) === entry) cache.delete(unit);
  });
  return read;
}

export function forgetWorkspaces(unit?: string): void {
  if (unit === undefined) cache.clear();
  else cache.delete(unit);
}

/** The toast when a workspace could not be made, with the notes area's reason. */
export const workspaceNotMadeText = (e: unknown) =>
  `The workspace was not made: ${messageOf(e).replace(/\.$/, '')}. Check the notes folder in Settings.`;
