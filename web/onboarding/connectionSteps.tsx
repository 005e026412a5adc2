// The setup steps that connect a source: the learning platform, the timetable and the notes
// folder, each with the same rows as Settings in their flat form.

import { useEffect, useState, type ReactNode } from 'react';
import { Button } from '../ui/button';
import type { ConnectionTone } from '../ui/status';
import { canvasTokenFix, isTokenRejected } from '../platform/canvasAdvice';
import { useCanvasBaseUrl, useCanvasConnect } from '../platform/canvasConnect';
import { useCanvasFeed } from '../platform/canvasFeed';
import { universityOfCanvasUrl } from '../platform/canvasHosts';
import { plural } from '../lib/text';
import { tokenExpiryState, useTokenExpiry } from '../platform/tokenExpiry';
import { useZazOptional } from '../study/data/ZazProvider';
import { describeNotesFolder } from '../notes';
import { useSlot } from '../shell/registry';
import { SettingsGroup } from '../ui/settingsControls';
import { EssentialsBar } from '../ui/essentialsBar';
import { canvasTone, essentialNames } from '../study/data/essentials';
import { readSettings } from '../settings/settings';
import {
  CanvasFeedConnection,
  CanvasTokenExpiryField,
  CanvasTokenField,
  CanvasTokenHelp,
  CloudNotesHelp,
  NotesFolderConnection,
  NotesSyncExplainer,
  TimetableConnection,
  TimetableLinkHelp,
  useNow,
} from '../connections';
import { timeAgo } from '../lib/text';
import { Footer, Lead, setupPrimaryId, Title } from './SetupWizard';
import { skipNote } from './setup';
import { findUniversity } from '../study/terms/universities';
import { useUniversity } from './UniversityPicker';
import type { useSetupWizard } from './useSetupWizard';
import { serviceNames, words } from '../platform/words';

type Wizard = ReturnType<typeof useSetupWizard>;

const place = 'Settings, under Connections';

function Continue({ onClick }: { onClick: () => void }) {
  return (
    <Button id={setupPrimaryId} size="lg" onClick={onClick}>
      Continue
    </Button>
  );
}

/** The university of the stored platform address, its host and the names the steps use. */
function useStoredUniversity() {
  const base = useCanvasBaseUrl();
  const inForce = useUniversity();
  const row = universityOfCanvasUrl(base);
  // The university in force follows the stored address, and also knows a choice made in this page.
  const university = inForce?.canvasHost ? inForce : row ? findUniversity(row.id) : null;
  let host = inForce?.canvasHost ?? base;
  if (!inForce?.canvasHost)
    try {
      host = new URL(base).host;
    } catch {
      // The address itself, when it cannot be read as one.
    }
  return {
    host,
    short: university?.short ?? row?.name ?? 'your university',
    timetable: university?.timetable?.name ?? "your university's timetable",
  };
}

export const canvasSavedNotChecked = 'Your Canvas token is saved, but not checked yet.';

/** The canvas step's status line once a token works. */
export function canvasStatusLine({
  name,
  units,
  deadlines,
  syncedAgo,
}: {
  name?: string | null;
  units: number;
  deadlines: number;
  syncedAgo?: string | null;
}): string {
  let line = `Canvas is connected${name ? ` as ${name}` : ''}.`;
  if (units > 0) line += ` ${plural(units, 'unit')} · ${plural(deadlines, 'deadline')}.`;
  if (syncedAgo) line += ` Synced ${syncedAgo}.`;
  return line;
}

export function CanvasStep({ wizard }: { wizard: Wizard }) {
  const zaz = useZazOptional();
  const check = useCanvasConnect();
  const feed = useCanvasFeed();
  const expiry = useTokenExpiry();
  const now = useNow();
  const stored = useStoredUniversity();
  const [replacing, setReplacing] = useState(false);
  const [feedAsked, setFeedAsked] = useState(false);
  const { live } = wizard;

  const connected = check.passed || !!zaz?.live.canvasConfigured || live.canvas;
  const rejected = !!zaz && zaz.live.state === 'error' && !!zaz.live.error && isTokenRejected(zaz.live.error);
  const expired =
    connected && !check.passed && (rejected || tokenExpiryState(expiry, now).kind === 'expired');
  // A saved token the platform never answered for (offline, or a server error) is not yet known
  // to work; the failures that leave no token behind carry no next step.
  const unchecked =
    connected &&
    !expired &&
    !check.passed &&
    ((check.outcome.state === 'failed' && !!check.outcome.fix.next) ||
      (!!zaz && zaz.live.state === 'error' && !zaz.live.syncedAt));
  const working = connected && !expired;

  const connect = async () => {
    if (await check.connect()) {
      setReplacing(false);
      void wizard.refreshLive().catch(() => {});
    }
  };

  let body: ReactNode;
  if (expired && !replacing)
    body = (
      <div role="alert" className="mt-4 flex flex-wrap items-center gap-3 rounded-lg bg-surface-2 p-4">
        <div className="min-w-0 flex-1">
          <p className="font-semibold text-warn">Your Canvas token has expired.</p>
          <p className="text-sm text-ink-2">
            Canvas tokens last 90 days at most. Make a new one and paste it here; nothing in Lumora is lost.
          </p>
        </div>
        <Button variant="outline" onClick={() => setReplacing(true)}>
          Make a new one
        </Button>
      </div>
    );
  else if (unchecked && !replacing) {
    const fix = check.outcome.state === 'failed' ? check.outcome.fix : canvasTokenFix(zaz?.live.error);
    body = (
      <div role="status" className="mt-4 flex flex-col gap-1 rounded-lg bg-surface-2 p-4">
        <p className="flex flex-wrap items-center gap-2 font-semibold text-warn">
          {canvasSavedNotChecked}
          <Button variant="text" size="sm" onClick={() => setReplacing(true)}>
            Replace token
          </Button>
        </p>
        <p className="text-sm text-ink-2">{`${fix.title} ${fix.body}`}</p>
      </div>
    );
  } else if (working && !replacing) {
    const deadlines = zaz?.assessments.filter((a) => !a.manual).length ?? 0;
    const line =
      check.outcome.state === 'passed'
        ? check.outcome.line
        : canvasStatusLine({
            name: zaz?.live.me?.name,
            units: zaz?.units.length ?? 0,
            deadlines,
            syncedAgo: zaz?.live.syncedAt ? timeAgo(zaz.live.syncedAt, now) : null,
          });
    body = (
      <div className="mt-4 flex flex-col gap-3">
        <p role="status" className="flex flex-wrap items-center gap-2 text-md text-good">
          {line}
          {check.passed ? null : (
            <Button variant="text" size="sm" onClick={() => setReplacing(true)}>
              Replace token
            </Button>
          )}
        </p>
        <CanvasTokenExpiryField />
      </div>
    );
  } else
    body = (
      <div className="mt-4 flex flex-col gap-4">
        <CanvasTokenHelp
          startOpen
          compact
          onDone={() => document.querySelector<HTMLInputElement>('input[name="canvas-token"]')?.focus()}
          school={
            <p className="flex flex-wrap items-center gap-2 text-sm text-ink-2">
              {`For ${stored.short}'s Canvas, at ${stored.host}. Your token only works there.`}
              <Button variant="text" size="sm" onClick={() => wizard.goto('welcome')}>
                Change university
              </Button>
            </p>
          }
        />
        <CanvasTokenField
          check={check}
          action={
            <Button variant="outline" disabled={check.busy} onClick={() => void connect()}>
              {check.busy ? 'Checking' : 'Connect'}
            </Button>
          }
        />
        {replacing && connected ? (
          <div>
            <Button
              variant="text"
              size="sm"
              onClick={() => {
                setReplacing(false);
                check.reset();
              }}
            >
              Keep the token I have
            </Button>
          </div>
        ) : null}
      </div>
    );

  const showFeed = !!feed || feedAsked;
  return (
    <>
      <Title>Connect Canvas</Title>
      <Lead>
        Lumora reads your units, deadlines, files and marks from Canvas with an access token, a key you make
        in Canvas in about a minute. It stays in {words.yourComputers} {words.keyring}, and Lumora only ever
        reads: it can't submit or change anything.
      </Lead>
      {body}
      {showFeed ? (
        <SettingsGroup label="Instead of a token: deadlines only" flat className="mt-6">
          <CanvasFeedConnection flat />
        </SettingsGroup>
      ) : working ? null : (
        <div className="mt-4">
          <Button variant="text" size="sm" onClick={() => setFeedAsked(true)}>
            Can't make a token? Get just your deadlines from the Canvas calendar feed
          </Button>
        </div>
      )}
      <Footer
        step="canvas"
        onBack={wizard.back}
        primary={<Continue onClick={() => (working ? wizard.resolve('canvas') : wizard.skip('canvas'))} />}
        note={working ? undefined : skipNote(['canvas'], place)}
      />
    </>
  );
}

function useEssentials(wizard: Wizard): ConnectionTone[] {
  const zaz = useZazOptional();
  const canvas = zaz ? canvasTone(zaz.live.state) : wizard.live.canvas ? 'connected' : 'off';
  const timetable: ConnectionTone = zaz?.timetable
    ? zaz.live.timetableError
      ? 'attention'
      : 'connected'
    : wizard.live.timetable
      ? 'connected'
      : 'off';
  const notes: ConnectionTone = zaz?.live.vault || wizard.live.vault ? 'connected' : 'off';
  return [canvas, timetable, notes];
}

export function StudyStep({ wizard }: { wizard: Wizard }) {
  const zaz = useZazOptional();
  const stored = useStoredUniversity();
  const essentials = useEssentials(wizard);
  const hasTimetable = zaz ? !!zaz.timetable : wizard.live.timetable;
  return (
    <>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <Title>Your timetable</Title>
        <EssentialsBar statuses={essentials} names={essentialNames} />
      </div>
      <Lead>
        {`Your classes, rooms and times from ${stored.timetable}, or any calendar you subscribe to: ${serviceNames.calendarsAnywhere} or another link. The link is checked as you add it.`}
      </Lead>
      {hasTimetable ? null : (
        <div className="mt-4">
          <TimetableLinkHelp />
        </div>
      )}
      {zaz ? (
        <SettingsGroup label="Your week" flat className="mt-6">
          <TimetableConnection flat walkthrough={hasTimetable} />
        </SettingsGroup>
      ) : null}
      <Footer
        step="study"
        onBack={wizard.back}
        primary={<Continue onClick={() => (hasTimetable ? wizard.resolve('study') : wizard.skip('study'))} />}
        note={hasTimetable ? undefined : skipNote(['timetable'], place)}
      />
    </>
  );
}

export function NotesStep({ wizard }: { wizard: Wizard }) {
  const zaz = useZazOptional();
  const folderSet = !!zaz?.live.vault || !!wizard.live.vault;
  const [path, setPath] = useState<string | null>(null);
  const vaultName = zaz?.live.vault?.name ?? wizard.live.vault;

  // The folder's own path says how it syncs; read again whenever the folder changes.
  useEffect(() => {
    let gone = false;
    if (!folderSet) {
      setPath(null);
      return;
    }
    readSettings().then(
      (s) => {
        if (!gone) setPath(s.vaultPath ?? null);
      },
      () => {},
    );
    return () => {
      gone = true;
    };
  }, [folderSet, vaultName]);

  const cloud = (describeNotesFolder(path)?.place ?? 'local') !== 'local';
  const ImportNotes = useSlot('ImportNotes');
  return (
    <>
      <Title>Where your notes live</Title>
      <Lead>
        Lumora keeps your notes as plain files in one folder. Put that folder {words.notesCloudPlace} and your
        notes follow you to your other devices, including Lumora for iPhone when it arrives. A folder you
        already keep notes in works too: nothing in it is moved.
      </Lead>
      {folderSet ? null : (
        <div className="mt-4">
          <CloudNotesHelp />
        </div>
      )}
      {zaz ? (
        <SettingsGroup label="Your notes" flat className="mt-6">
          <NotesFolderConnection flat startOpen />
        </SettingsGroup>
      ) : null}
      {folderSet && ImportNotes ? (
        <section className="mt-6" aria-labelledby="wizard-import-title">
          <h3 id="wizard-import-title" className="font-semibold">
            Bring your existing notes (optional)
          </h3>
          <p className="mb-3 text-ink-2">
            Already have notes in other folders? Bring them in now, so the weeks you have already done are not
            empty. Skip this and you can do it any time from Brain.
          </p>
          <ImportNotes embedded primary={false} onClose={() => {}} />
        </section>
      ) : null}
      {folderSet && cloud ? (
        <div className="mt-6">
          <NotesSyncExplainer cloud />
        </div>
      ) : null}
      <Footer
        step="notes"
        onBack={wizard.back}
        primary={<Continue onClick={() => (folderSet ? wizard.resolve('notes') : wizard.skip('notes'))} />}
        note={folderSet ? undefined : skipNote(['notes'], place)}
      />
    </>
  );
}
