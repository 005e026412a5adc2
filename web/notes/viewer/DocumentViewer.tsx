// The document viewer: a file of the notes folder, or one held in memory, page by page.
import { words } from '../../platform/words';
import { useCallback, useEffect, useRef, useState } from 'react';
import { Button, cn } from '../../ui';
import { messageOf } from '../../lib/errorText';
import { baseName, extensionOf } from '../classify';
import { thumbnailReach, thumbnailWidth } from '../extract/limits';
import { openableExtensions, vaultReveal } from './commands';
import { HtmlPage } from './HtmlPage';
import { captionOf, clampPage, isPresentable, pagesOf, pageKeyAction, viewerLabel } from './keys';
import { MarkdownView } from './markdown/MarkdownView';
import { isSlideFile, isVaultSource, openDocument, type DocumentSource, type ViewerDocument } from './open';
import { PdfPage } from './PdfPage';
import { SheetView } from './SheetView';

export interface DocumentViewerProps {
  source: DocumentSource;
  /** Hands the current page to the caller with the word for it, "slide" or "page". */
  onStamp?: (page: number, word: 'slide' | 'page') => void;
  /** "bare" leaves out captions and the page controls' frame, for a viewer inside another pane. */
  chrome?: 'full' | 'bare';
  thumbnails?: boolean;
  /** A page the caller holds; the viewer reports its own changes through `onPage`. */
  page?: number;
  onPage?: (page: number) => void;
  onPages?: (count: number | null) => void;
}

type Load =
  { phase: 'loading' } | { phase: 'ready'; doc: ViewerDocument } | { phase: 'failed'; message: string };

const sourceId = (s: DocumentSource) => (isVaultSource(s) ? `path:${s.path}` : `key:${s.key}`);
const nameOf = (s: DocumentSource) => (isVaultSource(s) ? s.name || baseName(s.path) : s.name);

function useWidth(): [React.RefObject<HTMLDivElement | null>, number] {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(720);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    if (el.clientWidth > 0) setWidth(el.clientWidth);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
      const w = entries[0]?.contentRect.width;
      if (w && w > 0) setWidth(w);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return [ref, width];
}

function NoneView({ source, why }: { source: DocumentSource; why: string }) {
  const [failure, setFailure] = useState<string | null>(null);
  const name = nameOf(source);
  const act = (action: 'open' | 'reveal') => {
    if (!isVaultSource(source)) return;
    setFailure(null);
    vaultReveal(source.path, action).catch((e: unknown) => setFailure(messageOf(e) || 'That did not open.'));
  };
  const vault = isVaultSource(source);
  return (
    <div className="flex flex-col items-start gap-2 p-4" role="status">
      <p className="font-semibold text-ink">{name}</p>
      <p className="text-ink-2">{why}</p>
      {vault ? (
        <div className="flex gap-2">
          {openableExtensions.includes(extensionOf(name)) ? (
            <Button variant="outline" size="sm" onClick={() => act('open')}>
              Open in default app
            </Button>
          ) : null}
          <Button variant="outline" size="sm" onClick={() => act('reveal')}>
            {words.showInFileManager}
          </Button>
        </div>
      ) : null}
      {failure ? <p className="text-sm text-destructive">{failure}</p> : null}
    </div>
  );
}

function Thumbnails({
  doc,
  page,
  onPick,
  word,
}: {
  doc: ViewerDocument;
  page: number;
  onPick: (n: number) => void;
  word: string;
}) {
  const count = pagesOf(doc) ?? 0;
  const near = (n: number) => Math.abs(n - page) <= thumbnailReach;
  return (
    <ol aria-label="Pages" className="flex max-h-[70vh] w-[148px] shrink-0 flex-col gap-2 overflow-y-auto">
      {Array.from({ length: count }, (_, i) => i + 1).map((n) => (
        <li key={n}>
          <button
            type="button"
            aria-current={n === page ? 'page' : undefined}
            aria-label={`${word} ${n}`}
            onClick={() => onPick(n)}
            className={cn(
              'block rounded-md border p-1 text-left text-xs',
              n === page ? 'border-ink' : 'border-line',
            )}
          >
            {doc.type === 'pages' && near(n) ? (
              <PdfPage doc={doc.doc} page={n} width={thumbnailWidth} label={`${word} ${n}`} />
            ) : doc.type === 'html' && doc.labels[n - 1] ? (
              doc.labels[n - 1]
            ) : (
              `${word} ${n}`
            )}
          </button>
        </li>
      ))}
    </ol>
  );
}

function PageBody({
  doc,
  page,
  width,
  name,
  presenting,
  height,
}: {
  doc: ViewerDocument;
  page: number;
  width: number;
  name: string;
  presenting: boolean;
  height?: number;
}) {
  switch (doc.type) {
    case 'pages':
      return <PdfPage doc={doc.doc} page={page} width={width} height={height} presenting={presenting} />;
    case 'html':
      return (
        <HtmlPage
          html={doc.pageHtml(page)}
          family={doc.family}
          width={doc.width}
          height={doc.height}
          available={width}
          availableHeight={height}
          presenting={presenting}
          title={`${name}, page ${page}`}
        />
      );
    case 'image':
      return <img src={doc.url} alt={name} className="block w-full" />;
    case 'text':
      return <MarkdownView content={doc.markdown} />;
    case 'sheet':
      return <SheetView sheets={doc.sheets} />;
    default:
      return null;
  }
}

export function DocumentViewer({
  source,
  onStamp,
  chrome = 'full',
  thumbnails = true,
  page: heldPage,
  onPage,
  onPages,
}: DocumentViewerProps) {
  const [load, setLoad] = useState<Load>({ phase: 'loading' });
  const [ownPage, setOwnPage] = useState(1);
  const [presenting, setPresenting] = useState(false);
  const [frameRef, width] = useWidth();
  const id = sourceId(source);
  const name = nameOf(source);
  const sourceRef = useRef(source);
  sourceRef.current = source;

  useEffect(() => {
    let live = true;
    setLoad({ phase: 'loading' });
    setOwnPage(1);
    // A late answer for a document no longer shown is dropped.
    openDocument(sourceRef.current).then(
      (doc) => live && setLoad({ phase: 'ready', doc }),
      (e: unknown) => live && setLoad({ phase: 'failed', message: messageOf(e) || 'That did not open.' }),
    );
    return () => {
      live = false;
    };
  }, [id]);

  const doc = load.phase === 'ready' ? load.doc : null;
  const count = doc ? pagesOf(doc) : null;
  const presentable = doc ? isPresentable(doc) : false;
  const page = count ? clampPage(heldPage ?? ownPage, count) : 1;

  useEffect(() => {
    if (doc) onPages?.(count);
  }, [doc, count, onPages]);

  const go = useCallback(
    (n: number) => {
      if (!count) return;
      const next = clampPage(n, count);
      setOwnPage(next);
      onPage?.(next);
    },
    [count, onPage],
  );

  useEffect(() => {
    if (!count) return;
    const onKey = (e: KeyboardEvent) => {
      const action = pageKeyAction(e, presentable);
      if (!action) return;
      if (action === 'leave' && !presenting) return;
      e.preventDefault();
      if (action === 'back') go(page - 1);
      else if (action === 'forward') go(page + 1);
      else if (action === 'first') go(1);
      else if (action === 'last') go(count);
      else if (action === 'present') setPresenting((p) => !p);
      else setPresenting(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [count, page, presentable, presenting, go]);

  if (load.phase === 'loading') return <p className="p-4 text-ink-2">{`Opening ${name}…`}</p>;
  if (load.phase === 'failed') return <p className="p-4 text-ink-2">{load.message}</p>;
  const ready = load.doc;
  if (ready.type === 'none') return <NoneView source={source} why={ready.why} />;

  const word =
    isSlideFile(name) || (ready.type === 'html' && ready.family === 'slides')
      ? 'Slide'
      : ready.type === 'html' && ready.family === 'sheet'
        ? 'Sheet'
        : 'Page';
  const caption = chrome === 'full' ? captionOf(ready) : null;
  const paged = count !== null;
  const showThumbs = paged && thumbnails && count > 1 && width > 480;
  const pageWidth = Math.max(120, width - (showThumbs ? 164 : 0));

  return (
    <div
      className="flex flex-col gap-3"
      role="region"
      aria-label={paged ? viewerLabel(name, page, count, presentable) : name}
    >
      {paged ? (
        <div className="flex flex-wrap items-center gap-2">
          <Button variant="outline" size="sm" onClick={() => go(page - 1)} disabled={page <= 1}>
            Back
          </Button>
          <span className="num text-sm text-ink-2" aria-live="polite">
            {page} / {count}
          </span>
          <Button variant="outline" size="sm" onClick={() => go(page + 1)} disabled={page >= count}>
            Next
          </Button>
          <span className="ms-auto flex gap-2">
            {onStamp ? (
              <Button
                variant="outline"
                size="sm"
                onClick={() => onStamp(page, word === 'Slide' ? 'slide' : 'page')}
              >
                {`Stamp ${word === 'Slide' ? 'slide' : 'page'} ${page}`}
              </Button>
            ) : null}
            {presentable ? (
              <Button variant="outline" size="sm" onClick={() => setPresenting(true)}>
                Present
              </Button>
            ) : null}
          </span>
        </div>
      ) : null}
      <div className="flex gap-4" ref={frameRef}>
        {showThumbs ? <Thumbnails doc={ready} page={page} onPick={go} word={word} /> : null}
        <div className="min-w-0 flex-1">
          <PageBody doc={ready} page={page} width={pageWidth} name={name} presenting={false} />
        </div>
      </div>
      {caption ? <p className="text-sm text-ink-3">{caption}</p> : null}
      {presenting ? (
        <div
          role="dialog"
          aria-label={`Presenting ${name}`}
          className="fixed inset-0 z-50 flex flex-col items-center justify-center bg-black"
        >
          <PageBody
            doc={ready}
            page={page}
            width={window.innerWidth}
            height={window.innerHeight - 40}
            name={name}
            presenting
          />
          <p className="mt-2 text-sm text-white/70">Escape leaves.</p>
        </div>
      ) : null}
    </div>
  );
}

/** A file of the notes folder, by its relative path. */
export function VaultDocumentViewer({
  name,
  path,
  ...view
}: { name?: string; path: string } & Omit<DocumentViewerProps, 'source'>) {
  return <DocumentViewer key={path} source={{ path, name }} {...view} />;
}
