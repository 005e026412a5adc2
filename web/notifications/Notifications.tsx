// The notifications list (in the bell's popover and on Today) and the bell itself.

import { Popover } from '@base-ui/react/popover';
import { Bell } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Link } from 'react-router';
import { Button, cn, Skeleton, Tag } from '../ui';
import { joinAnd, numberText } from '../study/assessments/assessmentEdits';
import { refreshNotices } from './ChangeDigestUpdater';
import { itemTimeText } from './changeDigest';
import { digestActions, useChangeDigest } from './digestStore';
import { unreadCount, type Notice } from './notices';
import { feedActions, noticesNow, useNoticesFeed } from './noticesStore';
import { useSelectedParam } from '../lib/useSelectedParam';
import { useZaz } from '../study/data/ZazProvider';

export const noticesShown = 6;

/** The notices as they stand now, with their unread count. */
export function useNotices(): { notices: Notice[]; unread: number } {
  const { units } = useZaz();
  const digest = useChangeDigest();
  const feed = useNoticesFeed();
  return useMemo(() => {
    const notices = noticesNow(digest.items, units);
    return { notices, unread: unreadCount(notices) };
    // The feed object changes on every feed or seen change.
  }, [digest, units, feed]);
}

function markText(mark: number | string): string {
  return typeof mark === 'number' ? numberText(mark) : mark;
}

function NoticeRow({ notice }: { notice: Notice }) {
  const { unitTone } = useZaz();
  const digest = useChangeDigest();
  const reader = useSelectedParam('read');
  const message = useSelectedParam('message');
  const when = notice.at ? itemTimeText(notice.at) : '';
  const tone = notice.unit ? unitTone[notice.unit] : null;
  const dot = notice.unread ? (
    <>
      <span aria-hidden="true" data-slot="unread-dot" className="size-2 shrink-0 rounded-full bg-accent" />
      <span className="sr-only">Unread. </span>
    </>
  ) : null;
  const chip = notice.unit ? <Tag tone={tone}>{notice.unit}</Tag> : null;
  const time = when ? <span className="ms-auto shrink-0 text-sm text-ink-3">{when}</span> : null;

  if (notice.kind === 'mark') {
    const item = digest.items.find((i) => i.id === notice.id);
    const revealed = digest.revealed.includes(notice.id);
    return (
      <li data-slot="notice" data-kind="mark" className="flex items-center gap-2 py-2">
        {dot}
        {chip}
        <span className={cn('min-w-0 truncate', notice.unread && 'font-semibold')}>
          Mark released: {notice.title}
        </span>
        {revealed && item?.kind === 'mark' ? (
          <Link
            to={{ pathname: '/deadlines', search: `?${new URLSearchParams({ id: notice.ref })}` }}
            className="text-link"
          >
            {markText(item.mark)}
          </Link>
        ) : (
          <Button variant="text" size="sm" onClick={() => digestActions.reveal(notice.id)}>
            Open to see
          </Button>
        )}
        {time}
      </li>
    );
  }

  const open = () => {
    if (notice.kind === 'announcement') {
      digestActions.markSeen({ ids: [notice.id] });
      reader.open(notice.ref);
    } else message.open(notice.ref);
  };
  const line =
    notice.kind === 'message'
      ? [notice.from, notice.preview].filter(Boolean).join(': ')
      : `Announcement · ${notice.preview}`;
  return (
    <li data-slot="notice" data-kind={notice.kind}>
      <button type="button" onClick={open} className="flex w-full items-center gap-2 py-2 text-start">
        {dot}
        {chip}
        <span className="flex min-w-0 flex-col">
          <span className={cn('truncate', notice.unread && 'font-semibold')}>{notice.title}</span>
          <span className="truncate text-sm text-ink-2">{line}</span>
        </span>
        {time}
      </button>
    </li>
  );
}

export function NotificationsList({ className }: { className?: string }) {
  const { live, units } = useZaz();
  const feed = useNoticesFeed();
  const { notices, unread } = useNotices();
  const reader = useSelectedParam('read');
  const [expanded, setExpanded] = useState(false);

  const markAllRead = () => {
    digestActions.markSeen({ kinds: ['announcement', 'mark'] });
    feedActions.seeAllMessages();
  };
  const tryAgain = () => void refreshNotices(units.map((u) => u.code));

  let body;
  if (!live.canvasConfigured)
    body = (
      <p className="text-md text-ink-2">
        Announcements, messages and released marks show here once Canvas is connected.
      </p>
    );
  else if (live.state === 'live' && feed.state !== 'ready' && notices.length === 0)
    body = <Skeleton data-slot="notices-loading" className="h-24" />;
  else if (notices.length === 0)
    body = (
      <p className="text-md text-ink-2">
        Nothing new. Announcements, messages and released marks from your units show here.
      </p>
    );
  else {
    const shown = expanded ? notices : notices.slice(0, noticesShown);
    body = (
      <>
        <ul className="flex flex-col">
          {shown.map((n) => (
            <NoticeRow key={n.id} notice={n} />
          ))}
        </ul>
        {notices.length > noticesShown ? (
          <Button variant="text" size="sm" onClick={() => setExpanded((e) => !e)}>
            {expanded ? 'Show fewer' : `Show all ${notices.length}`}
          </Button>
        ) : null}
      </>
    );
  }

  const failures = live.canvasConfigured && (feed.postsFailed.length > 0 || feed.inboxFailed);
  return (
    <section
      data-slot="notifications"
      aria-label="Notifications"
      className={cn('flex flex-col gap-2', className)}
    >
      <header className="flex items-center gap-2">
        <h2 className="type-label text-ink">Notifications</h2>
        <span className="ms-auto flex gap-1">
          <Button variant="text" size="sm" onClick={() => reader.open('all')}>
            All announcements
          </Button>
          {unread > 0 ? (
            <Button variant="text" size="sm" onClick={markAllRead}>
              Mark all read
            </Button>
          ) : null}
        </span>
      </header>
      {body}
      {failures ? (
        <div data-slot="notices-failed" className="flex flex-wrap items-center gap-2 text-sm text-ink-2">
          {feed.postsFailed.length > 0 ? (
            <span>Could not read announcements for {joinAnd(feed.postsFailed)}.</span>
          ) : null}
          {feed.inboxFailed ? <span>Canvas messages did not load.</span> : null}
          <Button variant="text" size="sm" onClick={tryAgain}>
            Try again
          </Button>
        </div>
      ) : null}
    </section>
  );
}

export function NotificationsBell() {
  const { unread } = useNotices();
  const label = unread > 0 ? `Notifications, ${unread} unread` : 'Notifications';
  return (
    <Popover.Root>
      <Popover.Trigger
        aria-label={label}
        data-slot="notifications-bell"
        className="relative inline-flex size-8 items-center justify-center rounded-full text-ink-2 hover:bg-hover hover:text-ink"
      >
        <Bell className="size-4" aria-hidden="true" />
        {unread > 0 ? (
          <span aria-hidden="true" className="absolute top-1.5 right-1.5 size-2 rounded-full bg-accent" />
        ) : null}
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Positioner side="bottom" align="end" sideOffset={6} className="z-50">
          <Popover.Popup className="w-[360px] max-w-[90vw] rounded-xl bg-surface p-4 shadow-float outline-none">
            <NotificationsList />
          </Popover.Popup>
        </Popover.Positioner>
      </Popover.Portal>
    </Popover.Root>
  );
}
