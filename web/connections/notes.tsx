// The notes folder row: where the notes live, whether Lumora can write there, and which
// folders it reads.

import { Walkthrough } from '../help/walkthrough';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { Button } from '../ui/button';
import { isDesktopApp } from '../bridge';
import {
  chooseNotesFolder,
  describeNotesFolder,
  ensureVaultLayout,
  invalidateNotesIndex,
  notesFolderChoices,
  notesSummary,
  type NotesPlace,
} from '../notes';
import { notesFolderFacts, notesFolderOfflineTip, notesFolderSyncText } from '../notes/folder';
import { tildePath } from './connectionTexts';
import { plural } from '../lib/text';
import { useZaz } from '../study/data/ZazProvider';
import { ConnectionRow } from '../ui/connectionRow';
import { SetupField } from '../ui/settingsControls';
import { InlineFix } from '../ui/fix';
import { readSettings, writeSetting } from '../settings/settings';
import { cancelled, FixError, useCheckRun, useFieldToggle, fieldWiring } from './checkRun';
import { checkedRow } from './useConnectionRow';
import { words } from '../platform/words';

export const cloudNotesSteps = [
  words.notesCloudPick,
  'In the window that opens, make a new folder called Lumora, or pick one you already keep notes in, and choose Open.',
  'Lumora checks it can write there and tells you how the folder syncs.',
] as const;

const cantWrite = {
  title: "Lumora can't write there.",
  body: 'Choose a folder inside your home folder, for example Documents.',
};

/** "Lumora in ~/Documents"-style label: the last component, with its parent when there is one. */
export function folderLabel(root: string): string {
  const parts = root.replace(/\/+$/, '').split('/').filter(Boolean);
  const last = parts[parts.length - 1] ?? 'Lumora';
  const parent = parts[parts.length - 2];
  return parent ? `${last} in ${parent}` : last;
}

/** The line after a choice: the folder, its notes and what Lumora had to make. */
export function writeTestLine(root: string, created: readonly string[], notes: number): string {
  const folders = created.filter((p) => !p.endsWith('.md')).length;
  const base = `${folderLabel(root)}. ${plural(notes, 'note')}`;
  return folders > 0 ? `${base}, ${plural(folders, 'folder')} created.` : `${base}.`;
}

/** Makes sure Lumora can write in the folder; answers the line to show. */
export async function writeTest(): Promise<string> {
  let layout: { root: string; created: string[] };
  try {
    layout = await ensureVaultLayout();
  } catch {
    throw new FixError(cantWrite);
  }
  const notes = await notesSummary().then(
    (s) => s?.notes ?? 0,
    () => 0,
  );
  return writeTestLine(layout.root, layout.created, notes);
}

export function NotesSyncExplainer({ cloud = true }: { cloud?: boolean }) {
  return (
    <section className="flex flex-col gap-2">
      <h4 className="type-body-strong text-ink">How it syncs</h4>
      <ul className="flex list-disc flex-col gap-1 pl-5 text-sm text-ink-2">
        {notesFolderFacts.map((f) => (
          <li key={f}>{f}</li>
        ))}
      </ul>
      {cloud ? <p className="text-sm text-ink-2">{notesFolderOfflineTip}</p> : null}
    </section>
  );
}

export function CloudNotesHelp() {
  return (
    <section className="flex flex-col gap-2">
      <h3 className="type-body-strong text-ink">{words.notesCloudHowTitle}</h3>
      <Walkthrough flow="notes-folder" autoPlay />
      <ol
        aria-label="Choosing where your notes live, step by step"
        className="flex list-decimal flex-col gap-1 pl-5 text-sm text-ink-2"
      >
        {cloudNotesSteps.map((s) => (
          <li key={s}>{s}</li>
        ))}
      </ol>
    </section>
  );
}

interface StoredFolder {
  path: string;
  include: string;
}

export function NotesFolderConnection({
  flat = false,
  startOpen = false,
}: {
  flat?: boolean;
  startOpen?: boolean;
}) {
  const zaz = useZaz();
  const check = useCheckRun();
  const includeForm = useFieldToggle();
  const [stored, setStored] = useState<StoredFolder>({ path: '', include: '' });
  const folderSet = !!zaz.live.vault;
  const [chooserOpen, setChooserOpen] = useState(startOpen && !folderSet);
  // Opened only because no folder was known yet: a folder that turns out to be set closes it.
  const openedAtStart = useRef(startOpen && !folderSet);
  useEffect(() => {
    if (!folderSet || !openedAtStart.current) return;
    openedAtStart.current = false;
    setChooserOpen(false);
  }, [folderSet]);
  const description = describeNotesFolder(stored.path);
  const [place, setPlace] = useState<NotesPlace>(description?.place ?? notesFolderChoices[0].id);
  const chooser = useRef<HTMLDivElement>(null);

  const reread = useCallback(async () => {
    if (!isDesktopApp()) return;
    try {
      const s = await readSettings();
      setStored({ path: s.vaultPath ?? '', include: s.vaultInclude ?? '' });
    } catch {
      // Nothing to show until the settings can be read.
    }
  }, []);
  useEffect(() => {
    void reread();
  }, [reread]);

  useEffect(() => {
    if (!chooserOpen) return;
    const el = chooser.current;
    const target =
      el?.querySelector<HTMLInputElement>('input[type="radio"]:checked') ?? el?.querySelector('button');
    target?.focus();
  }, [chooserOpen]);

  const afterChoice = async (answer: string) => {
    if (answer === 'busy' || answer === 'cancelled') return;
    invalidateNotesIndex();
    await reread();
    setChooserOpen(false);
    await zaz.refresh();
  };

  const choose = async () => {
    openedAtStart.current = false;
    const answer = await check.run(async () => {
      const picked = await chooseNotesFolder(place);
      if (!picked) {
        if (folderSet) return cancelled;
        throw new FixError({
          title: 'No folder chosen.',
          body: 'Choose one, or use the default in Documents.',
        });
      }
      return writeTest();
    });
    await afterChoice(answer);
  };

  const chooseDefault = async () => {
    const answer = await check.run(async () => {
      await writeSetting('vaultPath', null).catch(() => {});
      return writeTest();
    });
    await afterChoice(answer);
  };

  const applyInclude = () =>
    check.run(async () => {
      const list = includeForm.value.trim();
      try {
        await writeSetting('vaultInclude', list || null);
      } catch {
        throw new FixError({
          title: "Lumora couldn't save that.",
          body: 'Quit and reopen Lumora, then try again.',
        });
      }
      invalidateNotesIndex();
      const summary = await notesSummary().catch(() => null);
      await reread();
      void zaz.refresh();
      if (summary?.warning)
        throw new FixError({
          title: "Some of those folders aren't in your notes folder.",
          body: summary.warning,
        });
      includeForm.hide();
      const notes = plural(summary?.notes ?? 0, 'note');
      return list ? `Reading ${list}. ${notes}.` : `Reading every folder. ${notes}.`;
    });

  const status = !folderSet ? 'off' : check.fix ? 'attention' : 'connected';
  const notes = zaz.live.vault?.notes ?? 0;
  const found = folderSet ? (
    <>
      {`${notesFolderSyncText(description)} · ${tildePath(stored.path || (zaz.live.vault?.name ?? ''))} · ${plural(notes, 'note')}`}
      {stored.include ? ` · reading ${stored.include}` : ''}
      {description ? <span className="block text-ink-3">{description.line}</span> : null}
    </>
  ) : undefined;

  const openChooser = () => {
    openedAtStart.current = false;
    check.reset();
    setPlace(description?.place ?? notesFolderChoices[0].id);
    setChooserOpen(true);
  };

  let action: ReactNode = null;
  if (!chooserOpen && !includeForm.open)
    action = (
      <Button variant="outline" onClick={openChooser}>
        {folderSet ? 'Change' : 'Choose folder'}
      </Button>
    );

  return (
    <ConnectionRow
      id="notes"
      service="notes"
      mark="N"
      name="Notes folder"
      status={status}
      benefit="Where your notes and files are kept, as plain Markdown files"
      found={found}
      leaves="Lumora keeps them here. Vessa reads them only when you ask, and sends what the answer needs to the AI you chose."
      action={action}
      menu={
        folderSet && !chooserOpen && !includeForm.open
          ? [
              { label: 'Use Documents/Lumora', onSelect: () => void chooseDefault() },
              {
                label: 'Folders to index',
                onSelect: () => {
                  check.reset();
                  includeForm.show(stored.include);
                },
              },
            ]
          : undefined
      }
      {...checkedRow(includeForm, check, check.fix)}
      flat={flat}
    >
      {includeForm.open ? (
        <SetupField
          label="Folders to index"
          name="vault-include"
          {...fieldWiring(includeForm, check, applyInclude)}
          placeholder="Every folder"
          submit="Apply"
        >
          <p className="text-sm text-ink-2">
            Comma-separated, for example University,_Brain. Leave it empty to read every folder. Lumora's own
            folders are always read.
          </p>
          {check.fix ? <InlineFix fix={check.fix} /> : null}
        </SetupField>
      ) : chooserOpen ? (
        <div ref={chooser} className="flex flex-col gap-3">
          <p className="text-sm text-ink-2">
            Where your notes live. Put the folder {words.notesCloudPlace} and your notes follow you to your
            other devices. Any folder works, including one you already keep notes in: nothing in it is moved.
          </p>
          <div role="radiogroup" aria-label="Where your notes live" className="flex flex-col gap-2">
            {notesFolderChoices.map((c) => (
              <label key={c.id} className="flex items-start gap-2 text-sm">
                <input
                  type="radio"
                  name="notes-place"
                  value={c.id}
                  checked={place === c.id}
                  onChange={() => setPlace(c.id)}
                  className="mt-1"
                />
                <span className="flex flex-col">
                  <span className="text-ink">
                    {c.title}
                    {c.tag ? <span className="ml-2 text-good">{c.tag}</span> : null}
                  </span>
                  <span className="text-ink-3">{c.line}</span>
                  {c.id === 'onedrive' ? (
                    <span className="text-ink-3">
                      Needs the OneDrive app, signed in. A personal account is safer than a zaz one: the
                      university runs that account and usually deletes it some time after you graduate.
                    </span>
                  ) : null}
                </span>
              </label>
            ))}
          </div>
          <div className="flex flex-wrap gap-2">
            <Button variant="primary" disabled={check.busy} onClick={() => void choose()}>
              {check.busy ? 'Choosing' : 'Choose folder'}
            </Button>
            {place === 'local' ? (
              <Button variant="outline" disabled={check.busy} onClick={() => void chooseDefault()}>
                Use Documents/Lumora
              </Button>
            ) : null}
            {folderSet ? (
              <Button variant="ghost" onClick={() => setChooserOpen(false)}>
                Cancel
              </Button>
            ) : null}
          </div>
          {startOpen ? null : <NotesSyncExplainer cloud={place !== 'local'} />}
        </div>
      ) : null}
    </ConnectionRow>
  );
}
