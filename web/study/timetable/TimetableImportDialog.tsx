import { useEffect, useId, useRef, useState, type ChangeEvent, type FormEvent } from 'react';
import table from '../../../config/universities.json';
import { isDesktopApp } from '../../bridge';
import {
  buildTimetable,
  desktopOnlySubscribe,
  importedToast,
  maxIcsFileBytes,
  type TimetableActions,
} from './timetable';
import { messageOf } from '../../lib/errorText';
import { words } from '../../platform/words';

/** The timetable service's student page, where the subscription link is made. */
export const timetableServiceUrl = `${table.universities[0].timetable?.url}/student`;
export const connectionsHref = '#/settings/connections';

type Method = 'link' | 'file';

function readFileText(file: File): Promise<string> {
  if (typeof file.text === 'function') return file.text();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ''));
    reader.onerror = () => reject(reader.error ?? new Error('That file could not be read.'));
    reader.readAsText(file);
  });
}

export interface TimetableImportDialogProps {
  open: boolean;
  onClose(): void;
  actions: TimetableActions;
}

export function TimetableImportDialog({ open, onClose, actions }: TimetableImportDialogProps) {
  return open ? <ImportDialogBody onClose={onClose} actions={actions} /> : null;
}

function ImportDialogBody({ onClose, actions }: Omit<TimetableImportDialogProps, 'open'>) {
  const desktop = isDesktopApp();
  const [method, setMethod] = useState<Method>(desktop ? 'link' : 'file');
  const [link, setLink] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const titleId = useId();
  const panelRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    panelRef.current?.querySelector<HTMLElement>('input:checked')?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      before?.focus?.();
    };
  }, []);

  const choose = (next: Method) => {
    setMethod(next);
    setError(null);
  };

  const subscribe = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const trimmed = link.trim();
    if (!/^(webcal|https):\/\//i.test(trimmed)) {
      setError('Paste a link that starts with webcal:// or https://');
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const timetable = await actions.subscribeTimetable(trimmed, 'Quenby Timetable subscription');
      actions.toast(importedToast(timetable));
      onClose();
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setBusy(false);
    }
  };

  const upload = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Cleared so that choosing the same file again still reads it.
    input.value = '';
    if (!file || busy) return;
    setError(null);
    if (file.size > maxIcsFileBytes) {
      setError('That file is larger than 5 MB. Export one semester at a time.');
      return;
    }
    setBusy(true);
    try {
      const timetable = buildTimetable(
        await readFileText(file),
        { kind: 'file', label: file.name, importedAt: new Date().toISOString() },
        'No events found in that file. Export it again from Quenby Timetable.',
      );
      actions.setTimetable(timetable);
      actions.toast(importedToast(timetable));
      onClose();
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div data-slot="dialog-scrim" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={panelRef} role="dialog" aria-modal="true" aria-labelledby={titleId} data-slot="dialog">
        <header data-slot="dialog-header">
          <h2 id={titleId} data-slot="dialog-title">
            Import your timetable
          </h2>
          <button type="button" data-slot="dialog-close" onClick={onClose}>
            Close
          </button>
        </header>

        <fieldset data-slot="segmented" disabled={busy}>
          <legend>Import method</legend>
          <label data-slot="segmented-item" data-checked={method === 'link' || undefined}>
            <input
              type="radio"
              name={`${titleId}-method`}
              checked={method === 'link'}
              onChange={() => choose('link')}
            />
            Subscription link
          </label>
          <label data-slot="segmented-item" data-checked={method === 'file' || undefined}>
            <input
              type="radio"
              name={`${titleId}-method`}
              checked={method === 'file'}
              onChange={() => choose('file')}
            />
            Upload .ics file
          </label>
        </fieldset>

        {method === 'link' &&
          (desktop ? (
            <form data-slot="dialog-form" onSubmit={subscribe} noValidate>
              <ol data-slot="steps">
                <li>
                  Log in to{' '}
                  <a href={timetableServiceUrl} target="_blank" rel="noreferrer">
                    Quenby Timetable
                  </a>
                  .
                </li>
                <li>
                  Choose the option to sync your timetable with a calendar, and copy the link (it starts with
                  webcal:// or https://).
                </li>
                <li>
                  Paste it here. Lumora reads it again each time you open the app, so class changes come
                  through.
                </li>
              </ol>
              <input
                type="text"
                inputMode="url"
                autoComplete="off"
                spellCheck={false}
                data-slot="input"
                placeholder="webcal:// or https:// link"
                aria-label="Calendar subscription link"
                value={link}
                onChange={(e) => setLink(e.target.value)}
                disabled={busy}
              />
              <button type="submit" data-slot="button" disabled={busy} aria-busy={busy || undefined}>
                {busy ? 'Reading timetable' : 'Subscribe'}
              </button>
            </form>
          ) : (
            <p data-slot="note">{desktopOnlySubscribe}</p>
          ))}

        {method === 'file' && (
          <div data-slot="dialog-form">
            <p data-slot="note">
              Any .ics export works, from Quenby Timetable or any calendar app. It is read on{' '}
              {words.thisComputer} and not uploaded.
            </p>
            <label data-slot="file-picker">
              Choose .ics file
              <input type="file" accept=".ics,text/calendar" onChange={upload} disabled={busy} />
            </label>
          </div>
        )}

        {error && (
          <p role="alert" data-slot="dialog-error">
            {error}
          </p>
        )}

        <footer data-slot="dialog-footer">
          A subscription link works like a password for your timetable. It is kept on {words.thisComputer}{' '}
          only.{' '}
          <a href={connectionsHref} onClick={onClose}>
            Open Connections
          </a>
        </footer>
      </div>
    </div>
  );
}
