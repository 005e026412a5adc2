// The drawer of the units' announcements: every unit's recent posts, newest first, with the post
// the student opened highlighted and in view.
import { useEffect, useRef } from 'react';
import { openExternalUrl } from '../bridge/opener';
import { plural } from '../lib/text';
import { announcementKey } from '../notifications/notices';
import { announcementsUrl, useAnnouncements } from '../platform/announcements';
import { useCanvasBaseUrl } from '../platform/canvasConnect';
import { PageLink } from '../shell/PageLink';
import { paths } from '../shell/paths';
import type { ZazValue } from '../study/data/ZazProvider';
import { shortDateYear, timeHHMM } from '../study/terms/dates';
import { Button, Skeleton, Tag, cn } from '../ui';
import { Drawer } from './Drawer';

/** "<date>, <HH:MM>", the year only when it is not this year's. */
export const postedText = (posted: Date | null, now: Date) =>
  posted ? `${shortDateYear(posted, now)}, ${timeHHMM(posted)}` : 'Date not given';

export function AnnouncementsDrawer({
  id,
  now,
  data,
  onClose,
}: {
  id: string | null;
  now: Date;
  data: ZazValue;
  onClose: () => void;
}) {
  const base = useCanvasBaseUrl();
  const connected = data.live.canvasConfigured;
  const codes = data.units.map((u) => u.code);
  const open = id !== null;
  const { load, retry } = useAnnouncements(open && connected && codes.length > 0, codes);
  const chosen = useRef<HTMLElement>(null);
  const ready = load.phase === 'ready' ? load : null;
  const shown = ready && id && id !== 'all' ? ready.posts.find((p) => announcementKey(p) === id) : undefined;
  const course = shown ? data.units.find((u) => u.code === shown.unit)?.courseId : undefined;
  const link = shown ? announcementsUrl(base, course) : null;

  useEffect(() => {
    chosen.current?.scrollIntoView?.({ block: 'nearest' });
  }, [shown]);

  const unitsCount = ready ? new Set(ready.posts.map((p) => p.unit)).size : 0;
  const meta = ready ? `${ready.posts.length} from ${plural(unitsCount, 'unit')}` : 'Canvas';

  let body;
  if (!connected)
    body = (
      <p className="text-ink-2">
        Announcements come from Canvas. Connect it to read them here.{' '}
        <PageLink to={paths.settings('connections')}>Open settings</PageLink>
      </p>
    );
  else if (codes.length === 0)
    body = <p className="text-ink-2">No units yet, so there are no announcements to read.</p>;
  else if (load.phase === 'loading')
    body = (
      <div aria-busy="true" className="flex flex-col gap-3">
        {[0, 1, 2].map((i) => (
          <Skeleton key={i} className="h-20" />
        ))}
      </div>
    );
  else if (load.phase === 'error')
    body = (
      <div role="alert" className="flex flex-col items-start gap-2">
        <p className="font-semibold">Announcements did not load</p>
        <p className="text-ink-2">{`${load.message}. Check your Canvas token in Settings, then retry.`}</p>
        <Button size="sm" variant="outline" onClick={retry}>
          Retry
        </Button>
      </div>
    );
  else
    body = (
      <div className="flex flex-col gap-4">
        {load.failed.length > 0 ? (
          <p role="status" className="flex flex-wrap items-center gap-2 text-ink-2">
            {`Could not read ${load.failed.join(', ')}.`}
            <Button size="sm" variant="ghost" onClick={retry}>
              Retry
            </Button>
          </p>
        ) : null}
        {load.posts.length === 0 && load.failed.length === 0 ? (
          <p className="text-ink-2">Your units have not posted any announcements.</p>
        ) : null}
        {load.posts.map((post) => {
          const key = announcementKey(post);
          const here = key === id;
          return (
            <article
              key={key}
              ref={here ? chosen : undefined}
              data-slot="announcement"
              data-current={here || undefined}
              aria-current={here || undefined}
              className={cn('flex flex-col gap-1 rounded-lg p-3', here && 'bg-surface-2 ring-1 ring-action')}
            >
              <p className="flex items-center gap-2 text-sm text-ink-3">
                <Tag tone={data.unitTone[post.unit]}>{post.unit}</Tag>
                {postedText(post.posted, now)}
              </p>
              <h3 className="font-semibold">{post.title}</h3>
              {post.body.length > 0 ? (
                post.body.map((para, i) => (
                  <p key={i} className="select-text">
                    {para}
                  </p>
                ))
              ) : (
                <p className="text-ink-3">No text in this one.</p>
              )}
            </article>
          );
        })}
      </div>
    );

  return (
    <Drawer
      open={open}
      onClose={onClose}
      label="Announcements"
      title="Announcements"
      meta={meta}
      actions={
        link ? (
          <Button variant="outline" onClick={() => void openExternalUrl(link)}>
            Open in Canvas
          </Button>
        ) : undefined
      }
    >
      {body}
    </Drawer>
  );
}
