// A unit's notes from the notes folder: by week, the other folders as a tree, and revision, with a
// filter and a reading pane for the note chosen in the address.
import { useMemo, useRef, useState, type ReactNode } from 'react';
import { Link, useSearchParams } from 'react-router';
import { Button, EmptyState, Input, Section, Skeleton, SkeletonCard, buttonVariants, cn } from '../ui';
import { MarkdownView, readNote, vaultFileExists } from '../notes';
import { noteMissingText } from '../notes/errors';
import { paths, teachingWeek } from '../shell/paths';
import type { Unit } from '../study/data/studyMerge';
import { UnitHeader } from './UnitRoute';
import { readUnitNotes, useLoad } from './unitLoads';
import { noteMatches, openByDefault, unitFilePath, type UnitNote } from './unitRules';
import { messageOf } from '../lib/errorText';
import { useSlot, useSlots } from '../shell/registry';
import { words } from '../platform/words';

const countText = (shown: number, total: number, filtering: boolean) =>
  filtering ? `${shown} of ${total}` : String(total);

function Fold({
  id,
  label,
  count,
  open,
  onToggle,
  children,
  anchor,
}: {
  id: string;
  label: string;
  count: string;
  open: boolean;
  onToggle: (id: string) => void;
  children: ReactNode;
  anchor?: (el: HTMLElement | null) => void;
}) {
  return (
    <li ref={anchor} data-group={id}>
      <button
        type="button"
        aria-expanded={open}
        onClick={() => onToggle(id)}
        className="flex w-full items-center gap-2 py-1.5 text-left"
      >
        <span className="text-ink">{label}</span>
        <span className="num ms-auto text-sm text-ink-3">{count}</span>
      </button>
      {open ? <ul className="ms-3 border-s border-line ps-3">{children}</ul> : null}
    </li>
  );
}

function NoteLink({ code, note, selected }: { code: string; note: UnitNote; selected: boolean }) {
  return (
    <li>
      <Link
        to={paths.unitNotes(code, note.path, note.week)}
        aria-current={selected ? 'page' : undefined}
        className={cn('block truncate py-1 text-sm', selected && 'font-semibold')}
      >
        {note.title}
      </Link>
    </li>
  );
}

interface FolderNode {
  name: string;
  key: string;
  notes: UnitNote[];
  folders: Map<string, FolderNode>;
}

function folderTree(notes: readonly UnitNote[]): FolderNode {
  const root: FolderNode = { name: '', key: '', notes: [], folders: new Map() };
  for (const n of notes) {
    let node = root;
    for (const part of n.folder ? n.folder.split('/') : []) {
      const key = node.key ? `${node.key}/${part}` : part;
      let next = node.folders.get(part);
      if (!next) {
        next = { name: part, key, notes: [], folders: new Map() };
        node.folders.set(part, next);
      }
      node = next;
    }
    node.notes.push(n);
  }
  return root;
}

const nodeCount = (node: FolderNode): number =>
  node.notes.length + [...node.folders.values()].reduce((n, f) => n + nodeCount(f), 0);

function ReadingPane({ code, path, onBack }: { code: string; path: string | null; onBack: () => void }) {
  const documents = useSlots();
  const [failure, setFailure] = useState<{ path: string; message: string } | null>(null);
  const attempt = (run: () => Promise<void>) =>
    run().catch((e: unknown) =>
      setFailure({ path: path ?? '', message: messageOf(e) || 'That did not open.' }),
    );
  // Only a path inside the unit's own folder is read; "..", "." and empty segments are refused.
  const outside = path !== null && unitFilePath(path, code) === null;
  const markdown = path?.toLowerCase().endsWith('.md') ?? false;
  const { load, retry } = useLoad(
    async () => {
      if (path === null || outside) return null;
      if (markdown) {
        try {
          return { text: (await readNote(path)).content };
        } catch (e) {
          if (messageOf(e) === noteMissingText) return 'missing' as const;
          throw e;
        }
      }
      return (await vaultFileExists(path)) ? { text: null } : ('missing' as const);
    },
    path ?? '',
    path !== null,
  );
  if (path === null)
    return <EmptyState title="Pick a note" body="Choose one on the left and it opens here." />;
  const retryButton = (
    <Button variant="outline" onClick={retry}>
      Retry
    </Button>
  );
  if (outside)
    return (
      <EmptyState
        title="That note could not be read"
        body={`It is not in ${code}'s folder any more.`}
        action={retryButton}
      />
    );
  if (load.phase === 'loading') return <SkeletonCard />;
  if (load.phase === 'error')
    return <EmptyState title="That note could not be read" body={load.message} action={retryButton} />;
  if (load.value === 'missing')
    return (
      <EmptyState
        title="That note is not here"
        body={`Nothing at that path in ${code}'s folder. It may have been moved or renamed.`}
      />
    );
  const { NoteView, DocumentViewer, canOpenOriginal, openOriginal, revealInFolder, openNote } = documents;
  const text = load.value?.text ?? null;
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="ghost" size="sm" onClick={onBack}>
          All notes
        </Button>
        <span className="ms-auto flex gap-2">
          {markdown && openNote ? (
            <Button variant="outline" size="sm" onClick={() => openNote(path)}>
              Open
            </Button>
          ) : null}
          {!markdown && openOriginal && canOpenOriginal?.(path) ? (
            <Button variant="outline" size="sm" onClick={() => void attempt(() => openOriginal(path))}>
              Open original
            </Button>
          ) : null}
          {revealInFolder ? (
            <Button variant="outline" size="sm" onClick={() => void attempt(() => revealInFolder(path))}>
              {words.showInFileManager}
            </Button>
          ) : null}
        </span>
      </div>
      {failure?.path === path ? <p className="text-sm text-destructive">{failure.message}</p> : null}
      {markdown && text !== null ? (
        NoteView ? (
          <NoteView path={path} text={text} />
        ) : (
          <MarkdownView content={text} />
        )
      ) : DocumentViewer ? (
        <DocumentViewer path={path} />
      ) : null}
    </div>
  );
}

export function UnitNotesView({ unit }: { unit: Unit }) {
  const code = unit.code;
  const importNotes = useSlot('importNotes');
  const [params, setParams] = useSearchParams();
  const selected = params.get('note');
  const askedWeek = teachingWeek(params.get('week'));
  const { load, retry } = useLoad((force) => readUnitNotes(code, force), code);
  const [query, setQuery] = useState('');
  const [toggled, setToggled] = useState<Map<string, boolean>>(new Map());
  const scrolled = useRef(false);

  const notes = useMemo(() => (load.phase === 'ready' && load.value.folder ? load.value.notes : []), [load]);
  const defaults = useMemo(
    () => openByDefault(notes, { week: askedWeek, selected }),
    [notes, askedWeek, selected],
  );
  const filtering = query.trim() !== '';
  const shown = notes.filter((n) => noteMatches(n, query));
  const isOpenGroup = (id: string) => {
    if (filtering) return true;
    const held = toggled.get(id);
    if (held !== undefined) return held;
    if (defaults.all) return true;
    if (id.startsWith('week:')) return defaults.weeks.has(Number(id.slice(5)));
    if (id.startsWith('folder:')) return defaults.folders.has(id.slice(7));
    return true;
  };
  const toggle = (id: string) => setToggled((m) => new Map(m).set(id, !isOpenGroup(id)));

  const weekAnchor = (week: number) => (el: HTMLElement | null) => {
    if (el && week === askedWeek && !scrolled.current) {
      scrolled.current = true;
      el.scrollIntoView?.({ block: 'nearest' });
    }
  };

  let list: ReactNode;
  if (load.phase === 'loading') list = <Skeleton className="h-40" />;
  else if (load.phase === 'error')
    list = (
      <EmptyState
        title="The notes did not load"
        body={load.message}
        action={
          <Button variant="outline" onClick={retry}>
            Retry
          </Button>
        }
      />
    );
  else if (!load.value.folder)
    list = (
      <EmptyState
        title="No notes folder yet"
        body={`Choose where Lumora keeps your notes, and everything you write or import for ${code} is listed here.`}
        action={
          <Link to={paths.settings('connections')} className={buttonVariants({ variant: 'outline' })}>
            Open Connections
          </Link>
        }
      />
    );
  else if (notes.length === 0)
    list = (
      <EmptyState
        title={`No notes for ${code} yet`}
        body={`Notes you take in Study, and notes you import from ${words.yourComputer}, are listed here by week.`}
        action={
          importNotes ? (
            <Button variant="outline" onClick={() => void importNotes(code).then(retry)}>
              Import notes
            </Button>
          ) : null
        }
      />
    );
  else {
    const byWeek = new Map<number, UnitNote[]>();
    for (const n of notes) if (n.group === 'week') byWeek.set(n.week!, [...(byWeek.get(n.week!) ?? []), n]);
    const weeks = [...byWeek.keys()].sort((a, b) => a - b);
    const others = notes.filter((n) => n.group === 'other');
    const revision = notes.filter((n) => n.group === 'revision');
    const tree = folderTree(others.filter((n) => noteMatches(n, query)));
    const allTree = folderTree(others);
    const renderNode = (node: FolderNode, whole: FolderNode | undefined): ReactNode => (
      <>
        {[...node.folders.values()]
          .sort((a, b) => a.name.localeCompare(b.name))
          .map((f) => (
            <Fold
              key={f.key}
              id={`folder:${f.key}`}
              label={f.name}
              count={countText(
                nodeCount(f),
                whole?.folders.get(f.name) ? nodeCount(whole.folders.get(f.name)!) : 0,
                filtering,
              )}
              open={isOpenGroup(`folder:${f.key}`)}
              onToggle={toggle}
            >
              {renderNode(f, whole?.folders.get(f.name))}
            </Fold>
          ))}
        {node.notes.map((n) => (
          <NoteLink key={n.path} code={code} note={n} selected={n.path === selected} />
        ))}
      </>
    );
    const groupHead = (label: string, shownCount: number, total: number) => (
      <h3 className="flex items-center pt-3 type-control text-ink-2">
        {label}
        <span className="num ms-auto text-sm text-ink-3">{countText(shownCount, total, filtering)}</span>
      </h3>
    );
    list =
      shown.length === 0 ? (
        <EmptyState
          title="No notes match"
          body={`Nothing in ${code} matches that. Try a title, a week, or a folder name.`}
        />
      ) : (
        <div className="flex flex-col">
          {shown.some((n) => n.group === 'week') ? (
            <section aria-label="By week">
              {groupHead(
                'By week',
                shown.filter((n) => n.group === 'week').length,
                notes.filter((n) => n.group === 'week').length,
              )}
              <ul>
                {weeks.map((w) => {
                  const all = byWeek.get(w)!;
                  const here = all.filter((n) => noteMatches(n, query));
                  if (filtering && here.length === 0) return null;
                  return (
                    <Fold
                      key={w}
                      id={`week:${w}`}
                      label={`Week ${w}`}
                      count={countText(here.length, all.length, filtering)}
                      open={isOpenGroup(`week:${w}`)}
                      onToggle={toggle}
                      anchor={weekAnchor(w)}
                    >
                      {here.map((n) => (
                        <NoteLink key={n.path} code={code} note={n} selected={n.path === selected} />
                      ))}
                    </Fold>
                  );
                })}
              </ul>
            </section>
          ) : null}
          {nodeCount(tree) ? (
            <section aria-label="Other notes">
              {groupHead('Other notes', nodeCount(tree), others.length)}
              <ul>{renderNode(tree, allTree)}</ul>
            </section>
          ) : null}
          {revision.some((n) => noteMatches(n, query)) ? (
            <section aria-label="Revision">
              {groupHead('Revision', revision.filter((n) => noteMatches(n, query)).length, revision.length)}
              <ul>
                {revision
                  .filter((n) => noteMatches(n, query))
                  .map((n) => (
                    <NoteLink key={n.path} code={code} note={n} selected={n.path === selected} />
                  ))}
              </ul>
            </section>
          ) : null}
        </div>
      );
  }

  const ready = load.phase === 'ready' && load.value.folder && notes.length > 0;
  return (
    <div className="flex flex-col gap-4">
      <UnitHeader unit={unit} current="notes" />
      <div className="grid gap-4 lg:grid-cols-12">
        <Section span={4} title="All notes" meta={ready ? String(notes.length) : null}>
          {ready ? (
            <Input
              aria-label="Filter notes"
              placeholder="Filter notes"
              value={query}
              onChange={(e) => setQuery(e.target.value)}
              className="mb-2"
            />
          ) : null}
          {list}
        </Section>
        <Section span={8} aria-label="Note">
          <ReadingPane
            code={code}
            path={selected}
            onBack={() => {
              const next = new URLSearchParams(params);
              next.delete('note');
              setParams(next);
            }}
          />
        </Section>
      </div>
    </div>
  );
}
