import { useEffect, useState } from 'react';
import { getVersion } from '../bridge';
import { Button } from '../ui/button';
import { AlertRow, NoteRow } from '../ui/feedback';
import { SettingsSectionCard } from '../ui/settingsControls';
import type { UpdaterSlot } from '../shell/contracts/updater';
import { useSlot } from '../shell/registry';
import { words } from '../platform/words';

export const signingKeyText =
  'Updates come from the Lumora site and are checked against a signing key built into this app.';

const mismatchText =
  'Lumora asks the Lumora site whether a newer version exists, downloads it, and checks it against a signing key built into this app. Anything that does not match is thrown away and nothing is installed: the copy you are running is untouched, and Lumora says so rather than offering you a restart.';

/** The running version, asked once from the shell. */
function useRunningVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    getVersion().then(
      (v) => live && setVersion(v),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

function RunningText({ version }: { version: string | null | undefined }) {
  return (
    <p className="text-sm text-ink-2">
      {version ? `Lumora ${version} is running on ${words.thisComputer}. ` : ''}
      {signingKeyText}
    </p>
  );
}

function Mismatch() {
  return (
    <details className="text-sm text-ink-2">
      <summary className="cursor-default font-semibold text-ink">
        What happens when a signature does not match
      </summary>
      <p className="mt-1.5">{mismatchText}</p>
    </details>
  );
}

function WithUpdater({ pieces, running }: { pieces: UpdaterSlot; running: string | null }) {
  const { state, check, download, restart } = pieces.useUpdater();
  const location = pieces.useInstallLocation();
  const [moveError, setMoveError] = useState<string | null>(null);
  const stuck = location !== null && !location.canSelfUpdate;
  const version = running ?? state.release?.currentVersion;
  const failed = state.phase === 'failed';
  const notice =
    failed && !(state.failure === 'location' && stuck)
      ? pieces.updateNotice(state.failure ?? 'unknown', state.error)
      : null;
  const { UpdateProgress, ReleaseNotes, MoveToApplicationsButton } = pieces;

  return (
    <SettingsSectionCard
      title="Updates"
      meta={state.phase === 'downloading' ? undefined : pieces.updatePhaseLabel(state)}
      action={
        <Button
          variant="outline"
          size="sm"
          disabled={!pieces.canCheckForUpdate(state)}
          onClick={() => void check(true)}
        >
          {state.phase === 'checking' ? 'Checking' : 'Check for updates'}
        </Button>
      }
    >
      <div className="flex flex-col gap-3 py-3">
        <RunningText version={version} />
        <Mismatch />
        {notice ? (
          notice.loud ? (
            <AlertRow title={notice.title}>{notice.body}</AlertRow>
          ) : (
            <NoteRow title={notice.title}>{notice.body}</NoteRow>
          )
        ) : null}
        {stuck ? (
          <NoteRow
            title="Move Lumora to Applications"
            action={<MoveToApplicationsButton onError={(m) => setMoveError(m ?? null)} />}
          >
            {moveError
              ? pieces.dragToApplicationsHint(moveError)
              : `${pieces.installLocationNotice(location.kind)} Your keys, notes and settings come with it.`}
          </NoteRow>
        ) : null}
        {state.phase === 'downloading' ? (
          <UpdateProgress state={state} />
        ) : state.release ? (
          <div className="flex flex-col gap-1">
            <h4 className="type-body-strong text-ink">Release notes</h4>
            {state.release.notes ? (
              <ReleaseNotes notes={state.release.notes} className="text-sm text-ink-2" />
            ) : (
              <p className="text-sm text-ink-2">No release notes.</p>
            )}
          </div>
        ) : null}
        {(pieces.canInstallUpdate(state) && !stuck) || pieces.isUpdateReady(state) ? (
          <div className="flex flex-wrap gap-2">
            {pieces.canInstallUpdate(state) && !stuck ? (
              <Button onClick={() => void download()}>
                {failed ? 'Try the download again' : 'Download and install'}
              </Button>
            ) : null}
            {pieces.isUpdateReady(state) ? (
              <Button onClick={() => void restart()}>Restart to update</Button>
            ) : null}
          </div>
        ) : null}
      </div>
    </SettingsSectionCard>
  );
}

/** Where updates come from and what the updater is doing; the updater itself lives with the update screens. */
export function UpdatesSettings() {
  const updater = useSlot('updater');
  const running = useRunningVersion();
  if (updater) return <WithUpdater pieces={updater} running={running} />;
  return (
    <SettingsSectionCard
      title="Updates"
      action={
        <Button variant="outline" size="sm" disabled>
          Check for updates
        </Button>
      }
    >
      <div className="flex flex-col gap-3 py-3">
        <RunningText version={running} />
        <Mismatch />
      </div>
    </SettingsSectionCard>
  );
}
