// What the chat is asking about: a project of Vessa's own, or a chooser of the units and the
// assignment folders, with a way out of the scope.
import { useState } from 'react';
import { LogOut, X } from 'lucide-react';
import { Badge, IconButton } from '../../ui';
import { listWorkspaces, type WorkspaceSummary } from '../../notes/workspaces';
import { useStudyView } from '../../shell/studyView';
import type { ChatScope } from '../agent/request';
import { MenuSelect, type MenuOption } from './MenuSelect';

export interface ScopeBarProps {
  scope: ChatScope;
  onPick: (scope: ChatScope) => void;
  onRemove: () => void;
  onLeave: () => void;
}

/** The chooser's value of a scope: "none", "unit:" + code or "project:" + folder. */
export function scopeValue(scope: ChatScope): string {
  if (scope.kind === 'unit') return `unit:${scope.unit}`;
  if (scope.kind === 'project') return `project:${scope.dir}`;
  return 'none';
}

export function scopeLabel(scope: ChatScope): string {
  if (scope.kind === 'none') return 'all your units';
  return scope.label ? `${scope.unit}, ${scope.label}` : scope.unit;
}

type Folder = Pick<WorkspaceSummary, 'unit' | 'name' | 'dir' | 'canvasId'>;

/** The chooser's options: all units, the units, then the assignment folders (the current one too). */
export function scopeOptions(
  units: readonly string[],
  folders: readonly Folder[],
  scope: ChatScope,
): MenuOption[] {
  const listed = [...folders];
  if (scope.kind === 'project' && !listed.some((f) => f.dir === scope.dir))
    listed.push({
      unit: scope.unit,
      name: scope.label ?? scope.dir,
      dir: scope.dir,
      canvasId: scope.assessmentId ?? null,
    });
  return [
    { value: 'none', label: 'All units' },
    ...units.map((u) => ({ value: `unit:${u}`, label: u, group: 'Units' })),
    ...listed.map((f) => ({
      value: `project:${f.dir}`,
      label: `${f.unit} ${f.name}`,
      group: 'Assignment folders',
    })),
  ];
}

export function ScopeBar({ scope, onPick, onRemove, onLeave }: ScopeBarProps) {
  const { units } = useStudyView();
  const [folders, setFolders] = useState<WorkspaceSummary[] | null>(null);
  if (scope.kind === 'project' && scope.vessa) {
    const label = scope.label || 'the project';
    return (
      <div
        role="group"
        aria-label={`Asking about your project ${label}`}
        className="flex items-center gap-1.5"
      >
        {scope.unit ? <Badge>{scope.unit}</Badge> : null}
        <span className="text-sm text-ink">Project: {label}</span>
        <IconButton
          size="icon-xs"
          label={`Leave ${label}`}
          title="Leave the project and start a new chat outside it"
          onClick={onLeave}
        >
          <LogOut />
        </IconButton>
      </div>
    );
  }
  const codes = units.map((u) => u.code);
  const pick = (value: string) => {
    if (value === 'none') return onRemove();
    if (value.startsWith('unit:')) return onPick({ kind: 'unit', unit: value.slice(5) });
    const dir = value.slice(8);
    const f = folders?.find((w) => w.dir === dir);
    if (f) onPick({ kind: 'project', unit: f.unit, dir: f.dir, label: f.name, assessmentId: f.canvasId });
  };
  const label = scopeLabel(scope);
  return (
    <div className="flex items-center gap-1">
      <MenuSelect
        label={`Asking about ${label}`}
        value={scopeValue(scope)}
        options={scopeOptions(codes, folders ?? [], scope)}
        onChange={pick}
        onOpen={() => {
          if (folders === null) void listWorkspaces().then(setFolders, () => setFolders([]));
        }}
      />
      {scope.kind !== 'none' ? (
        <IconButton size="icon-xs" label={`Ask without ${label}`} title="Ask without this" onClick={onRemove}>
          <X />
        </IconButton>
      ) : null}
    </div>
  );
}
