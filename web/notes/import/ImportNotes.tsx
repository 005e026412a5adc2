// The import panel: files chosen or dropped, each shown where it will go before anything is
// copied, then copied in one after another.
import { words } from '../../platform/words';
import { useEffect, useMemo, useRef, useState, type DragEvent, type ReactNode } from 'react';
import { isDesktopApp } from '../../bridge';
import { paths } from '../../shell/paths';
import { PageLink } from '../../shell/PageLink';
import { useSlot } from '../../shell/registry';
import type { FrameStudyData } from '../../shell/contracts/studyData';
import { Button, cn } from '../../ui';
import { describeNotesFolder, notesFolderSyncText } from '../folder';
import { vaultRoot } from '../location';
import { vaultReveal } from '../viewer';
import {
  filterBatch,
  importAccept,
  importLimits,
  noSkips,
  pickedFiles,
  type ImportEntry,
  type RawFile,
  type Skipped,
} from './filter';
import { collectDropped } from './drop';
import {
  closedFolderText,
  foldersOpenFor,
  importFolders,
  shownRows,
  type FolderRow,
  type ImportFolder,
} from './folders';
import { destinationOf, placeEntry, type EntryChoice, type Placement } from './place';
import { filesText, leftOutCount, leftOutLines, summaryHeading, toastText, type RunCounts } from './summary';
import { ImportStudySet, importedSetLimit, type ImportedText } from './studySet';
import { ensureImportUnits, entryText, writeEntry } from './write';

export interface ImportNotesProps {
  unit?: string | null;
  week?: number | null;
  stream?: 'lecture' | 'tutorial' | null;
  incoming?: readonly RawFile[] | null;
  /** The hidden and package folders left closed in the batch handed in. */
  incomingClosed?: { hidden: number; packages: number } | null;
  embedded?: boolean;
  primary?: boolean;
  onClose?: () => void;
  onDone?: (paths: string[]) => void;
}

const noStudyData = (): Pick<FrameStudyData, 'units'> => ({ units: [] });
const weeks = Array.from({ length: 13 }, (_, i) => i + 1);
const naturally = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

interface Done {
  counts: RunCounts;
  first: string | null;
  noText: number;
  bigNotes: number;
  stopped: number;
  byUnit: Map<string, string[]>;
  /** The texts of the files written, for a study set. */
  texts: ImportedText[];
}

function placeText(folder: string | null): string {
  const d = describeNotesFolder(folder);
  if (!folder || !d) return 'your Lumora folder';
  const parts = folder.replace(/\/+$/, '').split('/');
  const name = parts[parts.length - 1];
  const parent = parts[parts.length - 2] ?? '';
  if (d.cloud === 'onedrive-org') return `${name} in OneDrive`;
  if (d.cloud !== 'local') return `${name} in ${d.label}`;
  if (parts.length === 3 && parts[1] === 'home') return `${name} in your home folder`;
  return `${name} in ${parent}`;
}

export function ImportNotes({
  unit = null,
  week = null,
  stream = null,
  incoming,
  incomingClosed,
  embedded,
  primary,
  onClose,
  onDone,
}: ImportNotesProps) {
  const useData = useSlot('useStudyData') ?? noStudyData;
  const data = useData();
  const units = useMemo(() => data.units.map((u) => u.code), [data.units]);
  const [folder, setFolder] = useState<string | null | undefined>(undefined);
  const [entries, setEntries] = useState<ImportEntry[]>([]);
  const [skipped, setSkipped] = useState<Skipped>(noSkips);
  const [choices, setChoices] = useState<Record<string, EntryChoice>>({});
  const [accepted, setAccepted] = useState<string[]>([]);
  const [failures, setFailures] = useState<Record<string, string>>({});
  const [preRead, setPreRead] = useState<Record<string, string>>({});
  const [progress, setProgress] = useState<{ done: number; total: number; name: string } | null>(null);
  const [done, setDone] = useState<Done | null>(null);
  const [toast, setToast] = useState<string | null>(null);
  const stop = useRef(false);
  const desktop = isDesktopApp();

  useEffect(() => {
    let live = true;
    vaultRoot().then(
      (root) => live && setFolder(root),
      () => live && setFolder(null),
    );
    return () => {
      live = false;
    };
  }, []);

  const add = (raws: readonly RawFile[], extra: { hidden?: number; packages?: number } = {}) => {
    const base: Skipped = { ...skipped, types: { ...skipped.types }, big: [...skipped.big] };
    base.hidden += extra.hidden ?? 0;
    base.packages += extra.packages ?? 0;
    const out = filterBatch(raws, entries, base);
    setSkipped(out.skipped);
    setEntries([...entries, ...out.entries]);
    setDone(null);
  };

  useEffect(() => {
    if (incoming?.length || incomingClosed?.hidden || incomingClosed?.packages)
      add(incoming ?? [], incomingClosed ?? {});
    // Only the batch handed in when the panel opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Text is read ahead for unit guessing only on small lists opened outside a unit.
  useEffect(() => {
    if (unit || entries.length === 0 || entries.length > importLimits.preReadMax) return;
    let live = true;
    for (const e of entries) {
      if (e.treatment === 'copy' || preRead[e.id] !== undefined) continue;
      if (placeEntry(e, { units, accepted }).state !== 'ask') continue;
      void entryText(e).then((t) => {
        if (live) setPreRead((p) => ({ ...p, [e.id]: (t.text ?? '').slice(0, importLimits.guessChars) }));
      });
    }
    return () => {
      live = false;
    };
  }, [entries, unit, units, accepted, preRead]);

  const placed = useMemo(
    () =>
      entries.map((e) => ({
        entry: e,
        place: placeEntry(
          e,
          { units, accepted },
          choices[e.id],
          { unit, week, stream },
          preRead[e.id] ?? null,
        ),
      })),
    [entries, units, accepted, choices, unit, week, stream, preRead],
  );
  const writable = placed.filter((p) => destinationOf(p.place) !== null);

  const groups = useMemo(() => {
    const map = new Map<string, { key: string; label: string; rows: typeof placed }>();
    const keyOf = (p: Placement) =>
      p.state === 'ask' ? '0ask' : p.unit ? (p.unit === unit ? '1' : '2') + p.unit : '3none';
    for (const row of placed) {
      const key = keyOf(row.place);
      const label = row.place.state === 'ask' ? 'Needs a unit' : (row.place.unit ?? 'No unit');
      if (!map.has(key)) map.set(key, { key, label, rows: [] });
      map.get(key)!.rows.push(row);
    }
    return [...map.values()]
      .sort((a, b) => naturally.compare(a.key, b.key))
      .map((g) => ({ ...g, rows: g.rows.sort((a, b) => naturally.compare(a.entry.path, b.entry.path)) }));
  }, [placed, unit]);

  const choose = (ids: readonly string[], change: EntryChoice) =>
    setChoices((c) => {
      const next = { ...c };
      for (const id of ids) next[id] = { ...next[id], ...change };
      return next;
    });

  const run = async () => {
    stop.current = false;
    const list = writable;
    const counts: RunCounts = { written: [], there: 0, failed: 0 };
    const byUnit = new Map<string, string[]>();
    let first: string | null = null;
    let noText = 0;
    let bigNotes = 0;
    const gone = new Set<string>();
    const failed: Record<string, string> = {};
    const written: string[] = [];
    const texts: ImportedText[] = [];
    await ensureImportUnits(list.map((p) => p.place.unit).filter((u): u is string => !!u));
    let i = 0;
    for (const { entry, place } of list) {
      if (stop.current) break;
      setProgress({ done: i, total: list.length, name: entry.name });
      const outcome = await writeEntry(entry, place);
      i += 1;
      if (outcome.kind === 'failed') {
        counts.failed += 1;
        failed[entry.id] = outcome.message;
        continue;
      }
      gone.add(entry.id);
      if (outcome.kind === 'there') {
        counts.there += 1;
        continue;
      }
      counts.written.push({ unit: place.unit, inWeek: place.inWeek });
      first ??= outcome.path;
      written.push(outcome.path, ...(outcome.note ? [outcome.note] : []));
      if (outcome.noText) noText += 1;
      if (outcome.bigNote) bigNotes += 1;
      if (entry.treatment !== 'copy' && texts.length < importedSetLimit) {
        const { text } = await entryText(entry);
        if (text?.trim()) texts.push({ name: entry.name, text, unit: place.unit });
      }
      const key = place.unit ?? '';
      byUnit.set(key, [...(byUnit.get(key) ?? []), outcome.path]);
    }
    const stopped = list.length - i;
    setProgress(null);
    setFailures(failed);
    setEntries((current) => current.filter((e) => !gone.has(e.id)));
    setDone({ counts, first, noText, bigNotes, stopped: stop.current ? stopped : 0, byUnit, texts });
    setToast(toastText(counts));
    onDone?.(written);
  };

  const onDrop = async (event: DragEvent) => {
    event.preventDefault();
    const dropped = await collectDropped(event.dataTransfer);
    add(dropped.raws, { hidden: dropped.hidden, packages: dropped.packages });
  };

  if (folder === null && desktop) {
    return (
      <section className="rounded-lg border border-line p-4" aria-label="Import notes">
        <h2 className="font-semibold">Choose your notes folder first</h2>
        <p className="text-ink-2">
          Imported notes are copied into your Lumora folder, and you have not chosen one yet.{' '}
          <PageLink to={paths.settings('connections')} className="text-link underline">
            Open Connections
          </PageLink>
        </p>
      </section>
    );
  }

  const place = placeText(folder ?? null);
  const description = describeNotesFolder(folder ?? null);
  const syncLine = description?.syncs ? notesFolderSyncText(description) : null;
  const leftOut = leftOutCount(skipped);
  const inWeeks = placed.filter((p) => p.place.inWeek).length;
  const needUnit = placed.filter((p) => p.place.state === 'ask').length;
  const unitCount = new Set(placed.map((p) => p.place.unit).filter(Boolean)).size;

  return (
    <section
      aria-label="Import notes"
      className={cn('flex flex-col gap-3', !embedded && 'rounded-lg border border-line p-4')}
      onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => void onDrop(e)}
    >
      <header className="flex items-center gap-2">
        <h2 className="font-semibold">{unit ? `Import notes into ${unit}` : 'Import notes'}</h2>
        <div className="ms-auto flex gap-2">
          {progress ? (
            <>
              <span role="status">
                Importing {progress.done} of {progress.total} {progress.name}
              </span>
              <Button variant="outline" size="sm" onClick={() => (stop.current = true)}>
                Stop
              </Button>
            </>
          ) : (
            <Button
              variant={primary ? 'default' : 'outline'}
              size="sm"
              disabled={!desktop || writable.length === 0}
              onClick={() => void run()}
            >
              {writable.length ? `Import ${writable.length}` : 'Import'}
            </Button>
          )}
          {onClose ? (
            <Button variant="ghost" size="sm" onClick={onClose}>
              Close
            </Button>
          ) : null}
        </div>
      </header>
      {toast ? <p role="status">{toast}</p> : null}
      <p className="text-sm text-ink-2">
        Copies go into your Lumora folder, {place}. Your originals stay where they are. Lumora reads the text
        so Vessa and Brain can use it; nothing is uploaded anywhere.
      </p>
      <p className="text-sm text-ink-2">
        A file with a week goes in that week's folder, where Revise and Exams read it. The rest goes in
        Notes/Imported, where Brain and search do.
      </p>
      {syncLine ? <p className="text-sm text-ink-3">{syncLine}</p> : null}
      {!desktop ? (
        <p className="text-sm">
          Importing writes into your Lumora folder, so it needs the Lumora desktop app. Here the list is read
          only.
        </p>
      ) : null}
      {done ? <ImportSummary done={done} place={place} /> : null}
      <Picker compact={entries.length > 0} onFiles={(raws) => add(raws)} />
      {groups.map((g) => (
        <div key={g.key} role="group" aria-label={g.label} className="rounded-md border border-line">
          <div className="flex items-center gap-2 border-b border-line px-3 py-2">
            <span className="font-medium">{g.label}</span>
            <span className="text-sm text-ink-3">
              {filesText(g.rows.length)}
              {g.rows.some((r) => r.place.inWeek)
                ? `, ${g.rows.filter((r) => r.place.inWeek).length} by week`
                : ''}
            </span>
            <UnitSelect
              label={
                g.key === '0ask'
                  ? 'Unit for all of these'
                  : g.key === '3none'
                    ? 'Unit for all files with no unit'
                    : `Move all ${g.label} files to`
              }
              units={units}
              found={[]}
              onChoose={(u) =>
                choose(
                  g.rows.map((r) => r.entry.id),
                  { unit: u },
                )
              }
            />
          </div>
          {g.key === '0ask' ? (
            <p className="px-3 py-1 text-sm text-ink-2">
              Lumora could not tell which unit these are for. Choose one, and they are imported. Until you do,
              they are not.
            </p>
          ) : g.key === '3none' ? (
            <p className="px-3 py-1 text-sm text-ink-2">
              These go in the Notes folder of your Lumora folder, outside any unit.
            </p>
          ) : null}
          {importFolders(g.rows).map((f) => (
            <ImportFolderView
              key={`${f.key}:${foldersOpenFor(entries.length)}`}
              folder={f}
              open={foldersOpenFor(entries.length)}
              onUse={(code) => setAccepted((a) => [...a, code])}
            >
              {(row) => (
                <EntryRow
                  key={row.entry.id}
                  entry={row.entry}
                  place={row.place}
                  units={units}
                  found={row.place.ask?.found ?? []}
                  failure={failures[row.entry.id]}
                  onChoose={(c) => choose([row.entry.id], c)}
                />
              )}
            </ImportFolderView>
          ))}
        </div>
      ))}
      {entries.length > 0 ? (
        <footer className="flex items-center gap-2 text-sm text-ink-2">
          <span>
            {[
              filesText(entries.length),
              unitCount ? `${unitCount} ${unitCount === 1 ? 'unit' : 'units'}` : null,
              inWeeks ? `${inWeeks} in weeks` : null,
              needUnit ? `${needUnit} need a unit` : null,
            ]
              .filter(Boolean)
              .join(', ')}
          </span>
          <Button
            variant="ghost"
            size="sm"
            className="ms-auto"
            onClick={() => {
              setEntries([]);
              setChoices({});
              setAccepted([]);
              setSkipped(noSkips());
              setFailures({});
            }}
          >
            Clear list
          </Button>
        </footer>
      ) : null}
      {leftOut > 0 ? (
        <details open={entries.length === 0}>
          <summary>{filesText(leftOut)} left out</summary>
          <ul className="list-disc ps-5 text-sm text-ink-2">
            {leftOutLines(skipped).map((line) => (
              <li key={line}>{line}</li>
            ))}
          </ul>
        </details>
      ) : null}
    </section>
  );
}

function Picker({ compact, onFiles }: { compact: boolean; onFiles: (raws: RawFile[]) => void }) {
  const files = useRef<HTMLInputElement>(null);
  const folders = useRef<HTMLInputElement>(null);
  const take = (list: FileList | null) => {
    if (list) onFiles(pickedFiles(list));
    if (files.current) files.current.value = '';
    if (folders.current) folders.current.value = '';
  };
  return (
    <div className="flex flex-wrap items-center gap-2">
      {compact ? null : (
        <p className="w-full text-sm">
          Choose files or a whole folder, or drop them here. Lumora sorts them by unit and week and shows you
          where each one goes before anything is copied.
        </p>
      )}
      <input
        ref={files}
        type="file"
        multiple
        accept={importAccept}
        hidden
        data-testid="import-files"
        onChange={(e) => take(e.target.files)}
      />
      <input
        ref={folders}
        type="file"
        hidden
        data-testid="import-folder"
        {...({ webkitdirectory: '', directory: '' } as Record<string, string>)}
        onChange={(e) => take(e.target.files)}
      />
      <Button variant="outline" size="sm" onClick={() => files.current?.click()}>
        {compact ? 'Add files' : 'Choose files'}
      </Button>
      <Button variant="outline" size="sm" onClick={() => folders.current?.click()}>
        {compact ? 'Add a folder' : 'Choose a folder'}
      </Button>
      {compact ? <span className="text-sm text-ink-3">or drop more in</span> : null}
    </div>
  );
}

function ImportFolderView<R extends FolderRow>({
  folder,
  open,
  onUse,
  children,
}: {
  folder: ImportFolder<R>;
  open: boolean;
  onUse: (code: string) => void;
  children: (row: R) => ReactNode;
}) {
  const [all, setAll] = useState(false);
  const [isOpen, setOpen] = useState(open);
  const rows = shownRows(folder.rows, all);
  return (
    <details
      open={isOpen}
      onToggle={(e) => setOpen(e.currentTarget.open)}
      className="border-t border-line"
      data-folder={folder.label}
    >
      <summary className="flex cursor-pointer items-center gap-2 px-3 py-1 text-sm">
        <span className="font-medium">{folder.label}</span>
        {isOpen ? null : (
          <span className="text-ink-3">{closedFolderText(folder.rows.map((r) => r.entry.name))}</span>
        )}
        {folder.suggest ? (
          <Button
            variant="outline"
            size="sm"
            className="ms-auto"
            onClick={(e) => {
              e.preventDefault();
              onUse(folder.suggest!);
            }}
          >
            Use {folder.suggest}
          </Button>
        ) : null}
      </summary>
      <ul>{rows.map((row) => children(row))}</ul>
      {rows.length < folder.rows.length ? (
        <Button variant="ghost" size="sm" className="mx-3 mb-2" onClick={() => setAll(true)}>
          Show all
        </Button>
      ) : null}
    </details>
  );
}

function UnitSelect({
  label,
  units,
  found,
  value,
  onChoose,
}: {
  label: string;
  units: readonly string[];
  found: readonly string[];
  value?: string;
  onChoose: (unit: string | null) => void;
}) {
  return (
    <select
      aria-label={label}
      className="ms-auto rounded border border-line bg-surface px-1 text-sm"
      value={value ?? ''}
      onChange={(e) => {
        const v = e.target.value;
        if (v === '') return;
        onChoose(v === '\u0000none' ? null : v);
      }}
    >
      <option value="">Choose a unit</option>
      {units.map((u) => (
        <option key={u} value={u}>
          {u}
        </option>
      ))}
      {found
        .filter((c) => !units.includes(c))
        .map((c) => (
          <option key={c} value={c}>
            {c}, from your files
          </option>
        ))}
      <option value={'\u0000none'}>No unit</option>
    </select>
  );
}

function EntryRow({
  entry,
  place,
  units,
  found,
  failure,
  onChoose,
}: {
  entry: ImportEntry;
  place: Placement;
  units: readonly string[];
  found: readonly string[];
  failure?: string;
  onChoose: (c: EntryChoice) => void;
}) {
  const dest = destinationOf(place);
  const where = place.refused
    ? place.refused
    : dest
      ? dest.main +
        (place.treatment === 'read'
          ? ', and its text as a note beside it'
          : place.treatment === 'text'
            ? ', as a note'
            : '')
      : place.why;
  return (
    <li
      className="flex flex-wrap items-center gap-2 border-t border-line px-3 py-2 text-sm"
      data-path={entry.path}
    >
      <span className="font-medium">{entry.name}</span>
      <span className="text-ink-2" data-testid="destination">
        {where}
      </span>
      <span className="text-ink-3">{place.why}</span>
      {failure ? <span className="text-danger">{failure}</span> : null}
      <span className="ms-auto flex gap-1">
        <UnitSelect
          label={`Unit for ${entry.name}`}
          units={units}
          found={found}
          value={
            place.state === 'none'
              ? '\u0000none'
              : place.state === 'unit' && place.why === 'the unit you chose'
                ? (place.unit ?? '')
                : ''
          }
          onChoose={(u) => onChoose({ unit: u })}
        />
        {place.state === 'unit' ? (
          <select
            aria-label={`Week for ${entry.name}`}
            className="rounded border border-line bg-surface px-1"
            value={place.week ?? ''}
            onChange={(e) => onChoose({ week: e.target.value === '' ? null : Number(e.target.value) })}
          >
            <option value="">No week</option>
            {weeks.map((w) => (
              <option key={w} value={w}>
                Week {w}
              </option>
            ))}
          </select>
        ) : null}
        {place.inWeek ? (
          <select
            aria-label={`Class for ${entry.name}`}
            className="rounded border border-line bg-surface px-1"
            value={place.stream}
            onChange={(e) => onChoose({ stream: e.target.value as 'lecture' | 'tutorial' })}
          >
            <option value="lecture">Lecture</option>
            <option value="tutorial">Tutorial</option>
          </select>
        ) : null}
      </span>
    </li>
  );
}

function ImportSummary({ done, place }: { done: Done; place: string }) {
  const { counts } = done;
  const failed = counts.failed;
  return (
    <div role="region" aria-label="Import summary" className="rounded-md bg-surface-2 p-3 text-sm">
      <p className="font-medium">{summaryHeading(counts)}</p>
      {counts.written.length ? (
        <p>
          They are in {place}. Brain and Vessa read them from there, and Revise and Exams read the ones filed
          by week.
        </p>
      ) : null}
      {done.first ? (
        <Button
          variant="outline"
          size="sm"
          onClick={() => void vaultReveal(done.first!, 'reveal').catch(() => undefined)}
        >
          {words.showInFileManager}
        </Button>
      ) : null}
      {[...done.byUnit].map(([u, list]) => (
        <p key={u}>
          <span className="font-medium">{u || 'No unit'}</span>: {list.join(', ')}
        </p>
      ))}
      {done.noText ? (
        <p>
          {done.noText === 1 ? '1 file had' : `${done.noText} files had`} no text Lumora could read, a scan
          for example. The copy is kept and there is no note beside it.
        </p>
      ) : null}
      {done.bigNotes ? (
        <p>
          {done.bigNotes === 1 ? '1 note is' : `${done.bigNotes} notes are`} over 1 MB, so Brain and Vessa
          will not read {done.bigNotes === 1 ? 'it' : 'them'}. The file is in your folder all the same.
        </p>
      ) : null}
      {failed ? (
        <p>
          {failed === 1 ? '1 file' : `${failed} files`} could not be imported and{' '}
          {failed === 1 ? 'is' : 'are'} still in the list below. Press Import to try again.
        </p>
      ) : null}
      {done.stopped ? <p>Stopped. {filesText(done.stopped)} still in the list below.</p> : null}
      <ImportStudySet texts={done.texts} />
    </div>
  );
}
