// Bringing a file from the unit's Canvas modules into the workspace's files/: it is downloaded the
// way every course material is (into the unit's folder, never over another file), then copied in.
import { messageOf } from '../lib/errorText';
import { notesPlatform } from '../notes/platform';
import { addFileToWorkspace } from '../notes/workspaces';
import { downloadCanvasFile, type FileEntry } from '../study/materials/materials';

export async function downloadCanvasFileToWorkspace(
  entry: Pick<FileEntry, 'fileId' | 'kind' | 'title'>,
  unit: string,
  workspaceDir: string,
  download: typeof downloadCanvasFile = downloadCanvasFile,
): Promise<{ toast: string; path: string | null }> {
  try {
    const got = await download(entry.fileId, unit, entry.kind);
    const bytes = await notesPlatform().fs.readFile(got.path);
    const added = await addFileToWorkspace(workspaceDir, got.name, bytes);
    return { toast: `Added ${added.path}`, path: added.path };
  } catch (e) {
    return { toast: `Could not add ${entry.title}: ${messageOf(e)}`, path: null };
  }
}
