import { useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { AlertRow, Button, IconButton, NoteRow, Progress, cn } from '../ui';
import {
  canInstallUpdate,
  checkForUpdate,
  dismissUpdateBanner,
  downloadAndInstallUpdate,
  downloadedOfTotal,
  downloadingText,
  downloadPercent,
  dragToApplicationsHint,
  formatDownloadSize,
  getUpdaterState,
  installLocationNotice,
  installLocationOnce,
  moveAppToApplications,
  noteRunningVersionOnce,
  restartToUpdate,
  scheduleUpdateCheck,
  shouldShowUpdateBanner,
  subscribeUpdater,
  updateBannerKind,
  updateNotice,
  type InstallLocation,
  type UpdaterState,
} from './updater';
import { messageOf } from '../lib/errorText';

export function useUpdater() {
  const state = useSyncExternalStore(subscribeUpdater, getUpdaterState, getUpdaterState);
  useEffect(() => {
    scheduleUpdateCheck();
    void noteRunningVersionOnce();
  }, []);
  return {
    state,
    showBanner: shouldShowUpdateBanner(state),
    check: (manual = true) => checkForUpdate(manual),
    download: downloadAndInstallUpdate,
    restart: restartToUpdate,
    dismiss: dismissUpdateBanner,
  };
}

export function useInstallLocation(): InstallLocation | null {
  const [location, setLocation] = useState<InstallLocation | null>(null);
  useEffect(() => {
    let live = true;
    void installLocationOnce().then((l) => {
      if (live) setLocation(l);
    });
    return () => {
      live = false;
    };
  }, []);
  return location;
}

export function ReleaseNotes({ notes, className }: { notes: string; className?: string }) {
  return <p className={cn('whitespace-pre-line', className)}>{notes}</p>;
}

export function UpdateProgress({
  state,
  className,
}: {
  state: Pick<UpdaterState, 'received' | 'total'>;
  className?: string;
}) {
  const pct = downloadPercent(state);
  const label = downloadingText(state);
  if (pct === null) return <span className={cn('font-semibold text-ink-1', className)}>{label}</span>;
  const ofTotal = downloadedOfTotal(state);
  return (
    <div className={cn('flex max-w-[420px] flex-wrap items-center gap-x-3 gap-y-2', className)}>
      <span className="text-base font-semibold text-ink-1">{label}</span>
      {ofTotal ? <span className="ml-auto text-sm font-medium text-ink-3">{ofTotal}</span> : null}
      <Progress
        inline
        value={pct / 100}
        label={label}
        valueText={`${pct}%, ${ofTotal ?? formatDownloadSize(state.received)}`}
        className="rounded-full bg-line"
        barClassName="bg-ink-1 transition-none"
      />
    </div>
  );
}

// A move that answers success without quitting leaves the button pressable again after this.
export const moveSettleMs = 15000;

export function MoveToApplicationsButton({ onError }: { onError: (message?: string) => void }) {
  const [moving, setMoving] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const press = () => {
    setMoving(true);
    onError(undefined);
    moveAppToApplications().then(
      () => {
        timer.current = setTimeout(() => setMoving(false), moveSettleMs);
      },
      (e: unknown) => {
        onError(messageOf(e));
        setMoving(false);
      },
    );
  };
  return (
    <Button variant="outline" disabled={moving} onClick={press}>
      {moving ? 'Moving' : 'Move to Applications'}
    </Button>
  );
}

export function UpdateBanner({ className }: { className?: string }) {
  const { state, showBanner, check, download, restart, dismiss } = useUpdater();
  const location = useInstallLocation();
  const [moveDismissed, setMoveDismissed] = useState(false);
  // The failure a dismissal of the move note answered; the note stays away until a new one.
  const [dismissedAt, setDismissedAt] = useState<string | null>(null);
  const [moveError, setMoveError] = useState<string | undefined>(undefined);

  const dismissButton = (onClick: () => void) => (
    <IconButton label="Dismiss" onClick={onClick}>
      <X />
    </IconButton>
  );
  const actions = (...items: ReactNode[]) => <div className="flex items-center gap-2">{items}</div>;

  const locationFailure = state.phase === 'failed' && state.failure === 'location';
  const cannotUpdate = !!location && !location.canSelfUpdate;
  if ((cannotUpdate && !moveDismissed) || (locationFailure && dismissedAt !== state.checkedAt)) {
    const text = moveError
      ? dragToApplicationsHint(moveError)
      : `${installLocationNotice(location?.kind ?? '')} Your keys, notes and settings come with it.${
          state.phase === 'available' && state.release
            ? ` Lumora ${state.release.version} installs once it's there.`
            : ''
        }`;
    return (
      <NoteRow
        className={className}
        title="Move Lumora to Applications"
        action={actions(
          <MoveToApplicationsButton key="move" onError={setMoveError} />,
          <span key="x">
            {dismissButton(() => {
              setMoveDismissed(true);
              if (locationFailure) {
                setDismissedAt(state.checkedAt);
                dismiss();
              }
            })}
          </span>,
        )}
      >
        {text}
      </NoteRow>
    );
  }
  if (!showBanner) return null;
  const kind = updateBannerKind(state);
  const version = state.release?.version ?? '';
  const x = <span key="x">{dismissButton(dismiss)}</span>;

  if (kind === 'updated' && state.updated) {
    return (
      <NoteRow className={className} title={`Lumora updated to ${state.updated.version}`} action={actions(x)}>
        {state.updated.notes ? (
          <ReleaseNotes notes={state.updated.notes} className="line-clamp-2" />
        ) : (
          'Your keys, your notes and your folder are where you left them.'
        )}
      </NoteRow>
    );
  }
  if (kind === 'failed') {
    const failure = state.failure ?? 'unknown';
    const notice = updateNotice(failure, state.error);
    const body = moveError && failure === 'location' ? dragToApplicationsHint(moveError) : notice.body;
    const action =
      failure === 'location' ? (
        <MoveToApplicationsButton key="move" onError={setMoveError} />
      ) : canInstallUpdate(state) ? (
        <Button key="again" variant="outline" onClick={() => void download()}>
          Try again
        </Button>
      ) : (
        <Button key="check" variant="outline" onClick={() => void check(true)}>
          Check again
        </Button>
      );
    const Row = notice.loud ? AlertRow : NoteRow;
    return (
      <Row className={className} title={notice.title} action={actions(action, x)}>
        {body}
      </Row>
    );
  }
  if (kind === 'downloading') {
    return (
      <NoteRow className={className} title={`Downloading Lumora ${version}`} action={actions(x)}>
        <UpdateProgress state={state} />
      </NoteRow>
    );
  }
  if (kind === 'ready') {
    return (
      <NoteRow
        className={className}
        title={`Lumora ${version} is installed`}
        action={actions(
          <Button key="restart" variant="outline" onClick={() => void restart()}>
            Restart to update
          </Button>,
          x,
        )}
      >
        Restart Lumora to start using it. Your keys and your notes folder are untouched.
      </NoteRow>
    );
  }
  return (
    <NoteRow
      className={className}
      title={`Lumora ${version} is available`}
      action={actions(
        <Button key="download" variant="outline" onClick={() => void download()}>
          Download and install
        </Button>,
        x,
      )}
    >
      {state.release?.notes ? (
        <ReleaseNotes notes={state.release.notes} className="line-clamp-2" />
      ) : (
        `You are running ${state.release?.currentVersion || 'an older version'}.`
      )}
    </NoteRow>
  );
}
