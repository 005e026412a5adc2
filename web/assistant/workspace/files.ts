// The small routines the workspace module and the assistant share about a workspace's files:
// which go to the assistant, their order, and their labels.

let counter = 0;

/** prefix + "-" + base-36 time + a base-36 running counter. */
export function localId(prefix: string): string {
  counter += 1;
  return `${prefix}-${Date.now().toString(36)}${counter.toString(36)}`;
}

const mimes: Record<string, string> = {
  pdf: 'application/pdf',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  doc: 'application/msword',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  csv: 'text/csv',
  md: 'text/markdown',
  txt: 'text/plain',
  html: 'text/html',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  webp: 'image/webp',
};

const extOf = (name: string) => {
  const m = /\.([^./]+)$/.exec(name);
  return m ? m[1].toLowerCase() : '';
};

export const mimeOfName = (name: string): string => mimes[extOf(name)] ?? 'application/octet-stream';

const documentExts = new Set(
  'pdf doc docx ppt pptx xls xlsx csv md txt png jpg jpeg key pages numbers'.split(' '),
);
export const isDocumentExt = (name: string): boolean => documentExts.has(extOf(name));

interface FileLike {
  path: string;
  name: string;
  kind?: string;
}

const relTo = (file: FileLike, folder: string) => {
  const dir = folder.replace(/\/+$/, '');
  return file.path.startsWith(`${dir}/`) ? file.path.slice(dir.length + 1) : file.path;
};

const ownFiles = new Set(['brief.md', 'rubric.md', 'plan.md']);

/** A PDF, Word, text or Markdown file that is not one of the workspace's own notes or a saved run. */
export function isContextFile(file: FileLike, folder: string): boolean {
  const rel = relTo(file, folder);
  if (ownFiles.has(rel) || rel.startsWith('marking/')) return false;
  return ['pdf', 'docx', 'txt', 'md'].includes(extOf(file.name));
}

export const isDraftFile = (file: FileLike, folder: string): boolean => relTo(file, folder) === 'draft.md';

/** draft.md, brief.md, rubric.md, plan.md, then other files, then saved runs, each by path. */
export function sortWorkspaceFiles<T extends FileLike>(files: readonly T[], folder: string): T[] {
  const rank = (f: T) => {
    const rel = relTo(f, folder);
    const own = ['draft.md', 'brief.md', 'rubric.md', 'plan.md'].indexOf(rel);
    if (own >= 0) return own;
    return rel.startsWith('marking/') ? 5 : 4;
  };
  return [...files].sort((a, b) => rank(a) - rank(b) || (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

const MiB = 1024 * 1024;

/** "0 KB", "2 KB", "2.5 MB", "12 MB". */
export function sizeText(bytes: number): string {
  if (!(bytes > 0)) return '0 KB';
  if (bytes < MiB) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  const mb = bytes / MiB;
  return mb < 10 ? `${Math.round(mb * 10) / 10} MB` : `${Math.round(mb)} MB`;
}

const kindLabels: Record<string, string> = {
  pdf: 'PDF',
  scanned: 'PDF',
  docx: 'Word',
  sheet: 'Sheet',
  pptx: 'Slides',
  text: 'Text',
  markdown: 'Markdown',
  image: 'Image',
};

export function fileKindLabel(file: { name: string; kind?: string }): string {
  const byKind = file.kind ? kindLabels[file.kind] : undefined;
  if (byKind) return byKind;
  const ext = extOf(file.name);
  return ext ? ext.toUpperCase() : 'File';
}
