// Vessa's projects: the list in "Vessa/projects.json" and the rules for making and editing one.
import { vaultFolderExists } from '../../notes';
import { isUnitCode } from '../../study/data/unitCode';
import { makeVaultFolder } from '../../notes';
import { readOwnFile, writeOwnFile, OwnFileError } from './files';
import { safeName, slugify } from './text';
import { projectIdPattern, validFolder } from './transcript';

export type ProjectSource = 'new' | 'unit' | 'assessment';

export interface Project {
  id: string;
  name: string;
  description: string;
  instructions: string;
  folder: string;
  source: ProjectSource;
  unit: string | null;
  assessmentId: string | null;
  created: string;
  updated: string;
}

/** The scope a chat in a project runs in; the chat controller's own scope type is a superset. */
export interface ProjectScope {
  kind: 'project';
  unit: string;
  dir: string;
  assessmentId: string | null;
  label: string;
  vessa: string;
}

export type ProjectFolderChoice =
  | { kind: 'new' }
  | { kind: 'unit'; unit: string }
  | { kind: 'assessment'; dir: string; unit?: string | null; assessmentId?: string | null };

export interface ProjectForm {
  name: string;
  description?: string;
  instructions?: string;
  unit?: string | null;
  folder: ProjectFolderChoice;
}

export const projectsPath = 'Vessa/projects.json';
const maxProjects = 60;

const unitCode = (value: unknown): string | null =>
  typeof value === 'string' && isUnitCode(value.trim()) ? value.trim().toUpperCase() : null;

export function cleanLine(text: unknown, limit: number): string {
  return String(text ?? '')
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .slice(0, limit);
}

export function cleanInstructions(text: unknown): string {
  return String(text ?? '')
    .replace(/\r\n?/g, '\n')
    .replace(/[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/g, '')
    .trim()
    .slice(0, 4000);
}

function readProject(value: unknown): Project | null {
  if (!value || typeof value !== 'object') return null;
  const p = value as Record<string, unknown>;
  const name = cleanLine(p.name, 60);
  const folder = validFolder(p.folder);
  if (typeof p.id !== 'string' || !projectIdPattern.test(p.id) || !name || folder === null) return null;
  const source = p.source === 'unit' || p.source === 'assessment' ? p.source : 'new';
  return {
    id: p.id,
    name,
    description: cleanLine(p.description, 280),
    instructions: cleanInstructions(p.instructions),
    folder,
    source,
    unit: typeof p.unit === 'string' && /^(?:[A-Z]{4}\d{4}|\d{5})$/.test(p.unit) ? p.unit : null,
    assessmentId: typeof p.assessmentId === 'string' && p.assessmentId.length <= 80 ? p.assessmentId : null,
    created: typeof p.created === 'string' ? p.created : '',
    updated: typeof p.updated === 'string' ? p.updated : '',
  };
}

/** The project list; a missing or broken file gives none. */
export function parseProjects(text: string | null): Project[] {
  if (text === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  const list = (parsed as { projects?: unknown })?.projects;
  if (!Array.isArray(list)) return [];
  const out: Project[] = [];
  for (const item of list.slice(0, maxProjects)) {
    const p = readProject(item);
    if (p && !out.some((o) => o.id === p.id)) out.push(p);
  }
  return out;
}

export async function listProjects(): Promise<Project[]> {
  try {
    return parseProjects(await readOwnFile(projectsPath));
  } catch (e) {
    if (e instanceof OwnFileError) throw e;
    return [];
  }
}

async function saveProjects(projects: Project[]): Promise<void> {
  await writeOwnFile(projectsPath, JSON.stringify({ v: 1, projects }, null, 1) + '\n');
}

/** What is wrong with a project's name among the others, or null. */
export function projectNameProblem(
  projects: readonly Project[],
  name: string,
  self: string | null,
): string | null {
  const clean = cleanLine(name, 60);
  if (!clean) return 'Give the project a name.';
  if (projects.some((p) => p.id !== self && p.name.toLowerCase() === clean.toLowerCase()))
    return 'You already have a project with that name.';
  return null;
}

function checkName(projects: readonly Project[], name: string, self: string | null): void {
  const problem = projectNameProblem(projects, name, self);
  if (problem) throw new OwnFileError(problem);
}

function randomHex(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(2));
  return [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
}

async function freeProjectFolder(name: string): Promise<string> {
  const base = 'Vessa/Projects/' + safeName(name, 'Project');
  if (!(await vaultFolderExists(base))) return base;
  for (let n = 2; ; n++) {
    const candidate = `${base} (${n})`;
    if (!(await vaultFolderExists(candidate))) return candidate;
  }
}

export async function createProject(form: ProjectForm, now = new Date()): Promise<Project> {
  const projects = await listProjects();
  const name = cleanLine(form.name, 60);
  if (!name) throw new OwnFileError('Give the project a name.');
  if (projects.length >= maxProjects)
    throw new OwnFileError('You have 60 projects already. Remove one first.');
  checkName(projects, name, null);
  const choice = form.folder;
  let folder: string;
  let unit: string | null = null;
  let assessmentId: string | null = null;
  if (choice.kind === 'unit') {
    unit = unitCode(choice.unit);
    if (unit === null) throw new OwnFileError('Choose a unit.');
    if (!(await vaultFolderExists(unit)))
      throw new OwnFileError(unit + ' has no folder in your notes yet. Open the unit once to make it.');
    folder = unit;
  } else if (choice.kind === 'assessment') {
    const dir = validFolder(choice.dir);
    if (dir === null) throw new OwnFileError('Choose an assessment folder inside your notes folder.');
    if (!(await vaultFolderExists(dir)))
      throw new OwnFileError('That assessment folder is not in your notes folder any more.');
    folder = dir;
    unit = unitCode(choice.unit);
    assessmentId = typeof choice.assessmentId === 'string' ? choice.assessmentId.slice(0, 80) : null;
  } else {
    folder = await freeProjectFolder(name);
    await makeVaultFolder(folder + '/Knowledge');
    unit = unitCode(form.unit);
  }
  const at = now.toISOString();
  const project: Project = {
    id: `p-${slugify(name, 40).replace(/^untitled$/, 'project')}-${randomHex()}`,
    name,
    description: cleanLine(form.description, 280),
    instructions: cleanInstructions(form.instructions),
    folder,
    source: choice.kind,
    unit,
    assessmentId,
    created: at,
    updated: at,
  };
  await saveProjects([...projects, project]);
  return project;
}

/** Replaces a project's name, description and instructions; its folder and unit never change. */
export async function updateProject(
  form: { id: string; name: string; description?: string; instructions?: string },
  now = new Date(),
): Promise<Project> {
  const projects = await listProjects();
  const at = projects.findIndex((p) => p.id === form.id);
  if (at < 0) throw new OwnFileError('That project is not in your list any more.');
  const name = cleanLine(form.name, 60);
  checkName(projects, name, form.id);
  const project = {
    ...projects[at],
    name,
    description: cleanLine(form.description, 280),
    instructions: cleanInstructions(form.instructions),
    updated: now.toISOString(),
  };
  await saveProjects(projects.map((p, i) => (i === at ? project : p)));
  return project;
}

/** Drops the project from the list; its folder and files stay. */
export async function removeProject(id: string): Promise<void> {
  const projects = await listProjects();
  await saveProjects(projects.filter((p) => p.id !== id));
}

export function projectScopeOf(project: Project): ProjectScope {
  return {
    kind: 'project',
    unit: project.unit ?? '',
    dir: project.folder,
    assessmentId: project.assessmentId,
    label: project.name,
    vessa: project.id,
  };
}
