// What changed on the learning platform since the student last looked. Today shows moved due
// dates and new files (the notifications carry marks and announcements); elsewhere the section
// shows every kind, with released marks held until the student opens them.
import { useState } from 'react';
import { Link } from 'react-router';
import { Button } from '../ui';
import { paths } from '../shell/paths';
import { numberText } from '../study/assessments/assessmentEdits';
import { shortDate } from '../study/terms/dates';
import {
  groupDigestItems,
  itemTimeText,
  whatChangedHeading,
  type DigestEntry,
  type DigestItem,
} from '../notifications/changeDigest';
import { digestActions, useChangeDigest } from '../notifications/digestStore';

export const changedShown = 6;

const entriesOf = (items: readonly DigestItem[], full: boolean) =>
  groupDigestItems(full ? items : items.filter((i) => i.kind === 'moved' || i.kind === 'file'));

export function WhatChangedHeading({ now, full = false }: { now: Date; full?: boolean }) {
  const digest = useChangeDigest();
  const entries = entriesOf(digest.items, full);
  return <>{whatChangedHeading(entries.length > 0 ? digest.since : null, now)}</>;
}

/** A mark as the platform gives it: whole numbers bare, others with one decimal. */
const markText = (mark: number | string) => (typeof mark === 'number' ? `${numberText(mark)}%` : mark);

export function entryText(e: DigestEntry): string {
  switch (e.kind) {
    case 'files':
      return `${e.items.length} new files ${e.unit}: ${e.items[0].title} and ${e.items.length - 1} more`;
    case 'file':
      return `New file ${e.unit} ${e.title}`;
    case 'moved': {
      const to = shortDate(new Date(e.to));
      return e.from
        ? `Due date moved ${e.unit} ${e.title}, ${shortDate(new Date(e.from))} → ${to}`
        : `Due date set ${e.unit} ${e.title}, ${to}`;
    }
    case 'mark':
      return `Mark released for ${e.unit} ${e.title}`;
    case 'announcement':
      return `Announcement ${e.unit}: ${e.title}`;
  }
}

export interface WhatChangedProps {
  now: Date;
  /** Marks and announcements too, for places other than Today. */
  full?: boolean;
  /** Opens the announcement reader at an announcement. */
  onAnnouncement?: (id: string) => void;
  onAllAnnouncements?: () => void;
}

export function WhatChanged({ now, full = false, onAnnouncement, onAllAnnouncements }: WhatChangedProps) {
  const digest = useChangeDigest();
  const [all, setAll] = useState(false);
  const entries = entriesOf(digest.items, full);
  const allAnnouncements =
    full && onAllAnnouncements ? (
      <Button size="sm" variant="ghost" className="self-start" onClick={onAllAnnouncements}>
        All announcements
      </Button>
    ) : null;
  if (entries.length === 0)
    return (
      <div className="flex flex-col gap-1">
        <p className="text-ink-2">
          {full
            ? digest.baseline
              ? 'Nothing new since you last looked. Released marks, moved due dates, new files and announcements show here.'
              : 'Released marks, moved due dates, new files and announcements show here from your next sync.'
            : digest.baseline
              ? 'Nothing new since you last looked. Moved due dates and new files show here.'
              : 'Moved due dates and new files show here from your next sync.'}
        </p>
        {allAnnouncements}
      </div>
    );
  const shown = all ? entries : entries.slice(0, changedShown);
  const time = (e: DigestEntry) => <span className="shrink-0 text-ink-3">{itemTimeText(e.at, now)}</span>;
  return (
    <div className="flex flex-col gap-1">
      <div className="flex gap-2 self-end">
        {allAnnouncements}
        <Button
          size="sm"
          variant="ghost"
          onClick={() =>
            full ? digestActions.markAllSeen() : digestActions.markSeen({ kinds: ['moved', 'file'] })
          }
        >
          Mark all seen
        </Button>
      </div>
      <ul>
        {shown.map((e) => (
          <li key={e.id} className="flex justify-between gap-3">
            {e.kind === 'mark' ? (
              <>
                <span>
                  {entryText(e)}{' '}
                  {digest.revealed.includes(e.id) ? (
                    <strong>{markText(e.mark)}</strong>
                  ) : (
                    <Button size="sm" variant="outline" onClick={() => digestActions.reveal(e.id)}>
                      Open to see
                    </Button>
                  )}
                </span>
                {time(e)}
              </>
            ) : e.kind === 'announcement' ? (
              <button
                type="button"
                className="flex flex-1 justify-between gap-3 text-start"
                onClick={() => onAnnouncement?.(e.id)}
              >
                <span>{entryText(e)}</span>
                {time(e)}
              </button>
            ) : (
              <Link
                to={e.kind === 'moved' ? paths.deadlines(e.assessmentId) : paths.unitFiles(e.unit)}
                className="flex flex-1 justify-between gap-3"
              >
                <span>{entryText(e)}</span>
                {time(e)}
              </Link>
            )}
          </li>
        ))}
      </ul>
      {entries.length > changedShown ? (
        <Button size="sm" variant="ghost" onClick={() => setAll((a) => !a)}>
          {all ? 'Show fewer' : `Show all ${entries.length}`}
        </Button>
      ) : null}
    </div>
  );
}
