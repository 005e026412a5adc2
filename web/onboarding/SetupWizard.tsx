import { useEffect, useState, type ReactNode } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { ArrowLeft, Check } from 'lucide-react';
import { Button, ConnectionStatus, cn } from '../ui';
import { HelpLink } from '../help/HelpMessageDialog';
import { canvasHosts, universityOfCanvasUrl } from '../study/canvasHosts';
import { readSettings } from '../settings/settings';
import { paths } from '../shell/paths';
import {
  isConnected,
  setupConnections,
  setupSteps,
  skipNote,
  stepFromParam,
  stepLabel,
  stepStatus,
  stepTitles,
  type SetupConnection,
  type SetupStep,
} from './setup';
import { storeUniversityChoice } from './universities';
import { storedTimetable } from './setupStore';
import { UniversityPicker, useUniversity } from './UniversityPicker';
import { useSetupWizard } from './useSetupWizard';
import { readTourSeen, tourStore } from './tour/tourStore';

const fieldTags = new Set(['INPUT', 'TEXTAREA', 'SELECT', 'BUTTON', 'A']);

function Footer({
  step,
  onBack,
  skipElement,
  primary,
  note,
}: {
  step: SetupStep;
  onBack?: () => void;
  skipElement?: ReactNode;
  primary: ReactNode;
  note?: ReactNode;
}) {
  return (
    <div className="mt-6 flex flex-col gap-3">
      <div className="flex items-center gap-2">
        {onBack ? (
          <Button variant="ghost" onClick={onBack}>
            <ArrowLeft aria-hidden="true" />
            Back
          </Button>
        ) : null}
        {skipElement}
        <div className="ml-auto">{primary}</div>
      </div>
      {note ? <p className="text-sm text-ink-3">{note}</p> : null}
      <HelpLink context={{ where: `wizard:${step}` }} />
    </div>
  );
}

const Title = ({ children }: { children: ReactNode }) => <h1 className="type-title text-ink">{children}</h1>;
const Lead = ({ children }: { children: ReactNode }) => (
  <p className="mt-2 max-w-[62ch] text-md text-ink-2">{children}</p>
);

export function SetupWizard() {
  const wizard = useSetupWizard(storedTimetable());
  const { state, live, liveError } = wizard;
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const [picked, setPicked] = useState<string | null>(null);
  const [storing, setStoring] = useState(false);
  const university = useUniversity();

  useEffect(() => {
    if (!state.ready) return;
    const restart = params.get('restart');
    const step = stepFromParam(params.get('step'));
    if (restart === null && params.get('step') === null) return;
    if (restart !== null) wizard.restart();
    else if (step) wizard.goto(step);
    const next = new URLSearchParams(params);
    next.delete('restart');
    next.delete('step');
    setParams(next, { replace: true });
    // Only once the state is ready.
  }, [state.ready]);

  // Once welcome was done, the stored platform address names the university.
  useEffect(() => {
    if (!state.ready || !state.resolved.includes('welcome') || picked) return;
    readSettings().then(
      (s) => setPicked(universityOfCanvasUrl(s.canvasBaseUrl)?.id ?? null),
      () => {},
    );
  }, [state.ready, state.resolved, picked]);

  const primaryId = 'setup-primary';
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') return;
      if (event.key !== 'Enter' || event.metaKey || event.ctrlKey || event.altKey || event.shiftKey) return;
      const target = event.target as HTMLElement | null;
      if (target && (fieldTags.has(target.tagName) || target.isContentEditable)) return;
      const button = document.getElementById(primaryId) as HTMLButtonElement | null;
      if (button && !button.disabled) {
        event.preventDefault();
        button.click();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  if (!state.ready)
    return (
      <div data-slot="setup-wizard" className="mx-auto max-w-[880px] p-8">
        <div className="flex flex-col gap-3 rounded-2xl bg-surface p-(--pad-hero)" aria-busy="true">
          {[0, 1, 2].map((i) => (
            <div key={i} className="h-4 animate-pulse rounded bg-hover" />
          ))}
        </div>
      </div>
    );

  const canRun = live.desktop && !liveError;
  const platform = canvasHosts.find((h) => h.id === university?.id);
  const connectionStep = (
    step: SetupStep,
    connection: SetupConnection,
    place: string,
    title: string,
    lead: string,
  ) => {
    const connected = isConnected(connection, live);
    return (
      <>
        <Title>{title}</Title>
        <Lead>{lead}</Lead>
        {step === 'canvas' && !connected ? (
          <p className="mt-4 flex flex-wrap items-center gap-2 text-sm text-ink-2">
            {`For ${university?.short ?? platform?.name ?? 'your university'}'s Canvas, at ${platform?.host ?? 'its address'}. Your token only works there.`}
            <Button variant="text" size="sm" onClick={() => wizard.goto('welcome')}>
              Change university
            </Button>
          </p>
        ) : null}
        <Footer
          step={step}
          onBack={wizard.back}
          primary={
            <Button
              id={primaryId}
              size="lg"
              onClick={() => (connected ? wizard.resolve(step) : wizard.skip(step))}
            >
              Continue
            </Button>
          }
          note={connected ? undefined : skipNote([connection], place)}
        />
      </>
    );
  };

  let body: ReactNode;
  switch (state.step) {
    case 'welcome':
      body = (
        <>
          <Title>Lumora runs on this Mac</Title>
          <Lead>
            Lumora pulls your Canvas units, assessments, rubrics and announcements into one place, keeps your
            notes as plain Markdown files in a folder you choose, and lets you ask Vessa about them. Setup is
            five short steps: Canvas, your timetable, where your notes live, AI, and a check that it all
            works. Connect what you have and skip the rest.
          </Lead>
          <section aria-label="Which zaz are you at?" className="mt-6 flex flex-col gap-3">
            <h2 className="border-b border-line pb-2 type-section text-ink">Which zaz are you at?</h2>
            <UniversityPicker
              picked={picked}
              disabled={storing}
              onPick={(row) => {
                setStoring(true);
                setPicked(row.id);
                storeUniversityChoice(row)
                  .catch(() => {})
                  .finally(() => setStoring(false));
              }}
            />
          </section>
          <p className="mt-4 text-sm text-ink-3">
            Lumora is an independent student project, not officially affiliated with or endorsed by any
            university.
          </p>
          {live.desktop && liveError ? (
            <div role="alert" className="mt-4 flex items-center gap-3 rounded-lg bg-surface-2 p-4">
              <div className="flex-1">
                <p className="font-semibold text-warn">
                  Lumora can't reach your Keychain, so keys can't be saved.
                </p>
                <p className="text-sm text-ink-2">Try relaunching the app.</p>
              </div>
              <Button variant="outline" onClick={() => void wizard.refreshLive().catch(() => {})}>
                Retry
              </Button>
            </div>
          ) : !live.desktop ? (
            <div role="note" className="mt-4 rounded-lg bg-surface-2 p-4">
              <p className="font-semibold text-ink">Setup needs the Lumora desktop app.</p>
              <p className="text-sm text-ink-2">
                This browser view cannot reach your Keychain, so nothing can be connected or saved here.
              </p>
            </div>
          ) : null}
          <Footer
            step="welcome"
            skipElement={
              canRun ? (
                <Button
                  variant="ghost"
                  onClick={() => {
                    wizard.skip('welcome');
                    void navigate(paths.today());
                  }}
                >
                  Look around first
                </Button>
              ) : undefined
            }
            primary={
              canRun ? (
                <Button
                  id={primaryId}
                  size="lg"
                  disabled={!picked || storing || !canvasHosts.some((h) => h.id === picked)}
                  onClick={() => wizard.resolve('welcome')}
                >
                  Set up Lumora
                </Button>
              ) : (
                <Button
                  id={primaryId}
                  size="lg"
                  onClick={() => {
                    wizard.skip('welcome');
                    void navigate(paths.today());
                  }}
                >
                  Look around first
                </Button>
              )
            }
            note={
              canRun
                ? picked
                  ? 'You can look around first. Nothing is connected yet, so every page will be empty until you finish setup.'
                  : 'Pick your zaz to set up Lumora, or look around first.'
                : undefined
            }
          />
        </>
      );
      break;
    case 'canvas':
      body = connectionStep(
        'canvas',
        'canvas',
        'Settings, under Connections',
        'Connect Canvas',
        "Lumora reads your units, deadlines, files and marks from Canvas with an access token, a key you make in Canvas in about a minute. It stays in your Mac's Keychain, and Lumora only ever reads: it can't submit or change anything.",
      );
      break;
    case 'study':
      body = connectionStep(
        'study',
        'timetable',
        'Settings, under Connections',
        'Your timetable',
        `Your classes, rooms and times from ${university?.timetable?.name ?? "your university's timetable"}, or any calendar you subscribe to: Outlook, Google, iCloud or another link. The link is checked as you add it.`,
      );
      break;
    case 'notes':
      body = connectionStep(
        'notes',
        'notes',
        'Settings, under Connections',
        'Where your notes live',
        'Lumora keeps your notes as plain files in one folder. Put that folder in iCloud Drive or OneDrive and your notes follow you to your other devices, including Lumora for iPhone when it arrives. A folder you already keep notes in works too: nothing in it is moved.',
      );
      break;
    case 'ai':
      body = connectionStep(
        'ai',
        'ai',
        'Settings',
        'Set up AI',
        'Vessa answers questions about your units, files and notes, and nothing goes to an AI until you press something. Use your own key, or carry on without AI: everything else works either way.',
      );
      break;
    default:
      body = (
        <>
          <Title>You're set up</Title>
          {!live.desktop ? (
            <div role="note" className="mt-4 rounded-lg bg-surface-2 p-4">
              <p className="font-semibold text-ink">Setup needs the Lumora desktop app.</p>
              <p className="text-sm text-ink-2">
                This browser view cannot reach your Keychain, so there is nothing saved to show.
              </p>
            </div>
          ) : null}
          <ul className="mt-4 flex flex-col divide-y divide-line">
            {setupConnections.map((c) => {
              const on = isConnected(c.id, live);
              return (
                <li key={c.id} data-connection={c.id} className="flex items-center gap-3 py-3">
                  <div className="flex min-w-0 flex-1 flex-col">
                    <span className="font-semibold text-ink-1">{c.label}</span>
                    {on ? null : <span className="text-sm text-ink-3">{c.missingWithout}</span>}
                  </div>
                  <ConnectionStatus status={on ? 'connected' : 'off'} />
                  {on ? null : (
                    <Button variant="text" size="sm" onClick={() => wizard.goto(c.step)}>
                      Set up
                    </Button>
                  )}
                </li>
              );
            })}
          </ul>
          <p className="mt-4 text-sm text-ink-3">
            Keys live in your macOS Keychain. Change any of this in Settings, under Connections.
            {readTourSeen() ? null : ' Open Today starts a one-minute tour of the app, which you can skip.'}
          </p>
          <Footer
            step="finish"
            onBack={wizard.back}
            skipElement={
              <Button
                variant="ghost"
                onClick={() => {
                  wizard.complete();
                  void navigate(paths.settings());
                }}
              >
                Open Settings
              </Button>
            }
            primary={
              <Button
                id={primaryId}
                size="lg"
                onClick={() => {
                  wizard.complete();
                  // The tour starts before the move, so Today opens with it.
                  if (!readTourSeen()) tourStore.start('setup');
                  void navigate(paths.today());
                }}
              >
                Open Today
              </Button>
            }
          />
        </>
      );
  }

  const current = setupSteps.indexOf(state.step);
  return (
    <div data-slot="setup-wizard" className="min-h-screen bg-ground">
      <div className="h-(--titlebar-height,28px)" data-drag-region="" />
      <div className="mx-auto flex max-w-[880px] flex-col gap-6 px-6 pb-10">
        <header className="flex items-center gap-3">
          <span className="rounded-lg bg-white p-1">
            <img src="/lumora-logo.png" alt="" className="size-6" />
          </span>
          <span className="font-semibold text-ink">Lumora</span>
          <span className="ml-auto text-sm text-ink-3">{`Setup · ${stepLabel(state.step)}`}</span>
        </header>
        <nav aria-label="Setup steps">
          <ol className="grid grid-cols-6 gap-2">
            {setupSteps.map((step, i) => {
              const status = stepStatus(step, state);
              const reopen =
                status !== 'current' && (i < current || status === 'done' || status === 'skipped');
              const label = (
                <>
                  <span className="flex items-center gap-1 text-sm">
                    {status === 'done' ? <Check aria-hidden="true" className="size-3.5" /> : null}
                    {stepTitles[step]}
                  </span>
                  <span
                    className={cn('mt-1 block h-1 rounded-full', i <= current ? 'bg-ink-1' : 'bg-line')}
                  />
                </>
              );
              return (
                <li key={step} aria-current={status === 'current' ? 'step' : undefined}>
                  {reopen ? (
                    <button
                      type="button"
                      className="w-full text-left text-ink-2"
                      aria-label={`${stepTitles[step]}${status === 'skipped' ? ', skipped, reopen it' : ', done, reopen it'}`}
                      onClick={() => wizard.goto(step)}
                    >
                      {label}
                    </button>
                  ) : (
                    <div className={status === 'current' ? 'text-ink-1' : 'text-ink-3'}>{label}</div>
                  )}
                </li>
              );
            })}
          </ol>
        </nav>
        <main className="rounded-2xl bg-surface p-(--pad-hero) shadow-card">{body}</main>
      </div>
    </div>
  );
}
