import { ArrowDown, ArrowUp, Trash2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { missingReferenceFields, referenceKeptText, type Reference } from '../../study/materials/references';
import { BusyButton, Button, IconButton, Input, NoteRow, Tag } from '../../ui';
import { sendIntent } from '../bridge';
import { incompleteLine } from './texts';

function NoteInput({ reference }: { reference: Reference }) {
  const [text, setText] = useState(reference.note);
  // A change made in the main window replaces what the input shows.
  useEffect(() => setText(reference.note), [reference.note]);
  const commit = () => {
    if (text !== reference.note) void sendIntent({ kind: 'ref-note', id: reference.id, note: text });
  };
  const about = reference.title.trim() || reference.site.trim() || 'this reference';
  return (
    <Input
      value={text}
      placeholder="One line about this"
      aria-label={`Note about ${about}`}
      onChange={(e) => setText(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          commit();
        }
      }}
      className="h-7 text-xs"
    />
  );
}

function ReferenceRow({ reference, first, last }: { reference: Reference; first: boolean; last: boolean }) {
  const missing = missingReferenceFields(reference);
  const filled = reference.filled ?? [];
  const move = (by: -1 | 1) => void sendIntent({ kind: 'ref-move', id: reference.id, by });
  return (
    <li className="flex flex-col gap-1 rounded-lg bg-surface-2 p-2" data-slot="reference-row">
      <div className="flex items-start gap-1">
        <div className="min-w-0 flex-1">
          <div className="truncate text-sm text-ink">{reference.title.trim() || 'Untitled page'}</div>
          <div className="text-xs text-ink-3">{referenceKeptText(reference)}</div>
        </div>
        <IconButton label="Move up" disabled={first} onClick={() => move(-1)}>
          <ArrowUp aria-hidden="true" />
        </IconButton>
        <IconButton label="Move down" disabled={last} onClick={() => move(1)}>
          <ArrowDown aria-hidden="true" />
        </IconButton>
        <IconButton label="Delete" onClick={() => void sendIntent({ kind: 'ref-delete', id: reference.id })}>
          <Trash2 aria-hidden="true" />
        </IconButton>
      </div>
      {filled.length || missing.length ? (
        <div className="flex flex-wrap gap-1">
          {filled.length ? <Tag>{`Vessa filled ${filled.join(', ')}`}</Tag> : null}
          {missing.length ? <Tag>{`No ${missing.join(', ')}`}</Tag> : null}
        </div>
      ) : null}
      <NoteInput reference={reference} />
    </li>
  );
}

export function ReferenceDesk({ refs, busy, canAsk }: { refs: Reference[]; busy: boolean; canAsk: boolean }) {
  if (refs.length === 0)
    return (
      <NoteRow title="Nothing kept yet">
        Copy a link, then press Paste link. Vessa reads its title and files it under whatever you are working
        on.
      </NoteRow>
    );
  const lacking = refs.filter((r) => missingReferenceFields(r).length > 0).length;
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto" data-slot="reference-desk">
      <ul className="flex flex-col gap-1.5">
        {refs.map((r, i) => (
          <ReferenceRow key={r.id} reference={r} first={i === 0} last={i === refs.length - 1} />
        ))}
      </ul>
      <div className="flex flex-wrap items-center gap-2">
        <BusyButton
          size="sm"
          variant="outline"
          busy={busy}
          busyLabel="Writing"
          onClick={() => void sendIntent({ kind: 'ref-sheet' })}
        >
          Make a reference sheet
        </BusyButton>
        {lacking > 0 && canAsk ? (
          <Button
            size="sm"
            variant="ghost"
            disabled={busy}
            onClick={() => void sendIntent({ kind: 'ref-fill' })}
          >
            {`Ask Vessa to fill ${lacking}`}
          </Button>
        ) : null}
      </div>
      {lacking > 0 ? <p className="text-xs text-ink-3">{incompleteLine(lacking)}</p> : null}
    </div>
  );
}
