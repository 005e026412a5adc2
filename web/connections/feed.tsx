// The platform's calendar feed: deadlines without a token, for when tokens are switched off.

import type { ReactNode } from 'react';
import { Button } from '../ui/button';
import { calendarLinkFix, FeedError } from '../platform/canvasAdvice';
import { useCanvasBaseUrl } from '../platform/canvasConnect';
import {
  clearCanvasFeed,
  refreshCanvasFeed,
  subscribeCanvasFeed,
  useCanvasFeed,
} from '../platform/canvasFeed';
import { foundText } from './connectionTexts';
import { ConnectionRow } from '../ui/connectionRow';
import { SetupField } from '../ui/settingsControls';
import { fixActions, InlineFix, type Fix } from '../ui/fix';
import { FixError, fieldWiring } from './checkRun';
import { useConnectionRow } from './useConnectionRow';
import { ConfirmInline } from './ConfirmInline';
import { timeAgo } from '../lib/text';
import { openExternalUrl } from '../bridge';
import { words } from '../platform/words';

export const feedSteps = [
  'Sign in to Canvas.',
  'Open Calendar.',
  'Press Calendar Feed, under the list of calendars.',
  'Copy the link it shows. It ends in .ics.',
] as const;

export const canvasCalendarUrl = (base: string) => `${base.trim().replace(/\/+$/, '')}/calendar`;

const feedFailure = (error: unknown): Fix =>
  error instanceof FeedError ? error.fix : calendarLinkFix(error, 'feed');

export function CanvasFeedConnection({ flat = false }: { flat?: boolean }) {
  const feed = useCanvasFeed();
  const base = useCanvasBaseUrl();
  const row = useConnectionRow('canvas-feed');
  const { form, check, now, primary } = row;

  const problem: Fix | null = check.fix ?? feed?.error ?? null;
  const status = !feed ? 'off' : problem ? 'attention' : 'connected';

  const openForm = () => row.openForm();

  const connect = () =>
    check.run(async () => {
      try {
        const stored = await subscribeCanvasFeed(form.value, base);
        form.hide();
        return `Connected. ${foundText(stored.deadlines)}.`;
      } catch (error) {
        throw new FixError(feedFailure(error));
      }
    });

  const refresh = () =>
    check.run(async () => {
      let next;
      try {
        next = await refreshCanvasFeed();
      } catch (error) {
        throw new FixError(feedFailure(error));
      }
      if (next?.error) throw new FixError(next.error);
      return null;
    });

  const refreshButton = row.refreshButton(refresh);

  let action: ReactNode = null;
  if (row.idle) {
    if (feed && problem) action = fixActions(problem, refreshButton, row.formButton('Fix'), primary);
    else if (feed) action = refreshButton;
    else action = row.formButton('Connect');
  }

  return (
    <ConnectionRow
      id="canvas-feed"
      service="canvas-feed"
      mark="F"
      name="Canvas calendar feed"
      status={status}
      detail={status === 'connected' && feed ? `refreshed ${timeAgo(feed.fetchedAt, now)}` : undefined}
      benefit="Deadlines only, no token needed. A backup if Canvas tokens are switched off."
      found={feed ? foundText(feed.deadlines) : undefined}
      leaves={`Only the feed link, straight from ${words.thisComputer} to Canvas. It carries no token of yours.`}
      action={action}
      menu={row.menu(!!feed, { label: 'Replace link', onSelect: openForm }, 'Remove feed')}
      {...row.rowProps(problem)}
      flat={flat}
    >
      {form.open ? (
        <SetupField
          label="Calendar feed link"
          name="canvas-feed-url"
          {...fieldWiring(form, check, connect)}
          placeholder="Paste the Calendar Feed link"
          submit="Connect"
        >
          {check.fix ? <InlineFix fix={check.fix} /> : null}
          <ol className="flex list-decimal flex-col gap-1 pl-5 text-sm text-ink-2">
            {feedSteps.map((s) => (
              <li key={s}>{s}</li>
            ))}
          </ol>
          <div>
            <Button
              variant="outline"
              size="sm"
              onClick={() => void openExternalUrl(canvasCalendarUrl(base)).catch(() => {})}
            >
              Open Canvas calendar
            </Button>
          </div>
        </SetupField>
      ) : row.confirming ? (
        <ConfirmInline
          question="Remove the calendar feed?"
          detail={`The link and the deadlines it found are removed from ${words.thisComputer}. Canvas itself is not changed.`}
          confirm="Remove"
          onConfirm={() => {
            row.closeQuestion();
            clearCanvasFeed();
            check.reset();
          }}
          onCancel={row.closeQuestion}
        />
      ) : null}
    </ConnectionRow>
  );
}
