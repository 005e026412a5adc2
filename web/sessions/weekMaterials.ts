// What the learning platform has for one class week: its items, the file already downloaded that
// makes the best deck, and the download of an item into the session's week folder.
import { useCallback, useEffect, useState } from 'react';
import {
  downloadCanvasFile,
  readMaterialsCache,
  unitModuleTree,
  type MaterialsEntry,
  type ModuleItem,
} from '../study/materials/materials';
import { readCanvasBaseUrl } from '../study/data/studySettings';
import { weekLabel, type FileRef, type SessionStream } from './sessionRecord';
import { itemFileId, moduleItemRole } from './workspaceRules';

export type MaterialsPhase = 'off' | 'loading' | 'ready' | 'error';

export interface WeekMaterials {
  phase: MaterialsPhase;
  items: ModuleItem[];
  deck: FileRef | null;
  modulesUrl: string | null;
}

export interface MaterialsServices {
  tree: typeof unitModuleTree;
  downloaded: () => Promise<MaterialsEntry[]>;
  download: typeof downloadCanvasFile;
  baseUrl: () => Promise<string>;
}

export const desktopMaterials: MaterialsServices = {
  tree: unitModuleTree,
  downloaded: async () => Object.values((await readMaterialsCache()).files),
  download: downloadCanvasFile,
  baseUrl: readCanvasBaseUrl,
};

const streamFolder = (stream: SessionStream) => (stream === 'lecture' ? 'Lectures' : 'Tutorials');

/**
 * The deck: a downloaded file of one of the week's items, two points for lying in the stream's
 * folder and one for an item that is slides or questions; absolute paths never count.
 */
export function pickDeck(
  items: readonly ModuleItem[],
  entries: readonly MaterialsEntry[],
  unit: string,
  stream: SessionStream,
): FileRef | null {
  let best: { score: number; ref: FileRef } | null = null;
  for (const item of items) {
    const ids = new Set([itemFileId(item), ...item.fileIds].filter((id): id is string => !!id));
    const role = moduleItemRole(item);
    for (const e of entries) {
      if (e.unit !== unit || !ids.has(e.fileId) || e.path.startsWith('/')) continue;
      const score =
        (e.path.split('/')[1] === streamFolder(stream) ? 2 : 0) +
        (role === 'slides' || role === 'questions' ? 1 : 0);
      if (!best || score > best.score) best = { score, ref: { name: e.name, path: e.path } };
    }
  }
  return best?.ref ?? null;
}

export function useWeekMaterials(
  unit: string,
  week: number,
  stream: SessionStream,
  configured: boolean,
  services: MaterialsServices = desktopMaterials,
) {
  const [state, setState] = useState<WeekMaterials>({
    phase: configured ? 'loading' : 'off',
    items: [],
    deck: null,
    modulesUrl: null,
  });
  useEffect(() => {
    if (!configured) {
      setState({ phase: 'off', items: [], deck: null, modulesUrl: null });
      return;
    }
    let live = true;
    setState((s) => ({ ...s, phase: 'loading' }));
    (async () => {
      const tree = await services.tree(unit);
      const items = tree.modules.filter((m) => m.week === week).flatMap((m) => m.items);
      const entries = await services.downloaded().catch(() => []);
      const base = await services.baseUrl().catch(() => null);
      return {
        phase: 'ready' as const,
        items,
        deck: pickDeck(items, entries, unit, stream),
        modulesUrl:
          base && tree.courseId ? `${base.replace(/\/+$/, '')}/courses/${tree.courseId}/modules` : null,
      };
    })().then(
      (next) => live && setState(next),
      () => live && setState({ phase: 'error', items: [], deck: null, modulesUrl: null }),
    );
    return () => {
      live = false;
    };
  }, [unit, week, stream, configured, services]);

  /** Saves an item's file into the session's week folder; throws with the reason. */
  const download = useCallback(
    async (item: ModuleItem, into: SessionStream): Promise<FileRef> => {
      const id = itemFileId(item);
      if (!id) throw new Error('That item has no file to download.');
      const saved = await services.download(id, unit, streamFolder(into), { subdir: weekLabel(week) });
      return { name: item.title, path: saved.relativePath };
    },
    [services, unit, week],
  );
  return { ...state, download };
}
