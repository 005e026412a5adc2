// The learning platform's token: the Canvas row, the help to make a token, the token and expiry
// fields, the new-token dialog, the Today notice and the reminder a week before.

import { useEffect, useId, useState, type ReactNode } from 'react';
import { Button, BusyButton } from '../ui/button';
import { cn } from '../ui/cn';
import { Input } from '../ui/field';
import { Skeleton } from '../ui/feedback';
import { isDesktopApp } from '../bridge';
import { SheetDialog } from '../ui/sheetDialog';
import { canvasTokenFix, isTokenRejected, TokenError } from '../platform/canvasAdvice';
import {
  canvasProfileSettingsUrl,
  canvasTokenSteps,
  connectCanvasToken,
  emptyTokenAdvice,
  useCanvasBaseUrl,
  useCanvasConnect,
} from '../platform/canvasConnect';
import { canvasHosts, universityOfCanvasUrl } from '../platform/canvasHosts';
import { Walkthrough } from '../help/walkthrough';
import { findUniversity } from '../study/terms/universities';
import { clearCanvasCache } from '../platform/canvasSync';
import { foundUnitsText } from './connectionTexts';
import { addDays } from '../study/terms/dates';
import { readStudySetting, secretDelete, secretExists } from '../study/data/studySettings';
import {
  isoDay,
  saveTokenExpiry,
  tokenExpiryNotification,
  tokenExpiryProblem,
  tokenExpiryState,
  tokenExpiryText,
  tokenMaxDays,
  useTokenExpiry,
} from '../platform/tokenExpiry';
import { useZaz, useZazOptional, type ZazValue } from '../study/data/ZazProvider';
import { storeUniversityChoice } from '../study/terms/universities';
import { ConnectionRow } from '../ui/connectionRow';
import { savedNotChecked } from '../ui/status';
import { fixActions, InlineFix, type Fix } from '../ui/fix';
import { SetupField } from '../ui/settingsControls';
import { canvasTone } from '../study/data/essentials';
import { FixError, useNow, fieldWiring } from './checkRun';
import { useConnectionRow } from './useConnectionRow';
import { ConfirmInline } from './ConfirmInline';
import { copyText } from '../lib/clipboard';
import { timeAgo } from '../lib/text';
import { openExternalUrl } from '../bridge';
import { words } from '../platform/words';
import type { RemindersSlots } from '../shell/contracts/reminders';
import { useSlot } from '../shell/registry';

export const noticeHiddenKey = 'lumora.canvas-token.notice-hidden';

const hostOf = (address: string) => {
  try {
    return new URL(address).host;
  } catch {
    return address;
  }
};

/** The "Your university" select: the token only works on the site it was made on. */
export function TokenUniversitySelect() {
  const base = useCanvasBaseUrl();
  const id = useId();
  const [storing, setStoring] = useState(false);
  const current = universityOfCanvasUrl(base);
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="type-label text-ink-3">
        Your university
      </label>
      <select
        id={id}
        value={current?.id ?? ''}
        disabled={storing}
        onChange={(e) => {
          const row = canvasHosts.find((h) => h.id === e.target.value);
          if (!row) return;
          setStoring(true);
          storeUniversityChoice(row)
            .catch(() => {})
            .finally(() => setStoring(false));
        }}
        className="h-9 max-w-sm rounded-md bg-surface-2 px-2 text-md text-ink"
      >
        {current ? null : (
          <option value="" disabled>
            {hostOf(base)}
          </option>
        )}
        {canvasHosts.map((h) => (
          <option key={h.id} value={h.id}>
            {h.name}
          </option>
        ))}
      </select>
      <p className="text-sm text-ink-3">Your token only works with your own university's Canvas.</p>
    </div>
  );
}

export interface CanvasTokenHelpProps {
  startOpen?: boolean;
  compact?: boolean;
  onDone?: () => void;
  school?: ReactNode;
}

/** How to make a token, and the button to the platform's settings page. */
export function CanvasTokenHelp({
  startOpen = false,
  compact = false,
  onDone,
  school,
}: CanvasTokenHelpProps) {
  const base = useCanvasBaseUrl();
  const [line, setLine] = useState<string | null>(null);
  const [film, setFilm] = useState(startOpen);
  const sample = findUniversity(universityOfCanvasUrl(base)?.id)?.sample;
  const open = async () => {
    setLine(null);
    const address = canvasProfileSettingsUrl(base);
    try {
      await openExternalUrl(address);
    } catch {
      setLine(
        (await copyText(address))
          ? "Lumora couldn't open it, so the link is copied. Paste it into your browser."
          : "Lumora couldn't open it. Open Canvas in your browser and follow the steps above.",
      );
    }
  };
  return (
    <div data-slot="canvas-token-help" className={cn('flex flex-col', compact ? 'gap-2' : 'gap-3')}>
      {school ?? <TokenUniversitySelect />}
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h4 className="type-body-strong text-ink">How to make one</h4>
        <Button variant="text" size="sm" aria-expanded={film} onClick={() => setFilm((on) => !on)}>
          {film ? 'Hide the walkthrough' : 'Show me how'}
        </Button>
      </div>
      {film ? (
        <Walkthrough
          flow="canvas-token"
          autoPlay
          canvasHost={hostOf(base)}
          units={sample?.units}
          term={sample?.term}
          onDone={onDone}
        />
      ) : null}
      <ol
        aria-label="Making a Canvas token, step by step"
        className="flex list-decimal flex-col gap-1 pl-5 text-sm text-ink-2"
      >
        {canvasTokenSteps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      <div>
        <Button variant="outline" size="sm" onClick={() => void open()}>
          Open Canvas settings
        </Button>
      </div>
      {line ? (
        <p role="status" className="text-sm text-ink-2">
          {line}
        </p>
      ) : null}
    </div>
  );
}

export type CanvasConnectCheck = ReturnType<typeof useCanvasConnect>;

/** The masked token input with its outcome underneath; Enter connects. */
export function CanvasTokenField({
  check,
  action,
  autoFocus = false,
}: {
  check: CanvasConnectCheck;
  action?: ReactNode;
  autoFocus?: boolean;
}) {
  const id = useId();
  const { outcome } = check;
  return (
    <div data-slot="canvas-token-field" className="flex flex-col gap-2">
      <label htmlFor={id} className="type-label text-ink-3">
        Canvas access token
      </label>
      <div className="flex flex-wrap items-center gap-2">
        <Input
          id={id}
          name="canvas-token"
          type="password"
          autoComplete="off"
          spellCheck={false}
          autoFocus={autoFocus}
          placeholder="Paste the token from Canvas"
          value={check.value}
          disabled={check.busy}
          aria-invalid={outcome.state === 'failed' || undefined}
          onChange={(e) => check.setValue(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== 'Enter') return;
            // The field's own Enter: it neither submits a surrounding form nor presses Continue.
            e.preventDefault();
            e.stopPropagation();
            void check.connect();
          }}
          className="min-w-[16rem] flex-1"
        />
        {action}
      </div>
      {outcome.state === 'running' ? (
        <div>
          <Skeleton className="h-4 w-2/3" />
          <span role="status" className="sr-only">
            Checking the token with Canvas
          </span>
        </div>
      ) : outcome.state === 'passed' ? (
        <p role="status" className="text-sm text-good">
          {outcome.line}
        </p>
      ) : outcome.state === 'failed' ? (
        <InlineFix fix={outcome.fix} />
      ) : null}
    </div>
  );
}

const savedText = (value: string) => (value ? 'Saved.' : "Cleared. Lumora won't remind you.");

/** The date the token stops working, at most 90 days away. */
export function CanvasTokenExpiryField({ compact = false }: { compact?: boolean }) {
  const stored = useTokenExpiry();
  const now = useNow();
  const id = useId();
  const [typed, setTyped] = useState<string | null>(null);
  const [saved, setSaved] = useState<string | null>(null);
  const value = typed ?? stored ?? '';
  const problem = typed === null ? null : tokenExpiryProblem(typed, now);
  const change = (next: string) => {
    setTyped(next);
    setSaved(null);
    if (tokenExpiryProblem(next, now) !== null) return;
    saveTokenExpiry(next).then(
      () => {
        setTyped(null);
        setSaved(savedText(next.trim()));
      },
      () => {},
    );
  };
  return (
    <div
      data-slot="canvas-token-expiry"
      className={cn('flex flex-col gap-1', !compact && 'border-t border-line pt-3')}
    >
      <label htmlFor={id} className="type-label text-ink-3">
        When does it expire?
      </label>
      <div className="flex items-center gap-3">
        <Input
          id={id}
          name="canvas-token-expires"
          type="date"
          min={isoDay(now)}
          max={isoDay(addDays(now, tokenMaxDays))}
          value={value}
          onChange={(e) => change(e.target.value)}
          className="w-48"
        />
        {saved ? (
          <span role="status" className="text-sm text-good">
            {saved}
          </span>
        ) : null}
      </div>
      {problem ? (
        <p role="alert" className="text-sm text-warn">
          {problem}
        </p>
      ) : (
        <p className="text-sm text-ink-3">
          The date you picked in Canvas, at most 90 days away. Lumora reminds you a week before.
        </p>
      )}
    </div>
  );
}

/** A fresh token when the old one expired, without leaving the page. */
export function NewCanvasTokenDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const check = useCanvasConnect();
  const { reset } = check;
  useEffect(() => {
    if (open) reset();
  }, [open, reset]);
  return (
    <SheetDialog
      open={open}
      onOpenChange={(next) => {
        if (!next) onClose();
      }}
      title="Make a new Canvas token"
      description="Canvas tokens last 90 days at most. A new one takes about a minute, and nothing you have in Lumora is lost."
      submitLabel={check.passed ? 'Done' : check.busy ? 'Checking' : 'Connect'}
      disabled={check.busy}
      onSubmit={() => {
        if (check.passed) onClose();
        else void check.connect();
      }}
    >
      {check.passed ? null : <CanvasTokenHelp compact />}
      <CanvasTokenField check={check} />
      {check.passed ? <CanvasTokenExpiryField compact /> : null}
    </SheetDialog>
  );
}

/** The token counts as expired once the platform refuses it or its date has passed. */
export function tokenExpired(live: ZazValue['live'], expiry: string | null, now: Date): boolean {
  const rejected = live.state === 'error' && !!live.error && isTokenRejected(live.error);
  return rejected || tokenExpiryState(expiry, now).kind === 'expired';
}

function readHiddenDay(): string | null {
  try {
    return window.localStorage.getItem(noticeHiddenKey);
  } catch {
    return null;
  }
}

export interface ExpiryNoticeView {
  expired: boolean;
  title: string;
  body: string;
}

/** What the Today notice says, or nothing when it stays hidden. */
export function expiryNotice(
  configured: boolean,
  expired: boolean,
  expiry: string | null,
  now: Date,
  hiddenDay: string | null,
): ExpiryNoticeView | null {
  if (!configured) return null;
  const state = tokenExpiryState(expiry, now);
  if (expired)
    return {
      expired,
      title: 'Your Canvas token has expired.',
      body: "Lumora can't read Canvas until you make a new one. It takes about a minute, and nothing here is lost.",
    };
  if (state.kind !== 'soon' || hiddenDay === isoDay(now)) return null;
  const when = state.days <= 0 ? 'today' : state.days === 1 ? 'tomorrow' : `in ${state.days} days`;
  return {
    expired,
    title: `Your Canvas token expires ${when}.`,
    body: 'Canvas tokens last 90 days at most. Make a new one before then and Canvas keeps syncing.',
  };
}

/** Today's warning before and after the token stops working. */
export function CanvasTokenExpiryNotice({ className }: { className?: string }) {
  const zaz = useZazOptional();
  const expiry = useTokenExpiry();
  const now = useNow();
  const [hiddenDay, setHiddenDay] = useState(readHiddenDay);
  const [dialog, setDialog] = useState(false);
  const notice = expiryNotice(
    !!zaz?.live.canvasConfigured,
    !!zaz && tokenExpired(zaz.live, expiry, now),
    expiry,
    now,
    hiddenDay,
  );
  const dialogElement = <NewCanvasTokenDialog open={dialog} onClose={() => setDialog(false)} />;
  if (!notice) return dialog ? dialogElement : null;
  const putOff = () => {
    const day = isoDay(new Date());
    try {
      window.localStorage.setItem(noticeHiddenKey, day);
    } catch {
      // Hidden for this page all the same.
    }
    setHiddenDay(day);
  };
  return (
    <div
      role="status"
      data-slot="canvas-token-notice"
      className={cn('flex flex-wrap items-center gap-3 rounded-lg bg-surface p-4 shadow-card', className)}
    >
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <p className={cn('type-body-strong', notice.expired ? 'text-warn' : 'text-ink')}>{notice.title}</p>
        <p className="text-sm text-ink-2">{notice.body}</p>
      </div>
      <div className="flex gap-2">
        {notice.expired ? null : (
          <Button variant="ghost" onClick={putOff}>
            Not now
          </Button>
        )}
        <Button variant="primary" onClick={() => setDialog(true)}>
          Make a new one
        </Button>
      </div>
      {dialogElement}
    </div>
  );
}

export const reminderEveryMs = 900_000;

/** Asks Vessa for a desktop notice a week before the token expires; true when it was shown. */
export async function remindTokenExpiry(
  post: NonNullable<RemindersSlots['postVessaNotice']>,
  now: Date = new Date(),
): Promise<boolean> {
  const [expiry, configured] = await Promise.all([
    readStudySetting('canvasTokenExpires').catch(() => undefined),
    secretExists('canvas_token'),
  ]);
  const notice = tokenExpiryNotification(expiry ?? null, now, configured);
  if (!notice) return false;
  return post(notice, now);
}

export function CanvasTokenReminder() {
  const post = useSlot('postVessaNotice');
  useEffect(() => {
    if (!isDesktopApp() || !post) return;
    const remind = () => void remindTokenExpiry(post).catch(() => {});
    remind();
    const timer = setInterval(remind, reminderEveryMs);
    return () => clearInterval(timer);
  }, [post]);
  return null;
}

/** The Canvas row: the token, its sync, its expiry date and its removal. */
export function CanvasConnection({ flat = false }: { flat?: boolean }) {
  const zaz = useZaz();
  const { live } = zaz;
  const row = useConnectionRow('canvas');
  const { form, check, now, primary } = row;
  const [expiryOpen, setExpiryOpen] = useState(false);
  const [dialog, setDialog] = useState(false);
  const expiry = useTokenExpiry();
  const configured = live.canvasConfigured;
  const expiryState = tokenExpiryState(expiry, now);
  const liveError = live.state === 'error' && live.error ? live.error : null;

  const problem: Fix | null =
    check.fix ??
    (liveError
      ? canvasTokenFix(liveError)
      : configured && expiryState.kind === 'expired'
        ? canvasTokenFix('401')
        : null);
  const needsNew =
    !check.fix && ((!!liveError && isTokenRejected(liveError)) || expiryState.kind === 'expired');
  const status =
    check.fix && !configured ? 'off' : problem && configured ? 'attention' : canvasTone(live.state);

  // A saved token the platform never answered for (offline, a server error) is not known to work.
  const unchecked = configured && !needsNew && !live.syncedAt && (!!check.fix?.next || !!liveError);
  const detail =
    status !== 'connected'
      ? unchecked
        ? savedNotChecked
        : undefined
      : live.state === 'syncing'
        ? 'syncing'
        : live.syncedAt
          ? `synced ${timeAgo(live.syncedAt, now)}`
          : undefined;

  const deadlines = zaz.assessments.filter((a) => !a.manual).length;
  const expiryText = expiryState.kind === 'expired' ? '' : tokenExpiryText(expiryState, now);
  const found = configured
    ? [
        zaz.units.length > 0 && live.state !== 'syncing' ? foundUnitsText(zaz.units.length, deadlines) : '',
        expiryText,
      ]
        .filter(Boolean)
        .join(' · ')
    : '';

  const openForm = () => row.openForm();

  const connect = () =>
    check.run(async () => {
      if (!form.value.trim()) throw new FixError(emptyTokenAdvice);
      try {
        const line = await connectCanvasToken(form.value, { refresh: zaz.refresh, onSaved: form.hide });
        form.hide();
        setExpiryOpen(true);
        return line;
      } catch (error) {
        throw new FixError(error instanceof TokenError ? error.fix : canvasTokenFix(error, 'pasted'));
      }
    });

  const syncNow = () =>
    check.run(async () => {
      clearCanvasCache();
      await zaz.refresh();
      return null;
    });

  const disconnect = async () => {
    row.closeQuestion();
    setExpiryOpen(false);
    await secretDelete('canvas_token').catch(() => {});
    clearCanvasCache();
    check.reset();
    await zaz.refresh();
  };

  const syncing = check.busy || live.state === 'syncing';
  const syncButton = (
    <BusyButton
      key="sync"
      variant="outline"
      busy={syncing}
      busyLabel="Syncing"
      onClick={() => void syncNow()}
    >
      Sync now
    </BusyButton>
  );

  let action: ReactNode = null;
  if (row.idle) {
    if (!configured)
      action = (
        <Button variant={primary ? 'primary' : 'outline'} onClick={openForm}>
          Connect
        </Button>
      );
    else if (problem)
      action = fixActions(
        problem,
        syncButton,
        needsNew ? (
          <Button key="new" variant="outline" onClick={() => setDialog(true)}>
            Make a new one
          </Button>
        ) : (
          <Button key="fix" variant="outline" onClick={openForm}>
            Fix
          </Button>
        ),
        primary,
      );
    else action = syncButton;
  }

  const menu = row.menu(configured, { label: 'Replace token', onSelect: openForm }, 'Disconnect', [
    { label: 'Change expiry date', onSelect: () => setExpiryOpen(true) },
  ]);

  return (
    <>
      <ConnectionRow
        id="canvas"
        service="canvas"
        mark="C"
        name="Canvas"
        status={status}
        detail={detail}
        benefit="Units, deadlines, files and marks"
        found={found || undefined}
        leaves={`Your token stays in your ${words.keyring}. Requests go straight from ${words.thisComputer} to Canvas, never through Lumora.`}
        action={action}
        menu={menu}
        {...row.rowProps(problem)}
        flat={flat}
      >
        {form.open ? (
          <SetupField
            label="Canvas access token"
            name="canvas-token"
            {...fieldWiring(form, check, connect)}
            placeholder="Paste the token from Canvas"
            secret
            submit="Connect"
          >
            {check.fix ? <InlineFix fix={check.fix} /> : null}
            <CanvasTokenHelp compact />
          </SetupField>
        ) : row.confirming ? (
          <ConfirmInline
            question="Disconnect Canvas?"
            detail={`Your token is removed from the ${words.keyring}, and units, deadlines and marks from Canvas leave Lumora until you connect again. Your notes and anything you typed in stay.`}
            confirm="Disconnect"
            onConfirm={() => void disconnect()}
            onCancel={row.closeQuestion}
          />
        ) : expiryOpen && (configured || check.passed) ? (
          <div className="flex flex-col gap-2">
            <CanvasTokenExpiryField />
            <div>
              <Button variant="ghost" size="sm" onClick={() => setExpiryOpen(false)}>
                Done
              </Button>
            </div>
          </div>
        ) : null}
      </ConnectionRow>
      <NewCanvasTokenDialog open={dialog} onClose={() => setDialog(false)} />
    </>
  );
}
