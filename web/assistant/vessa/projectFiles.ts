// The files of a Vessa project's folder: listed for the overview, and the student's own files
// copied into its Knowledge folder after a check of their kind and size.
import { createVaultFile } from '../../notes';
import { fileBytes } from '../../notes/import/write';
import { listFolderFiles, type WorkspaceFile } from '../../notes/workspaces';
import { attachmentKindOf, copyName, maxAttachmentBytes } from '../attachments/attachments';
import { isIncognito } from '../chats/incognito';
import type { Project } from '../chats/projects';
import { scopeContext } from '../agent/scope';
import { projectScopeOf } from '../chats/projects';
import type { ChatScope } from '../agent/request';
import { MemoryError } from '../memory/errors';

export const addFilesIncognitoText = 'Incognito is on, so nothing is written to your notes.';
const maxFreeName = 99;

export interface FileToAdd {
  name: string;
  type: string;
  size: number;
}

/** Why a file cannot be added, or null when it can. */
export function projectFileProblem(file: FileToAdd): string | null {
  if (!attachmentKindOf(file.name, file.type ?? ''))
    return `${file.name} is not a kind of file Vessa can read. PDF, Word, PowerPoint, Excel, CSV, text, markdown and pictures are.`;
  if (file.size > maxAttachmentBytes)
    return `${file.name} is larger than ${Math.round(maxAttachmentBytes / 1048576)} MB.`;
  return null;
}

export const knowledgeFolder = (project: Pick<Project, 'folder'>) => `${project.folder}/Knowledge`;

/** The name with " (2)", " (3)" … before its extension. */
export function numberedName(name: string, n: number): string {
  if (n < 2) return name;
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
}

/** Writes the bytes under the first free name in the folder; never over a file. */
async function writeFree(folder: string, name: string, bytes: Uint8Array): Promise<string> {
  const clean = copyName(name, 'File');
  for (let n = 1; n <= maxFreeName; n++) {
    const path = `${folder}/${numberedName(clean, n)}`;
    if (await createVaultFile(path, bytes)) return path;
  }
  throw new MemoryError(`There are already ${maxFreeName} files named ${clean} in Knowledge.`);
}

export interface AddedFiles {
  added: string[];
  problems: string[];
}

/** Checks every file first, then copies those that pass into Knowledge. */
export async function addProjectFiles(
  project: Pick<Project, 'folder'>,
  files: readonly File[],
): Promise<AddedFiles> {
  if (isIncognito()) throw new MemoryError(addFilesIncognitoText);
  const problems: string[] = [];
  const added: string[] = [];
  const passing = files.filter((f) => {
    const problem = projectFileProblem(f);
    if (problem) problems.push(problem);
    return !problem;
  });
  for (const file of passing) {
    try {
      await writeFree(knowledgeFolder(project), file.name, await fileBytes(file));
      added.push(file.name);
    } catch (e) {
      problems.push(e instanceof Error ? e.message : String(e));
    }
  }
  return { added, problems };
}

export function addedText(added: readonly string[]): string | null {
  if (added.length === 0) return null;
  return added.length === 1
    ? `Added ${added[0]} to the project`
    : `Added ${added.length} files to the project`;
}

export type ProjectFile = WorkspaceFile;

export async function listProjectFiles(project: Pick<Project, 'folder'>): Promise<ProjectFile[]> {
  return (await listFolderFiles(project.folder)).filter((f) => !f.rel.startsWith('Vessa/'));
}

/** Kinds the panel's document viewer draws. */
export const isShowableFile = (file: Pick<ProjectFile, 'kind'>) => file.kind !== 'unsupported';

/** How many characters of context every question in the project carries. */
export async function projectContextCharacters(project: Project): Promise<number> {
  const context = await scopeContext(projectScopeOf(project) as ChatScope);
  return context?.text.length ?? 0;
}
