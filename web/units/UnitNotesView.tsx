// A unit's notes from the notes folder: by week, the other folders as a tree, and revision, with a
// filter and a reading pane for the note chosen in the address.
import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Link, useSearchParams } from 'react-router';
import { Button, EmptyState, Input, Section, Skeleton, SkeletonCard, buttonVariants, cn } from '../ui';
import { MarkdownView, readNote, useNotesGeneration, vaultFileExists } from '../notes';
import { noteMissingText } from '../notes/errors';
import { paths, teachingWeek } from '../shell/paths';
import type { Unit } from '../study/data/studyMerge';
import { UnitHeader } from './UnitRoute';
import { useWindowedList } from '../ui/windowed';
import { readUnitNotes, useLoad } from './unitLoads';
import { noteMatches, openByDefault, unitFilePath, type UnitNote } from './unitRules';
import { messageOf } from '../lib/errorText';
import { useSlot, useSlots } from '../shell/registry';
import { words } from '../platform/words';

const countText = (shown: number, total: number, filtering: boolean) =>
  filtering ? `${shown} of ${total}` : String(total);

// The list is flat: each fold and note is one row, indented by its depth, so a long list draws only
// the rows near the view (web/ui/windowed.ts).
type Row =
  | { kind: 'fold'; id: string; label: string; count: string; open: boolean; depth: number }
  | { kind: 'note'; note: UnitNote; depth: number };

const rowHeight = 30;

/** The guide lines of the folders a row sits in, as the nested lists drew them. */
function Indent({ depth, children }: { depth: number; children: ReactNode }) {
  let out = children;
  for (let i = 0; i < depth; i++) out = <div className="ms-3 border-s border-line ps-3">{out}</div>;
  return <>{out}</>;
}

// One drawn row. While the list scrolls only the rows entering the view are new, so the rest are
// skipped rather than drawn again.
const ListRow = memo(function ListRow({
  row,
  index,
  code,
  current,
  onToggle,
  rowRef,
}: {
  row: Row;
  index: number;
  code: string;
  current: boolean;
  onToggle: (id: string) => void;
  rowRef?: (el: HTMLLIElement | null) => void;
}) {
  if (row.kind === 'note')
    return (
      <li ref={rowRef} data-index={index}>
        <Indent depth={row.depth}>
          <Link
            to={paths.unitNotes(code, row.note.path, row.note.week)}
            aria-current={current ? 'page' : undefined}
            className={cn('block truncate py-1 text-sm', current && 'font-semibold')}
          >
            {row.note.title}
          </Link>
        </Indent>
      </li>
    );
  return (
    <li ref={rowRef} data-index={index} data-group={row.id}>
      <Indent depth={row.depth}>
        <button
          type="button"
          aria-expanded={row.open}
          onClick={() => onToggle(row.id)}
          className="flex w-full items-center gap-2 py-1.5 text-left"
        >
          <span className="text-ink">{row.label}</span>
          <span className="num ms-auto text-sm text-ink-3">{row.count}</span>
        </button>
      </Indent>
    </li>
  );
});

function GroupRows({
  rows,
  code,
  selected,
  onToggle,
  anchor,
}: {
  rows: readonly Row[];
  code: string;
  selected: string | null;
  onToggle: (id: string) => void;
  /** The row to bring into view once, and what does it: given the row when it is drawn, or
   * nothing once the list has scrolled to a row it had not drawn. */
  anchor: { index: number; ref: (el: HTMLElement | null) => void } | null;
}) {
  const box = useRef<HTMLUListElement>(null);
  const list = useWindowedList(box, { count: rows.length, estimateSize: rowHeight });
  const { windowed, scrollToIndex } = list;
  const anchorIndex = anchor?.index ?? -1;
  const anchorRef = anchor?.ref;
  useEffect(() => {
    // A row not drawn yet cannot scroll itself into view; the list brings it there.
    if (windowed && anchorIndex >= 0 && anchorRef) {
      scrollToIndex(anchorIndex);
      anchorRef(null);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [windowed, anchorIndex]);

  // A windowed list measures each row it draws; a whole list hands the anchor row its element.
  const draw = (row: Row, index: number, measure?: (el: Element | null) => void) => (
    <ListRow
      key={row.kind === 'note' ? row.note.path : row.id}
      row={row}
      index={index}
      code={code}
      current={row.kind === 'note' && row.note.path === selected}
      onToggle={onToggle}
      rowRef={measure ?? (index === anchorIndex ? anchorRef : undefined)}
    />
  );
  if (!windowed) return <ul ref={box}>{rows.map((row, i) => draw(row, i))}</ul>;
  return (
    <ul ref={box}>
      <li aria-hidden style={{ height: list.before }} />
      {list.items.map((item) => draw(rows[item.index], item.index, list.measure))}
      <li aria-hidden style={{ height: list.after }} />
    </ul>
  );
}

interface FolderNode {
  name: string;
  key: string;
  notes: UnitNote[];
  folders: Map<string, FolderNode>;
  count: number;
}

function folderTree(notes: readonly UnitNote[]): FolderNode {
  const root: FolderNode = { name: '', key: '', notes: [], folders: new Map(), count: 0 };
  for (const n of notes) {
    let node = root;
    node.count++;
    for (const part of n.folder ? n.folder.split('/') : []) {
      const key = node.key ? `${node.key}/${part}` : part;
      let next = node.folders.get(part);
      if (!next) {
        next = { name: part, key, notes: [], folders: new Map(), count: 0 };
        node.folders.set(part, next);
      }
      node = next;
      node.count++;
    }
    node.notes.push(n);
  }
  return root;
}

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
  // A change to the notes folder, the app's own or one made outside it, lists the notes again in
  // place, folds and filter as they were.
  const generation = useNotesGeneration();
  const { load, retry } = useLoad((force) => readUnitNotes(code, force), code, true, generation);
  const [query, setQuery] = useState('');
  const [toggled, setToggled] = useState<Map<string, boolean>>(new Map());
  const scrolled = useRef(false);

  const notes = useMemo(() => (load.phase === 'ready' && load.value.folder ? load.value.notes : []), [load]);
  const defaults = useMemo(
    () => openByDefault(notes, { week: askedWeek, selected }),
    [notes, askedWeek, selected],
  );
  const filtering = query.trim() !== '';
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

  // The groups of every note, worked out once per load rather than at each key.
  const groups = useMemo(() => {
    const byWeek = new Map<number, UnitNote[]>();
    const others: UnitNote[] = [];
    const revision: UnitNote[] = [];
    for (const n of notes) {
      if (n.group === 'week') {
        const held = byWeek.get(n.week!);
        if (held) held.push(n);
        else byWeek.set(n.week!, [n]);
      } else if (n.group === 'other') others.push(n);
      else revision.push(n);
    }
    return {
      byWeek,
      weeks: [...byWeek.keys()].sort((x, y) => x - y),
      others,
      revision,
      allTree: folderTree(others),
    };
  }, [notes]);
  // One pass over the notes per key; each group then only looks its notes up.
  const shown = useMemo(() => notes.filter((n) => noteMatches(n, query)), [notes, query]);
  const shownSet = useMemo(() => new Set(shown), [shown]);

  // The week asked for in the address comes into view once, when its fold is first drawn.
  const weekAnchor = (el: HTMLElement | null) => {
    if (scrolled.current) return;
    scrolled.current = true;
    el?.scrollIntoView?.({ block: 'nearest' });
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
    const { byWeek, weeks, others, revision, allTree } = groups;
    const matches = (n: UnitNote) => !filtering || shownSet.has(n);
    const noteRow = (note: UnitNote, depth: number): Row => ({ kind: 'note', note, depth });

    const weekRows: Row[] = [];
    let anchorRow = -1;
    for (const w of weeks) {
      const all = byWeek.get(w)!;
      const here = all.filter(matches);
      if (filtering && here.length === 0) continue;
      const id = `week:${w}`;
      const open = isOpenGroup(id);
      if (w === askedWeek) anchorRow = weekRows.length;
      weekRows.push({
        kind: 'fold',
        id,
        label: `Week ${w}`,
        count: countText(here.length, all.length, filtering),
        open,
        depth: 0,
      });
      if (open) for (const n of here) weekRows.push(noteRow(n, 1));
    }

    const tree = filtering ? folderTree(others.filter(matches)) : allTree;
    const otherRows: Row[] = [];
    const addFolder = (node: FolderNode, whole: FolderNode | undefined, depth: number) => {
      for (const f of [...node.folders.values()].sort((x, y) => x.name.localeCompare(y.name))) {
        const id = `folder:${f.key}`;
        const open = isOpenGroup(id);
        const wholeF = whole?.folders.get(f.name);
        otherRows.push({
          kind: 'fold',
          id,
          label: f.name,
          count: countText(f.count, wholeF?.count ?? 0, filtering),
          open,
          depth,
        });
        if (open) addFolder(f, wholeF, depth + 1);
      }
      for (const n of node.notes) otherRows.push(noteRow(n, depth));
    };
    addFolder(tree, allTree, 0);

    const revisionShown = revision.filter(matches);
    const weekShown = shown.filter((n) => n.group === 'week').length;
    const groupHead = (label: string, shownCount: number, total: number) => (
      <h3 className="flex items-center pt-3 type-control text-ink-2">
        {label}
        <span className="num ms-auto text-sm text-ink-3">{countText(shownCount, total, filtering)}</span>
      </h3>
    );
    const rows = (r: readonly Row[], anchor: number) => (
      <GroupRows
        rows={r}
        code={code}
        selected={selected}
        onToggle={toggle}
        anchor={anchor >= 0 && !scrolled.current ? { index: anchor, ref: weekAnchor } : null}
      />
    );
    list =
      shown.length === 0 ? (
        <EmptyState
          title="No notes match"
          body={`Nothing in ${code} matches that. Try a title, a week, or a folder name.`}
        />
      ) : (
        <div className="flex flex-col">
          {weekShown ? (
            <section aria-label="By week">
              {groupHead('By week', weekShown, notes.length - others.length - revision.length)}
              {rows(weekRows, anchorRow)}
            </section>
          ) : null}
          {tree.count ? (
            <section aria-label="Other notes">
              {groupHead('Other notes', tree.count, others.length)}
              {rows(otherRows, -1)}
            </section>
          ) : null}
          {revisionShown.length ? (
            <section aria-label="Revision">
              {groupHead('Revision', revisionShown.length, revision.length)}
              {rows(
                revisionShown.map((n) => noteRow(n, 0)),
                -1,
              )}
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
