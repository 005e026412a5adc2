// Small controls the assistant's pages and the Brain tabs are built from.
import { Badge, Button, cn, Progress, Skeleton } from '../../ui';
import { projectFolderText } from '../chats/history';
import type { Project } from '../chats/projects';

/** A thin bar filled to the fraction, clamped to 0 … 1 and rounded to whole percent. */
export function ProgressLine({ fraction, label = 'Progress' }: { fraction: number; label?: string }) {
  const clamped = Number.isFinite(fraction) ? Math.min(1, Math.max(0, fraction)) : 0;
  return (
    <Progress
      inline
      value={Math.round(clamped * 100) / 100}
      label={label}
      className="h-1 rounded-full bg-hover"
    />
  );
}

/** A project's heading: its name, unit, folder kind and folder, with the ways into it. */
export function ProjectHeader({
  project,
  onEdit,
  onFiles,
}: {
  project: Project;
  onEdit: () => void;
  onFiles: () => void;
}) {
  return (
    <header className="flex flex-col gap-1" data-project-header={project.id}>
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="type-section text-ink">{project.name}</h2>
        {project.unit ? <Badge>{project.unit}</Badge> : null}
        <span className="text-sm text-ink-3">{projectFolderText(project)}</span>
        <span className="truncate font-mono text-xs text-ink-3" title={project.folder}>
          {project.folder}
        </span>
        <span className="ms-auto flex gap-1">
          <Button variant="outline" size="sm" data-opens-panel="project-files" onClick={onFiles}>
            Files
          </Button>
          <Button variant="ghost" size="sm" onClick={onEdit}>
            Edit project
          </Button>
        </span>
      </div>
      {project.description ? <p className="text-sm text-ink-2">{project.description}</p> : null}
    </header>
  );
}

/** Placeholder rows while a list loads. */
export function SkeletonRows({ rows = 3, className }: { rows?: number; className?: string }) {
  return (
    <div aria-busy="true" className={cn('flex flex-col gap-2', className)}>
      {Array.from({ length: rows }, (_, i) => (
        <Skeleton key={i} className="h-6" />
      ))}
    </div>
  );
}
