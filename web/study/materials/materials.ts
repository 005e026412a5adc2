// A unit's course materials: the learning platform's modules read into a tree with a teaching week
// per module, the files attached to items (and linked from pages), and downloads into the unit's
// folders of the notes folder, remembered in `_lumora/materials.json` so nothing is fetched twice.
import { invoke, isDesktopApp } from '../../bridge';
import { notesPlatform, readOwnJson, vaultRoot, writeOwnJson } from '../../notes';
import { basename, joinPath } from '../../notes/paths';
import { freeVaultPath } from '../../notes/writes';
import { mapLimited } from '../../platform/canvasClient';
import { messageOf } from '../../lib/errorText';

export class MaterialsError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'MaterialsError';
  }
}

export const notInDesktopText = 'Course materials are only available in the Lumora desktop app';

export const materialsFolders = ['Lectures', 'Tutorials', 'Materials'] as const;
export type MaterialsFolder = (typeof materialsFolders)[number];

export type ModuleItemType =
  | 'File'
  | 'Page'
  | 'Assignment'
  | 'Quiz'
  | 'ExternalUrl'
  | 'ExternalTool'
  | 'Discussion'
  | 'SubHeader'
  | 'Other';

export interface ModuleItem {
  id: string;
  type: ModuleItemType;
  title: string;
  contentId: string | null;
  pageUrl: string | null;
  position: number;
  indent: number;
  htmlUrl: string | null;
  externalUrl: string | null;
  fileIds: string[];
  fileIdsError: string | null;
  kind: MaterialsFolder;
}

export interface CourseModule {
  id: string;
  name: string;
  position: number;
  week: number | null;
  itemCount: number;
  items: ModuleItem[];
}

export interface ModuleTree {
  unitCode: string;
  courseId: string;
  modules: CourseModule[];
  fileItemCount: number;
  pageFileCount: number;
  fetchedAt: string;
}

export interface FileEntry {
  fileId: string;
  title: string;
  module: string;
  week: number | null;
  kind: MaterialsFolder;
  via: 'file-item' | 'page';
  itemUrl: string | null;
}

export interface MaterialsEntry {
  fileId: string;
  unit: string;
  kind: MaterialsFolder;
  path: string;
  name: string;
  size: number;
  contentType: string;
  downloadedAt: string;
}

export interface MaterialsIndex {
  version: 1;
  files: Record<string, MaterialsEntry>;
}

export interface DownloadResult {
  fileId: string;
  unitCode: string;
  kind: MaterialsFolder;
  path: string;
  relativePath: string;
  name: string;
  size: number;
  contentType: string;
  skipped: boolean;
}

/** The answer of the back end's `canvas_download`. */
export interface CanvasDownloadAnswer {
  path: string;
  bytes: number;
  content_type: string;
}

/** What these operations need of the learning-platform client and the shell. */
export interface MaterialsClient {
  canvasCourseId(unitCode: string): Promise<string>;
  canvasGetAll(
    path: string,
    params?: Record<string, unknown>,
    options?: { maxPages?: number },
  ): Promise<unknown>;
  canvasPage(courseId: string, pageUrl: string): Promise<string[]>;
  canvasDownload(args: { fileId: number; destDir: string; filename?: string }): Promise<CanvasDownloadAnswer>;
}

let client: MaterialsClient | null = null;

export function connectMaterials(next: MaterialsClient | null): void {
  client = next;
  trees.clear();
}

/** The client of the desktop app: the platform reads handed in, downloads through the shell. */
export function desktopMaterialsClient(
  canvas: Pick<MaterialsClient, 'canvasCourseId' | 'canvasGetAll' | 'canvasPage'>,
): MaterialsClient {
  return {
    canvasCourseId: (code) => canvas.canvasCourseId(code),
    canvasGetAll: (path, params, options) => canvas.canvasGetAll(path, params, options),
    canvasPage: (course, page) => canvas.canvasPage(course, page),
    canvasDownload: (args) => invoke<CanvasDownloadAnswer>('canvas_download', args),
  };
}

function requireClient(): MaterialsClient {
  if (!isDesktopApp() || !client) throw new MaterialsError(notInDesktopText);
  return client;
}

// ---- Checks ----

const unitCodeForm = /^(?:[A-Z]{4}\d{4}|\d{5})$/;

function checkUnitCode(value: string): string {
  const code = String(value ?? '')
    .trim()
    .toUpperCase();
  if (!unitCodeForm.test(code)) throw new MaterialsError(`Unknown unit code: ${JSON.stringify(value)}`);
  return code;
}

function checkFolder(value: string): MaterialsFolder {
  if (!(materialsFolders as readonly string[]).includes(value)) {
    throw new MaterialsError(`Unknown materials folder: ${JSON.stringify(value)}`);
  }
  return value as MaterialsFolder;
}

const subdirForm = /^[A-Za-z0-9][A-Za-z0-9 _-]{0,39}$/;

// ---- Weeks and kinds ----

const tutorialPattern =
  /\b(?:tutorial|tute|workshop|seminar|lab|labs|practical|prac|pbl|problem set|exercise|exercises)\b/i;
const lecturePattern = /\b(?:lecture|lectures|slides|deck|recording|recordings)\b/i;

export function moduleItemKind(moduleName: string, itemTitle: string): MaterialsFolder {
  for (const text of [moduleName, itemTitle]) {
    if (tutorialPattern.test(text)) return 'Tutorials';
    if (lecturePattern.test(text)) return 'Lectures';
  }
  return 'Materials';
}

const weekPattern = /\b(?:weeks?|wk)[\s._-]*0*(\d{1,2})(?!\d)/i;
const unitPartPattern = /\b(?:module|topic|lecture)[\s._-]*0*(\d{1,2})(?!\d)/i;

const inTerm = (n: number) => (n >= 1 && n <= 13 ? n : null);

export function weekOfModuleName(name: string): number | null {
  const week = weekPattern.exec(name);
  if (week) return inTerm(Number(week[1]));
  const part = unitPartPattern.exec(name);
  return part ? inTerm(Number(part[1])) : null;
}

// Modules that hold the unit's standing material rather than one week's.
const untiedPattern = new RegExp(
  '^\\s*(?:' +
    [
      '(?:unit|course|subject)\\s+(?:information|info|outline|overview|details|guide|resources)\\b',
      'assessments?\\b',
      '(?:(?:additional|useful|learning|general|library|unit|course)\\s+)?resources?\\b',
      'readings?\\b',
      'welcome\\b',
      'start\\s+here\\b',
      'getting\\s+started\\b',
      'introduction\\s+to\\s+the\\s+(?:unit|course)\\b',
      'announcements?\\b',
      '(?:help|support)\\b',
      '(?:final\\s+)?(?:exams?|examination)(?:\\s+(?:information|preparation|prep|revision))?\\s*$',
      'past\\s+(?:exams?|papers?)\\b',
      'echo\\s*360\\b',
      'lecture\\s+recordings?\\b',
    ].join('|') +
    ')',
  'i',
);

export function isUntiedModule(name: string): boolean {
  return untiedPattern.test(name);
}

export function modulesByWeek<M extends { name: string }>(
  modules: readonly M[],
): { module: M; week: number | null }[] {
  const named = modules.map((m) => (isUntiedModule(m.name) ? null : weekOfModuleName(m.name)));
  const anyNamed = named.some((w) => w !== null);
  let counter = 0;
  return modules.map((module, i) => {
    if (isUntiedModule(module.name)) return { module, week: null };
    if (named[i] !== null) return { module, week: named[i] };
    if (anyNamed) return { module, week: null };
    counter += 1;
    return { module, week: inTerm(counter) };
  });
}

// ---- The module tree ----

const keptTypes = new Set([
  'File',
  'Page',
  'Assignment',
  'Quiz',
  'ExternalUrl',
  'ExternalTool',
  'Discussion',
  'SubHeader',
]);

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown): string | null => (typeof v === 'string' ? v : null);
const idText = (v: unknown): string | null =>
  typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : null;
const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const digits = /^\d+$/;

const objects = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? v.filter(isObject) : []);

function itemRecord(raw: Record<string, unknown>, moduleName: string): ModuleItem {
  const rawType = text(raw.type) ?? '';
  const type = (keptTypes.has(rawType) ? rawType : 'Other') as ModuleItemType;
  const title = text(raw.title) ?? '';
  const contentId = idText(raw.content_id);
  return {
    id: idText(raw.id) ?? '',
    type,
    title,
    contentId,
    pageUrl: text(raw.page_url),
    position: num(raw.position),
    indent: num(raw.indent),
    htmlUrl: text(raw.html_url),
    externalUrl: text(raw.external_url),
    fileIds: type === 'File' && contentId !== null && digits.test(contentId) ? [contentId] : [],
    fileIdsError: null,
    kind: moduleItemKind(moduleName, title),
  };
}

const errorText = (e: unknown): string =>
  messageOf(e, (other) =>
    isObject(other) && typeof other.message === 'string' ? other.message : String(other),
  );

const treeLifetime = 120_000;
const trees = new Map<string, { tree: ModuleTree; at: number }>();

export async function unitModuleTree(
  unitCode: string,
  { pageFiles = true, force = false }: { pageFiles?: boolean; force?: boolean } = {},
): Promise<ModuleTree> {
  const canvas = requireClient();
  const code = checkUnitCode(unitCode);
  const key = `${code}|${pageFiles ? 'pages' : 'nopages'}`;
  const cached = trees.get(key);
  if (!force && cached && Date.now() - cached.at < treeLifetime) return cached.tree;

  const courseId = await canvas.canvasCourseId(code);
  const rawModules = objects(
    await canvas.canvasGetAll(
      `courses/${courseId}/modules`,
      { 'include[]': 'items', per_page: 50 },
      { maxPages: 10 },
    ),
  );

  const modules: CourseModule[] = [];
  for (const raw of rawModules) {
    const id = idText(raw.id) ?? '';
    const name = text(raw.name) ?? '';
    let rawItems: Record<string, unknown>[] = [];
    if (Array.isArray(raw.items)) rawItems = objects(raw.items);
    else if (num(raw.items_count) > 0 && digits.test(id)) {
      rawItems = objects(
        await canvas.canvasGetAll(
          `courses/${courseId}/modules/${id}/items`,
          { per_page: 100 },
          { maxPages: 5 },
        ),
      );
    }
    const items = rawItems.map((item) => itemRecord(item, name));
    modules.push({ id, name, position: num(raw.position), week: null, itemCount: items.length, items });
  }
  for (const { module, week } of modulesByWeek(modules)) module.week = week;

  if (pageFiles) {
    const pages = modules.flatMap((m) => m.items.filter((i) => i.type === 'Page'));
    await mapLimited(pages, 6, async (item) => {
      if (!item.pageUrl) {
        item.fileIdsError = 'That page has no address in Canvas';
        return;
      }
      try {
        item.fileIds = await canvas.canvasPage(courseId, item.pageUrl);
      } catch (e) {
        item.fileIds = [];
        item.fileIdsError = errorText(e);
      }
    });
  }

  const all = modules.flatMap((m) => m.items);
  const tree: ModuleTree = {
    unitCode: code,
    courseId,
    modules,
    fileItemCount: new Set(all.filter((i) => i.type === 'File').flatMap((i) => i.fileIds)).size,
    pageFileCount: pageFiles
      ? new Set(all.filter((i) => i.type === 'Page').flatMap((i) => i.fileIds)).size
      : 0,
    fetchedAt: new Date().toISOString(),
  };
  trees.set(key, { tree, at: Date.now() });
  return tree;
}

export function treeFileEntries(tree: ModuleTree): FileEntry[] {
  const seen = new Set<string>();
  const entries: FileEntry[] = [];
  for (const module of tree.modules) {
    for (const item of module.items) {
      for (const fileId of item.fileIds) {
        if (seen.has(fileId)) continue;
        seen.add(fileId);
        entries.push({
          fileId,
          title: item.title,
          module: module.name,
          week: module.week ?? weekOfModuleName(item.title),
          kind: item.kind,
          via: item.type === 'File' ? 'file-item' : 'page',
          itemUrl: item.htmlUrl,
        });
      }
    }
  }
  return entries;
}

// ---- The materials index ----

const indexName = 'materials.json';

function cleanEntry(key: string, raw: unknown): MaterialsEntry | null {
  if (!isObject(raw)) return null;
  const { fileId, unit, kind, path, name, size, contentType, downloadedAt } = raw;
  if (typeof fileId !== 'string' || !digits.test(fileId)) return null;
  if (typeof unit !== 'string' || !unitCodeForm.test(unit)) return null;
  if (typeof kind !== 'string' || !(materialsFolders as readonly string[]).includes(kind)) return null;
  if (typeof path !== 'string' || path === '' || path.includes('..')) return null;
  if (typeof name !== 'string' || typeof contentType !== 'string' || typeof downloadedAt !== 'string')
    return null;
  if (key !== `${unit}:${fileId}`) return null;
  return {
    fileId,
    unit,
    kind: kind as MaterialsFolder,
    path,
    name,
    size: typeof size === 'number' && Number.isFinite(size) && size >= 0 ? size : 0,
    contentType,
    downloadedAt,
  };
}

export async function readMaterialsCache(): Promise<MaterialsIndex> {
  requireClient();
  const index: MaterialsIndex = { version: 1, files: {} };
  const raw = await readOwnJson(indexName);
  if (raw === null) return index;
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return index;
  }
  if (!isObject(parsed) || !isObject(parsed.files)) return index;
  for (const [key, value] of Object.entries(parsed.files)) {
    const entry = cleanEntry(key, value);
    if (entry) index.files[key] = entry;
  }
  return index;
}

export async function downloadedFileIds(unitCode: string): Promise<Set<string>> {
  requireClient();
  const code = checkUnitCode(unitCode);
  const index = await readMaterialsCache();
  return new Set(
    Object.values(index.files)
      .filter((e) => e.unit === code)
      .map((e) => e.fileId),
  );
}

// ---- Downloads ----

const reservedNames = new Set([
  'CON',
  'PRN',
  'AUX',
  'NUL',
  ...[1, 2, 3, 4, 5, 6, 7, 8, 9].flatMap((n) => [`COM${n}`, `LPT${n}`]),
]);
const encoder = new TextEncoder();
const byteLength = (s: string) => encoder.encode(s).length;

/** The file name the back end writes for a platform name (the same rules as its own). */
export function downloadFileName(raw: string, fileId: string): string {
  let name = raw.replace(/[\u0000-\u001f\u007f-\u009f/\\]/g, '').replace(/\.{2,}/g, '.');
  name = name.replace(/^[\s.]+|[\s.]+$/gu, '');
  if (byteLength(name) > 150) {
    const dot = name.lastIndexOf('.');
    let stem = name;
    let extension = '';
    if (dot > 0 && byteLength(name.slice(dot)) <= 12) {
      stem = name.slice(0, dot);
      extension = name.slice(dot);
    }
    const room = 150 - byteLength(extension);
    let cut = '';
    for (const ch of stem) {
      if (byteLength(cut + ch) > room) break;
      cut += ch;
    }
    name = cut.replace(/\s+$/u, '') + extension;
  }
  const device = name.split('.')[0].replace(/[a-z]/g, (c) => c.toUpperCase());
  if (reservedNames.has(device)) name = `_${name}`;
  return name === '' ? `file-${fileId}` : name;
}

async function regularFileSize(abs: string): Promise<number | null> {
  try {
    const info = await notesPlatform().fs.stat(abs);
    return info.isDirectory ? null : info.size;
  } catch {
    return null;
  }
}

export async function downloadCanvasFile(
  fileId: string,
  unitCode: string,
  folder: MaterialsFolder,
  { subdir }: { subdir?: string } = {},
): Promise<DownloadResult> {
  const canvas = requireClient();
  const id = String(fileId ?? '').trim();
  if (!digits.test(id)) throw new MaterialsError('Unknown file id');
  const code = checkUnitCode(unitCode);
  const kind = checkFolder(folder);
  let sub = '';
  if (subdir !== undefined && subdir !== '') {
    // A name with a leading space is refused rather than trimmed into something else.
    if (!subdirForm.test(subdir)) throw new MaterialsError(`Unusable folder name: ${JSON.stringify(subdir)}`);
    sub = subdir.trim();
  }

  const root = await vaultRoot();
  if (root === null) throw new MaterialsError('No notes folder yet. Choose one in Settings');

  const index = await readMaterialsCache();
  const key = `${code}:${id}`;
  const entry = index.files[key];

  const record = await canvas.canvasGetAll(`files/${id}`, {});
  if (!isObject(record)) throw new MaterialsError(`Canvas returned non-JSON for files/${id}`);
  if (record.locked === true || typeof record.url !== 'string' || record.url === '') {
    throw new MaterialsError('That file is locked in Canvas');
  }
  const recordSize = typeof record.size === 'number' && Number.isFinite(record.size) ? record.size : null;
  const recordType = text(record['content-type']) ?? text(record.content_type) ?? '';

  if (entry) {
    const abs = joinPath(root, entry.path);
    const size = await regularFileSize(abs);
    if (size !== null && size === (recordSize ?? entry.size)) {
      return {
        fileId: id,
        unitCode: code,
        kind: entry.kind,
        path: abs,
        relativePath: entry.path,
        name: entry.name,
        size,
        contentType: entry.contentType || recordType,
        skipped: true,
      };
    }
  }

  const parts = [code, kind, ...(sub ? [sub] : [])];
  const destDir = [root.replace(/\/+$/, ''), ...parts].join('/');

  // Never replace a file already there: the student's own copy of the same name, an annotated
  // earlier download, or a second platform file with the same display name. Take the next free
  // name instead, as every addition to the notes folder does.
  const wanted = downloadFileName(text(record.display_name) ?? '', id);
  const free = await freeVaultPath(notesPlatform().fs, root, [...parts, wanted].join('/'));
  const filename = basename(free);

  let answer: CanvasDownloadAnswer;
  try {
    answer = await canvas.canvasDownload({
      fileId: Number(id),
      destDir,
      ...(filename !== wanted ? { filename } : {}),
    });
  } catch (e) {
    throw new MaterialsError(errorText(e));
  }

  const name = answer.path.slice(answer.path.lastIndexOf('/') + 1);
  const suffix = [...parts, name].join('/');
  const relativePath = answer.path.endsWith(`/${suffix}`)
    ? suffix
    : answer.path.startsWith(root)
      ? answer.path.slice(root.length).replace(/^\/+/, '')
      : answer.path;

  const contentType = answer.content_type || recordType;
  // Read again: another download may have written the index while this one ran.
  const latest = await readMaterialsCache();
  latest.files[key] = {
    fileId: id,
    unit: code,
    kind,
    path: relativePath,
    name,
    size: answer.bytes,
    contentType,
    downloadedAt: new Date().toISOString(),
  };
  await writeOwnJson(indexName, `${JSON.stringify(latest, null, 2)}\n`);

  return {
    fileId: id,
    unitCode: code,
    kind,
    path: answer.path,
    relativePath,
    name,
    size: answer.bytes,
    contentType,
    skipped: false,
  };
}

export async function pendingCanvasFiles(
  unitCode: string,
  { tree, force = false }: { tree?: ModuleTree | null; force?: boolean } = {},
): Promise<FileEntry[]> {
  requireClient();
  const code = checkUnitCode(unitCode);
  const own = tree && tree.unitCode === code ? tree : await unitModuleTree(code, { force });
  const done = await downloadedFileIds(code);
  return treeFileEntries(own).filter((e) => !done.has(e.fileId));
}
