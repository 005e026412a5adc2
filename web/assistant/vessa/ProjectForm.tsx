// The project form: a new project with its folder, or an edit of one, with its removal.
import { useEffect, useState } from 'react';
import { Button, FieldInput, FormField } from '../../ui';
import { SheetDialog } from '../../ui/sheetDialog';
import { listWorkspaces, type WorkspaceSummary } from '../../notes/workspaces';
import { messageOf } from '../../lib/errorText';
import { projectFolderText } from '../chats/history';
import {
  cleanLine,
  createProject,
  projectNameProblem,
  removeProject,
  updateProject,
  type Project,
  type ProjectFolderChoice,
} from '../chats/projects';
import { safeName } from '../chats/text';

type FolderKind = ProjectFolderChoice['kind'];

export interface ProjectFormProps {
  /** The project edited; none for a new one. */
  project: Project | null;
  projects: readonly Project[];
  units: readonly string[];
  onClose: () => void;
  onSaved: (project: Project, created: boolean) => void;
  onRemoved: (project: Project) => void;
}

const fieldClass = 'rounded-md border border-line bg-surface px-2 py-1.5 text-md';

function useWorkspaces(wanted: boolean) {
  const [list, setList] = useState<WorkspaceSummary[] | null>(null);
  useEffect(() => {
    if (!wanted || list) return;
    let live = true;
    listWorkspaces().then(
      (found) => live && setList(found),
      () => live && setList([]),
    );
    return () => {
      live = false;
    };
  }, [wanted, list]);
  return list;
}

export function ProjectForm({ project, projects, units, onClose, onSaved, onRemoved }: ProjectFormProps) {
  const editing = project !== null;
  const [name, setName] = useState(project?.name ?? '');
  const [about, setAbout] = useState(project?.description ?? '');
  const [instructions, setInstructions] = useState(project?.instructions ?? '');
  const [kind, setKind] = useState<FolderKind>('new');
  const [unit, setUnit] = useState('');
  const [dir, setDir] = useState('');
  const [tried, setTried] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [removing, setRemoving] = useState(false);
  const workspaces = useWorkspaces(!editing && kind === 'assessment');
  const problem = projectNameProblem(projects, name, project?.id ?? null);

  const folderChoice = (): ProjectFolderChoice | string => {
    if (kind === 'unit') return unit ? { kind: 'unit', unit } : 'Choose a unit.';
    if (kind === 'assessment') {
      const ws = workspaces?.find((w) => w.dir === dir);
      return ws
        ? { kind: 'assessment', dir: ws.dir, unit: ws.unit, assessmentId: ws.canvasId }
        : 'Choose an assessment folder.';
    }
    return { kind: 'new' };
  };

  const save = async () => {
    setTried(true);
    setError(null);
    if (problem) return;
    const folder = editing ? null : folderChoice();
    if (typeof folder === 'string') {
      setError(folder);
      return;
    }
    setSaving(true);
    try {
      const saved = project
        ? await updateProject({ id: project.id, name, description: about, instructions })
        : await createProject({
            name,
            description: about,
            instructions,
            unit: kind === 'new' ? unit || null : null,
            folder: folder!,
          });
      onSaved(saved, !editing);
    } catch (e) {
      setError(messageOf(e, () => 'The project could not be saved.'));
    } finally {
      setSaving(false);
    }
  };

  const remove = async () => {
    if (!project) return;
    setError(null);
    try {
      await removeProject(project.id);
      onRemoved(project);
    } catch (e) {
      setError(messageOf(e, () => 'The project could not be removed.'));
    }
  };

  return (
    <SheetDialog
      open
      onOpenChange={(open) => !open && onClose()}
      title={editing ? 'Edit project' : 'New project'}
      description={
        editing
          ? undefined
          : 'A project keeps chats, files and your instructions for Vessa together, in one folder in your notes.'
      }
      submitLabel={saving ? 'Saving' : editing ? 'Save' : 'Make project'}
      disabled={saving}
      onSubmit={() => void save()}
      destructive={
        editing ? (
          removing ? (
            <div role="group" aria-label="Remove project" className="flex flex-col gap-2">
              <p className="text-sm text-ink-2">
                Removing takes it off Vessa&apos;s list. The folder and every file in it stay in your notes,
                and its chats stay in Recent chats, outside any project, with their artifacts.
              </p>
              <span className="flex gap-2">
                <Button variant="destructive-solid" size="sm" onClick={() => void remove()}>
                  Remove
                </Button>
                <Button variant="outline" size="sm" onClick={() => setRemoving(false)}>
                  Keep
                </Button>
              </span>
            </div>
          ) : (
            <Button variant="destructive" size="sm" onClick={() => setRemoving(true)}>
              Remove project
            </Button>
          )
        ) : undefined
      }
    >
      <FormField label="Name" error={tried ? problem : null}>
        <FieldInput
          value={name}
          maxLength={60}
          placeholder="MERQ3705 Part 2 report"
          invalid={tried && !!problem}
          onChange={(e) => setName(e.target.value)}
        />
      </FormField>
      <FormField label="About it" hint="One line, for you. Optional.">
        <FieldInput value={about} maxLength={280} onChange={(e) => setAbout(e.target.value)} />
      </FormField>
      <FormField
        label="Instructions for Vessa"
        hint="Vessa follows these in every chat in this project, where they fit the unit's rules. Optional."
      >
        <textarea
          className={fieldClass}
          rows={4}
          maxLength={4000}
          placeholder="Answer as a tutor would. Cite the file and page."
          value={instructions}
          onChange={(e) => setInstructions(e.target.value)}
        />
      </FormField>
      {project ? (
        <p className="text-sm text-ink-2">
          <span className="font-mono text-xs">{project.folder}</span> · {projectFolderText(project)}. A
          project&apos;s folder does not move.
        </p>
      ) : (
        <fieldset className="flex flex-col gap-2">
          <legend className="type-label text-ink-3">Folder</legend>
          <p className="text-sm text-ink-2">Where the project works</p>
          <div role="radiogroup" aria-label="Where the project works" className="flex flex-wrap gap-3">
            {(
              [
                ['new', 'New folder'],
                ['unit', "A unit's folder"],
                ['assessment', "An assessment's"],
              ] as const
            ).map(([value, label]) => (
              <label key={value} className="flex items-center gap-1.5 text-sm">
                <input
                  type="radio"
                  name="project-folder"
                  checked={kind === value}
                  onChange={() => setKind(value)}
                />
                {label}
              </label>
            ))}
          </div>
          {kind !== 'assessment' ? (
            <select
              aria-label="Unit this project is about"
              className={fieldClass}
              value={unit}
              onChange={(e) => setUnit(e.target.value)}
            >
              <option value="">{kind === 'new' ? 'No unit' : 'Choose a unit'}</option>
              {units.map((u) => (
                <option key={u} value={u}>
                  {u}
                </option>
              ))}
            </select>
          ) : null}
          {kind === 'new' ? (
            <p className="text-sm text-ink-3">
              Made at {`Vessa/Projects/${safeName(cleanLine(name, 60), 'Project')}`}, with a Knowledge folder
              for what you add. A unit here holds the project to that unit&apos;s AI switch.
            </p>
          ) : kind === 'unit' ? (
            <p className="text-sm text-ink-3">
              Vessa reads that unit&apos;s folder, its weeks and files included, and holds to the unit&apos;s
              AI switch. The folder of an assessment that allows no AI stays closed to Vessa.
            </p>
          ) : (
            <>
              {workspaces === null ? (
                <p className="text-sm text-ink-3">Reading your folders</p>
              ) : workspaces.length === 0 ? (
                <p className="text-sm text-ink-3">No assessment folders yet</p>
              ) : (
                <select
                  aria-label="Assessment folder"
                  className={fieldClass}
                  value={dir}
                  onChange={(e) => setDir(e.target.value)}
                >
                  <option value="">Choose an assessment</option>
                  {workspaces.map((w) => (
                    <option key={w.dir} value={w.dir}>
                      {w.unit} {w.title || w.name}
                    </option>
                  ))}
                </select>
              )}
              <p className="text-sm text-ink-3">
                Vessa holds to the assessment&apos;s AI rule, and every answer in this project goes in its
                AI-use log. Make a folder for an assessment from its unit&apos;s Assessments tab.
              </p>
            </>
          )}
        </fieldset>
      )}
      {error ? (
        <p role="alert" className="text-sm text-danger">
          {error}
        </p>
      ) : null}
    </SheetDialog>
  );
}
