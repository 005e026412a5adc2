// "Add from Canvas": the unit's modules with their files, and which are already in this folder.
import { useState } from 'react';
import { messageOf } from '../lib/errorText';
import {
  pendingCanvasFiles,
  unitModuleTree,
  type CourseModule,
  type FileEntry,
  type ModuleTree,
} from '../study/materials/materials';
import { Button } from '../ui/button';
import { Card } from '../ui/card';
import { Tag } from '../ui/display';
import { EmptyState } from '../ui/page';
import { downloadCanvasFileToWorkspace } from './canvasFiles';
import { inFiles } from './releasedMark';
import { useWorkspace } from './WorkspaceProvider';

/** A module's File items, and its Page items by the first file they embed. */
export function moduleFiles(m: CourseModule): FileEntry[] {
  return m.items
    .filter((i) => (i.type === 'File' || i.type === 'Page') && i.fileIds.length > 0)
    .map((i) => ({
      fileId: i.fileIds[0],
      title: i.title,
      module: m.name,
      week: m.week,
      kind: i.kind,
      via: i.type === 'File' ? ('file-item' as const) : ('page' as const),
      itemUrl: i.htmlUrl,
    }));
}

export function CanvasMaterials() {
  const w = useWorkspace();
  const ws = w.doc!;
  const [open, setOpen] = useState(false);
  const [tree, setTree] = useState<ModuleTree | null>(null);
  const [fresh, setFresh] = useState<Set<string>>(new Set());
  const [error, setError] = useState<string | null>(null);
  const [adding, setAdding] = useState<string | null>(null);

  const load = async () => {
    setError(null);
    try {
      const t = await unitModuleTree(ws.unit);
      const pending = await pendingCanvasFiles(ws.unit, { tree: t });
      setTree(t);
      setFresh(new Set(pending.map((p) => p.fileId)));
    } catch (e) {
      setError(messageOf(e));
    }
  };
  const add = async (entry: FileEntry) => {
    setAdding(entry.fileId);
    const got = await downloadCanvasFileToWorkspace(entry, ws.unit, ws.dir);
    setAdding(null);
    w.toast(got.toast);
    await w.refreshFiles();
  };

  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="canvas-materials">
      <div className="flex items-center gap-2">
        <h3 className="type-section text-ink">Canvas materials</h3>
        <Button
          size="sm"
          variant="outline"
          className="ms-auto"
          onClick={() => {
            setOpen(!open);
            if (!open) void load();
          }}
        >
          {open ? 'Hide' : 'Add from Canvas'}
        </Button>
      </div>
      {!open ? (
        <p className="text-sm text-ink-2">
          Pull the unit outline, a reading or a data file out of the unit&apos;s modules and into this
          folder&apos;s files/.
        </p>
      ) : error ? (
        <p role="alert" className="text-sm text-ink">
          {error}
        </p>
      ) : tree && tree.modules.length === 0 ? (
        <EmptyState
          size="sm"
          title="No modules for this unit yet"
          body="Connect Canvas in Settings to pull this unit's materials."
        />
      ) : tree ? (
        tree.modules.map((m) => {
          const files = moduleFiles(m);
          if (files.length === 0) return null;
          return (
            <section key={m.id} className="flex flex-col gap-1 text-sm">
              <h4 className="type-label text-ink-3">{m.name}</h4>
              {files.map((f) => {
                const there = inFiles(f.title, w.files);
                return (
                  <div key={f.fileId} className="flex items-center gap-2">
                    <span className="flex-1">{f.title}</span>
                    {f.via === 'page' ? <span className="text-ink-3">In a page</span> : null}
                    {fresh.has(f.fileId) ? <Tag>New</Tag> : null}
                    <Button
                      size="xs"
                      variant="outline"
                      disabled={there || adding !== null}
                      onClick={() => void add(f)}
                    >
                      {there ? 'In files' : adding === f.fileId ? 'Adding' : 'Add'}
                    </Button>
                  </div>
                );
              })}
            </section>
          );
        })
      ) : (
        <p className="text-sm text-ink-2">Reading the modules</p>
      )}
    </Card>
  );
}
