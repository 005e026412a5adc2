// Files dropped onto the import: folders walked with the browser's directory reader, system and
// package folders counted and left closed.
import { importLimits, isHiddenFolder, isPackageFolder, type RawFile } from './filter';

export interface Dropped {
  raws: RawFile[];
  hidden: number;
  packages: number;
  cut: boolean;
}

interface Entry {
  isFile: boolean;
  isDirectory: boolean;
  name: string;
  file?: (ok: (f: File) => void, fail: (e: unknown) => void) => void;
  createReader?: () => { readEntries: (ok: (entries: Entry[]) => void, fail: (e: unknown) => void) => void };
}

async function readAll(dir: Entry): Promise<Entry[]> {
  const reader = dir.createReader!();
  const out: Entry[] = [];
  for (;;) {
    const batch = await new Promise<Entry[]>((resolve, reject) => reader.readEntries(resolve, reject)).catch(
      () => [],
    );
    if (batch.length === 0) return out;
    out.push(...batch);
  }
}

export async function collectDropped(data: DataTransfer | null): Promise<Dropped> {
  const found: Dropped = { raws: [], hidden: 0, packages: 0, cut: false };
  if (!data) return found;
  const roots: Entry[] = [];
  for (const item of Array.from(data.items ?? [])) {
    const entry = (item as DataTransferItem & { webkitGetAsEntry?: () => Entry | null }).webkitGetAsEntry?.();
    if (entry) roots.push(entry);
  }
  if (roots.length === 0) {
    found.raws = Array.from(data.files ?? [], (file) => ({ path: file.name, file }));
    return found;
  }
  const visit = async (entry: Entry, prefix: string, depth: number): Promise<void> => {
    if (found.raws.length >= importLimits.dropped) {
      found.cut = true;
      return;
    }
    const path = prefix ? `${prefix}/${entry.name}` : entry.name;
    if (entry.isFile && entry.file) {
      const file = await new Promise<File | null>((resolve) => entry.file!(resolve, () => resolve(null)));
      if (file) found.raws.push({ path, file });
      return;
    }
    if (!entry.isDirectory) return;
    if (isHiddenFolder(entry.name)) {
      found.hidden += 1;
      return;
    }
    if (isPackageFolder(entry.name)) {
      found.packages += 1;
      return;
    }
    if (depth >= importLimits.depth) return;
    for (const child of await readAll(entry)) await visit(child, path, depth + 1);
  };
  for (const root of roots) await visit(root, '', 0);
  return found;
}
