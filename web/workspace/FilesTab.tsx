// "Your files": the folder's files and which go to Vessa, adding files, what one question carries,
// and the draft editor opened from draft.md.
import { useRef, useState, type DragEvent } from 'react';
import { budgetCaveats, budgetExplanation, budgetNote, pagesText } from '../assistant/workspace/budget';
import {
  fileKindLabel,
  isContextFile,
  isDocumentExt,
  sizeText,
  sortWorkspaceFiles,
} from '../assistant/workspace/files';
import { useWorkspaceAi } from '../assistant/workspace/routines';
import { vaultReveal } from '../notes/viewer/commands';
import { words } from '../platform/words';
import { Button } from '../ui/button';
import { Card } from '../ui/card';
import { Mono, Tag } from '../ui/display';
import { EmptyState } from '../ui/page';
import { CanvasMaterials } from './CanvasMaterials';
import { DraftEditor } from './DraftEditor';
import { useBudget } from './useBudget';
import { useWorkspace, type FileRow } from './WorkspaceProvider';

const always = new Set(['draft.md', 'brief.md', 'rubric.md']);

function readingState(f: FileRow): string {
  if (f.extraction === 'pending' || f.extraction === 'idle') return 'Reading';
  if (f.extraction === 'failed') return 'Could not read';
  if (f.kind === 'image') return 'Image, sent as vision';
  if (f.kind === 'pdf' && f.chars === 0) return 'Scanned, no text';
  return f.chars > 0 ? `${f.chars.toLocaleString('en-AU')} characters` : 'No text found';
}

const modified = (t: number | null) => (t ? new Date(t).toLocaleDateString('en-AU') : '');

function FileTable({ onOpenDraft, onMark }: { onOpenDraft: () => void; onMark: () => void }) {
  const w = useWorkspace();
  const dir = w.doc!.dir;
  const sorted = sortWorkspaceFiles(w.files, dir);
  const target = w.overlay.markTarget;
  const isTarget = (f: FileRow) =>
    target?.kind === 'draft' ? f.rel === 'draft.md' : target?.kind === 'file' && target.rel === f.rel;
  const markable = (f: FileRow) => f.rel === 'draft.md' || isContextFile(f, dir);
  const fail = (e: unknown) => w.toast(e instanceof Error ? e.message : String(e));
  if (sorted.length === 0)
    return (
      <EmptyState
        title="Nothing in this folder yet"
        body="Drop the brief, readings, data or your own draft here, or add a file from this unit's Canvas modules below."
      />
    );
  return (
    <table className="w-full text-left text-sm">
      <thead className="text-ink-3">
        <tr>
          <th>Name</th>
          <th>Kind</th>
          <th>Size</th>
          <th>Modified</th>
          <th>Send</th>
          <th>Actions</th>
        </tr>
      </thead>
      <tbody>
        {sorted.map((f) => {
          const sub = f.rel.includes('/') ? f.rel.slice(0, f.rel.lastIndexOf('/')) : '';
          return (
            <tr key={f.path} className="border-t border-line align-top" data-file={f.rel}>
              <td className="py-1">
                <div className="font-semibold text-ink">{f.name}</div>
                {sub ? <div className="text-ink-3">{sub}</div> : null}
                {f.include ? <div className="text-ink-3">{readingState(f)}</div> : null}
              </td>
              <td>{fileKindLabel(f)}</td>
              <td>{sizeText(f.size)}</td>
              <td>{modified(f.mtime)}</td>
              <td>
                {always.has(f.rel) ? (
                  'Always'
                ) : (
                  <input
                    type="checkbox"
                    role="switch"
                    checked={f.include}
                    aria-label={f.include ? `Stop sending ${f.name} to Vessa` : `Send ${f.name} to Vessa`}
                    onChange={(e) => w.setFileInclude(f.path, e.target.checked)}
                  />
                )}
              </td>
              <td className="flex flex-wrap gap-1">
                {f.rel === 'draft.md' ? (
                  <Button size="xs" variant="outline" onClick={onOpenDraft}>
                    Open
                  </Button>
                ) : isDocumentExt(f.name) ? (
                  <Button
                    size="xs"
                    variant="outline"
                    onClick={() => void vaultReveal(f.path, 'open').catch(fail)}
                  >
                    Open
                  </Button>
                ) : null}
                <Button
                  size="xs"
                  variant="ghost"
                  onClick={() => void vaultReveal(f.path, 'reveal').catch(fail)}
                >
                  {words.showInFileManager}
                </Button>
                {markable(f) ? (
                  isTarget(f) ? (
                    <Tag>Marked by Mark my work</Tag>
                  ) : (
                    <Button
                      size="xs"
                      variant="ghost"
                      onClick={() => {
                        w.patchOverlay({
                          markTarget: f.rel === 'draft.md' ? { kind: 'draft' } : { kind: 'file', rel: f.rel },
                        });
                        onMark();
                      }}
                    >
                      Mark this
                    </Button>
                  )
                ) : null}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

function WhatVessaSees() {
  const w = useWorkspace();
  const budget = useBudget();
  const base = (n: number) => pagesText(Math.ceil(n / 4));
  const sizes = {
    brief: (w.doc?.brief ?? '').length,
    rubric: w.rubric ? JSON.stringify(w.rubric).length : 0,
    draft: w.draft.length,
  };
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="what-vessa-sees">
      <h3 className="type-section text-ink">What Vessa sees</h3>
      <span className="text-sm text-ink-3">Sent with each question</span>
      <span className="text-ink">{pagesText(budget.tokens)}</span>
      <progress max={1} value={budget.fraction} className="w-full" />
      <p className="text-sm text-ink-2">{budgetNote(budget)}</p>
      <details className="text-sm">
        <summary>How this is counted</summary>
        <p className="text-ink-2">{budgetExplanation(budget)}</p>
      </details>
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 text-sm">
        <dt className="text-ink-3">Brief</dt>
        <dd>{base(sizes.brief)}</dd>
        <dt className="text-ink-3">Rubric</dt>
        <dd>{w.rubric ? base(sizes.rubric) : 'none'}</dd>
        <dt className="text-ink-3">Your draft</dt>
        <dd>{base(sizes.draft)}</dd>
        <dt className="text-ink-3">Included files</dt>
        <dd>{pagesText(budget.fileTokens)}</dd>
      </dl>
      <p className="text-sm text-ink-3">
        The brief, the rubric and your draft always go with a question. Other files go only when you include
        them.
      </p>
      {budgetCaveats(budget).map((c) => (
        <p key={c} className="text-sm text-ink-2">
          {c}
        </p>
      ))}
    </Card>
  );
}

export function FilesTab({
  editor,
  setEditor,
  onMark,
}: {
  editor: boolean;
  setEditor: (open: boolean) => void;
  onMark: () => void;
}) {
  const w = useWorkspace();
  const ai = useWorkspaceAi();
  const chooser = useRef<HTMLInputElement>(null);
  const [dragging, setDragging] = useState(false);
  if (editor) return <DraftEditor onBack={() => setEditor(false)} />;
  const sent = w.files.filter((f) => f.include).length;
  const drop = (e: DragEvent) => {
    e.preventDefault();
    setDragging(false);
    void w.addDroppedFiles(Array.from(e.dataTransfer.files));
  };
  return (
    <div className="grid gap-4 lg:grid-cols-[2fr_1fr]">
      <Card
        className="flex flex-col gap-3 p-4"
        data-slot="workspace-files"
        onDragOver={(e) => {
          e.preventDefault();
          setDragging(true);
        }}
        onDragLeave={() => setDragging(false)}
        onDrop={drop}
      >
        <div className="flex items-center gap-3">
          <h3 className="type-section text-ink">Files</h3>
          <span className="text-sm text-ink-3">
            {`${w.files.length} in the folder`}
            {sent ? `, ${sent} sent to Vessa` : ''}
          </span>
          <Button size="sm" variant="outline" className="ms-auto" onClick={() => chooser.current?.click()}>
            Add files
          </Button>
          <input
            ref={chooser}
            type="file"
            multiple
            hidden
            onChange={(e) => {
              const list = Array.from(e.target.files ?? []);
              e.target.value = '';
              void w.addDroppedFiles(list);
            }}
          />
        </div>
        <p className="text-sm text-ink-2">
          Drop or paste anything here and it is copied into <Mono>files/</Mono>. {words.workspaceFilesAppear}{' '}
          Nothing here is ever deleted or overwritten.
        </p>
        {dragging ? (
          <div className="rounded-lg border border-dashed border-line-2 p-4 text-center">
            Drop to copy into files/
          </div>
        ) : null}
        <FileTable onOpenDraft={() => setEditor(true)} onMark={onMark} />
        {w.overlay.markTarget?.kind === 'file' ? (
          <p className="flex items-center gap-2 text-sm text-ink-2">
            {`Mark my work marks ${w.overlay.markTarget.rel.split('/').pop()}.`}
            <Button
              size="xs"
              variant="text"
              onClick={() => w.patchOverlay({ markTarget: { kind: 'draft' } })}
            >
              Use draft.md instead
            </Button>
          </p>
        ) : null}
      </Card>
      {ai.hidden ? null : <WhatVessaSees />}
      <CanvasMaterials />
    </div>
  );
}
