// The chat's scope chooser: all units, one unit or an assignment folder; inside Vessa's own
// project, the project with a way out.
import { useState } from 'react';
import { LogOut, X } from 'lucide-react';
import { useSlot } from '../../shell/registry';
import { Button } from '../../ui/button';
import type { ChatScope } from '../agent/request';
import { scopeLabel } from './scope';

export interface ScopeChoiceFolder {
  unit: string;
  name: string;
  dir: string;
  assessmentId?: string | null;
}

const valueOf = (scope: ChatScope) =>
  scope.kind === 'none' ? 'none' : scope.kind === 'unit' ? `unit:${scope.unit}` : `project:${scope.dir}`;

export function ScopeBar({
  scope,
  units,
  onPick,
  onRemove,
  onLeave,
}: {
  scope: ChatScope;
  units: readonly string[];
  /** A unit code, or an assignment folder. */
  onPick: (choice: { unit: string } | ScopeChoiceFolder) => void;
  onRemove: () => void;
  onLeave: () => void;
}) {
  const listWorkspaces = useSlot('listWorkspaces');
  const [folders, setFolders] = useState<ScopeChoiceFolder[] | null>(null);
  const label = scopeLabel(scope);

  if (scope.kind === 'project' && scope.vessa) {
    const name = label ?? 'the project';
    return (
      <div
        role="group"
        aria-label={`Asking about your project ${label ?? ''}`.trim()}
        className="flex items-center gap-1.5 text-xs"
      >
        {scope.unit ? (
          <span className="rounded-full bg-hover px-2 py-0.5 font-medium">{scope.unit}</span>
        ) : null}
        <span>{`Project: ${label ?? ''}`}</span>
        <Button
          type="button"
          size="icon-xs"
          variant="ghost"
          aria-label={`Leave ${name}`}
          title="Leave the project and start a new chat outside it"
          onClick={onLeave}
        >
          <LogOut aria-hidden />
        </Button>
      </div>
    );
  }

  async function loadFolders() {
    if (folders !== null || !listWorkspaces) return;
    const lists = await Promise.all(
      units.map((u) =>
        listWorkspaces(u).then(
          (ws) => ws.map((w) => ({ unit: u, name: w.name, dir: w.path, assessmentId: w.assessmentId })),
          () => [],
        ),
      ),
    );
    const all: ScopeChoiceFolder[] = lists.flat();
    if (scope.kind === 'project' && !all.some((f) => f.dir === scope.dir))
      all.unshift({ unit: scope.unit, name: label ?? scope.dir, dir: scope.dir });
    setFolders(all);
  }

  const about = scope.kind === 'none' ? 'all your units' : label ? `${scope.unit}, ${label}` : scope.unit;
  return (
    <div className="flex items-center gap-1 text-xs">
      <select
        aria-label={`Asking about ${about}`}
        value={valueOf(scope)}
        className="max-w-56 truncate rounded-full border border-line bg-surface px-2 py-0.5"
        onFocus={() => void loadFolders()}
        onPointerDown={() => void loadFolders()}
        onChange={(e) => {
          const v = e.target.value;
          if (v === 'none') onRemove();
          else if (v.startsWith('unit:')) onPick({ unit: v.slice(5) });
          else {
            const f = folders?.find((x) => `project:${x.dir}` === v);
            if (f) onPick(f);
          }
        }}
      >
        <option value="none">All units</option>
        <optgroup label="Units">
          {units.map((u) => (
            <option key={u} value={`unit:${u}`}>
              {u}
            </option>
          ))}
          {scope.kind === 'unit' && !units.includes(scope.unit) ? (
            <option value={`unit:${scope.unit}`}>{scope.unit}</option>
          ) : null}
        </optgroup>
        <optgroup label="Assignment folders">
          {(
            folders ??
            (scope.kind === 'project' ? [{ unit: scope.unit, name: label ?? scope.dir, dir: scope.dir }] : [])
          ).map((f) => (
            <option key={f.dir} value={`project:${f.dir}`}>
              {`${f.unit} ${f.name}`}
            </option>
          ))}
        </optgroup>
      </select>
      {scope.kind !== 'none' ? (
        <Button
          type="button"
          size="icon-xs"
          variant="ghost"
          aria-label={`Ask without ${label ?? scope.unit}`}
          title="Ask without this"
          onClick={onRemove}
        >
          <X aria-hidden />
        </Button>
      ) : null}
    </div>
  );
}
