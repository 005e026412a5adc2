// The assistant's side panel beside a chat: the chat's artifacts, its attached document, a file of
// the notes folder and the project, one at a time, at a width the student drags or keys.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { Button } from '../../ui';
import { DocumentViewer, type DocumentSource } from '../../notes';
import { copyText } from '../../lib/clipboard';
import { paths } from '../../shell/paths';
import { savePanelWidth } from '../../shell/assistantPrefs';
import { incognitoText } from '../memory/errors';
import { kindLabels, latestVersion, type Artifact } from '../artifacts/model';
import { useSaveArtifact, type SaveTarget } from '../artifacts/save';
import { ArtifactView } from '../artifacts/view/ArtifactView';
import { dragWidth, keyWidth, tabAfterKey } from './panelWidth';

export type PanelView =
  | { kind: 'artifact'; id: string }
  | { kind: 'doc' }
  | { kind: 'file'; name: string; path: string }
  | { kind: 'project' };

/** The document attached to the chat: loading, ready to show, or no longer held. */
export type PanelDocument = { name: string; source: DocumentSource | null; loading: boolean };

export interface SidePanelProps {
  view: PanelView;
  onView: (view: PanelView) => void;
  onClose: () => void;
  width: number;
  onWidth: (width: number) => void;
  maxWidth: number;
  /** The project's own panel, as the assistant supplies it. */
  project?: ReactNode;
  artifacts?: readonly Artifact[];
  doc?: PanelDocument | null;
  file?: { name: string; path: string } | null;
  saveTarget: SaveTarget;
  onCloseDocument?: () => void;
  /** The artifact version asked for; the latest otherwise. */
  artifactVersion?: number | null;
}

function viewKey(v: PanelView): string {
  return v.kind === 'artifact' ? `artifact:${v.id}` : v.kind === 'file' ? `file:${v.path}` : v.kind;
}

function ArtifactPanel({
  artifact,
  target,
  asked,
}: {
  artifact: Artifact;
  target: SaveTarget;
  asked: number | null;
}) {
  const navigate = useNavigate();
  const latest = latestVersion(artifact).n;
  const [shown, setShown] = useState(asked ?? latest);
  // A version the controller asks for is shown, and so is each newer one as it arrives.
  const [followed, setFollowed] = useState({ asked, latest });
  if (followed.asked !== asked || followed.latest !== latest) {
    setFollowed({ asked, latest });
    setShown(followed.latest !== latest ? latest : (asked ?? latest));
  }
  const version = artifact.versions.find((v) => v.n === shown) ?? latestVersion(artifact);
  const { save, saving, savedPath, message, incognito } = useSaveArtifact(artifact, version, target);
  const [toast, setToast] = useState<string | null>(null);
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="type-section text-ink">{artifact.title}</h2>
        <span className="text-sm text-ink-3">{kindLabels[artifact.kind]}</span>
        {artifact.versions.length > 1 ? (
          <select
            aria-label="Version"
            value={version.n}
            onChange={(e) => setShown(Number(e.target.value))}
            className="rounded border border-line bg-surface px-1 text-sm"
          >
            {artifact.versions.map((v) => (
              <option key={v.n} value={v.n}>
                Version {v.n}
              </option>
            ))}
          </select>
        ) : null}
      </div>
      <div className="flex flex-wrap gap-2">
        <Button
          variant="outline"
          size="sm"
          onClick={() =>
            void copyText(version.content).then((ok) =>
              setToast(ok ? 'Copied' : 'It could not be copied to the clipboard'),
            )
          }
        >
          Copy
        </Button>
        <Button
          variant="outline"
          size="sm"
          disabled={incognito || saving}
          title={
            incognito
              ? incognitoText
              : `Saves a new note in ${target.folder}. Vessa wrote it, so the note says so.`
          }
          onClick={() => void save()}
        >
          {saving ? 'Saving' : target.label}
        </Button>
        <Button
          variant="ghost"
          size="sm"
          disabled={!savedPath}
          title={savedPath ? undefined : 'Save it first'}
          onClick={() => savedPath && navigate(paths.brain(savedPath))}
        >
          Open in Brain
        </Button>
      </div>
      {toast || message ? (
        <p role="status" className="text-sm text-ink-2">
          {toast ?? message}
        </p>
      ) : null}
      <ArtifactView artifact={artifact} version={version.n} unit={target.unit} />
    </div>
  );
}

export function SidePanel({
  view,
  onView,
  onClose,
  width,
  onWidth,
  maxWidth,
  project,
  artifacts = [],
  doc = null,
  file = null,
  saveTarget,
  onCloseDocument,
  artifactVersion = null,
}: SidePanelProps) {
  const tabs: { view: PanelView; label: string }[] = [
    ...artifacts.map((a) => ({ view: { kind: 'artifact', id: a.id } as PanelView, label: a.title })),
    ...(doc ? [{ view: { kind: 'doc' } as PanelView, label: doc.name }] : []),
    ...(file ? [{ view: { kind: 'file', ...file } as PanelView, label: file.name }] : []),
    ...(project ? [{ view: { kind: 'project' } as PanelView, label: 'Project' }] : []),
  ];
  const current = tabs.findIndex((t) => viewKey(t.view) === viewKey(view));
  const tabRefs = useRef<(HTMLButtonElement | null)[]>([]);
  const drag = useRef<{ x: number; width: number } | null>(null);
  const latest = useRef(width);
  latest.current = width;

  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      if (document.querySelector('[role="dialog"],[role="alertdialog"],[role="listbox"]')) return;
      onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const onTabKey = (e: KeyboardEvent) => {
    const next = tabAfterKey(Math.max(0, current), tabs.length, e.key);
    if (next === null) return;
    e.preventDefault();
    onView(tabs[next].view);
    tabRefs.current[next]?.focus();
  };
  const onHandleKey = (e: KeyboardEvent) => {
    const next = keyWidth(width, e.key, maxWidth);
    if (next === null) return;
    e.preventDefault();
    onWidth(next);
    savePanelWidth(next);
  };

  let body: ReactNode;
  if (view.kind === 'artifact') {
    const artifact = artifacts.find((a) => a.id === view.id);
    body = artifact ? (
      <ArtifactPanel key={artifact.id} artifact={artifact} target={saveTarget} asked={artifactVersion} />
    ) : (
      <p className="text-sm text-ink-2">That artifact is not in this chat.</p>
    );
  } else if (view.kind === 'doc') {
    body = !doc ? null : doc.loading ? (
      <p className="text-sm text-ink-2">Opening {doc.name}…</p>
    ) : doc.source ? (
      <div className="flex flex-col gap-2">
        {onCloseDocument ? (
          <Button variant="ghost" size="sm" className="self-end" onClick={onCloseDocument}>
            Close the document
          </Button>
        ) : null}
        <DocumentViewer source={doc.source} chrome="bare" />
      </div>
    ) : (
      <p className="text-sm text-ink-2">
        This file was only held for the chat it came in, and it is gone now.
      </p>
    );
  } else if (view.kind === 'file') {
    body = (
      <div className="flex flex-col gap-2">
        <p className="font-mono text-xs text-ink-3">{view.path}</p>
        <DocumentViewer source={{ path: view.path, name: view.name }} chrome="bare" />
      </div>
    );
  } else body = project ?? null;

  return (
    <aside
      aria-label="Side panel"
      className="relative flex h-full shrink-0 flex-col gap-3 border-l border-line bg-surface p-4"
      style={{ width }}
    >
      <div
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize the panel"
        aria-valuenow={width}
        aria-valuemin={340}
        aria-valuemax={maxWidth}
        tabIndex={0}
        className="absolute inset-y-0 -left-1 w-2 cursor-col-resize focus-visible:bg-hover"
        onKeyDown={onHandleKey}
        onPointerDown={(e) => {
          drag.current = { x: e.clientX, width };
          e.currentTarget.setPointerCapture?.(e.pointerId);
        }}
        onPointerMove={(e) => {
          if (drag.current) onWidth(dragWidth(drag.current.width, drag.current.x, e.clientX, maxWidth));
        }}
        onPointerUp={(e) => {
          if (!drag.current) return;
          drag.current = null;
          e.currentTarget.releasePointerCapture?.(e.pointerId);
          savePanelWidth(latest.current);
        }}
      />
      {tabs.length >= 2 ? (
        <div role="tablist" aria-label="Side panel" className="flex flex-wrap gap-1" onKeyDown={onTabKey}>
          {tabs.map((t, i) => (
            <button
              key={viewKey(t.view)}
              ref={(el) => {
                tabRefs.current[i] = el;
              }}
              type="button"
              role="tab"
              aria-selected={i === current}
              tabIndex={i === current ? 0 : -1}
              className="max-w-48 truncate rounded-full px-3 py-1 text-sm aria-selected:bg-hover aria-selected:text-ink"
              onClick={() => onView(t.view)}
            >
              {t.label}
            </button>
          ))}
        </div>
      ) : null}
      <div className="min-h-0 flex-1 overflow-auto">{body}</div>
    </aside>
  );
}
