import { useEffect, useRef, useState, type ReactNode } from 'react';
import { motion } from 'motion/react';
import { useNavigate, useSearchParams } from 'react-router';
import { ArrowLeft, Check } from 'lucide-react';
import { Button, cn } from '../ui';
import { useMotionAllowed } from '../ui/media';
import { panelTweens } from '../ui/motion';
import { useAtmosphere } from '../shell/atmosphere';
import { AtmosphereBand } from '../shell/band/AtmosphereBand';
import { useFullscreenFlag, WindowDragRegion } from '../shell/layout/WindowDrag';
import { HelpLink } from '../help/HelpMessageDialog';
import { canvasHosts, universityOfCanvasUrl } from '../platform/canvasHosts';
import { readSettings } from '../settings/settings';
import { paths } from '../shell/paths';
import {
  setupSteps,
  skipNote,
  stepFromParam,
  stepLabel,
  stepStatus,
  stepTitles,
  type SetupStep,
} from './setup';
import { storeUniversityChoice } from '../study/terms/universities';
import { storedTimetable } from './setupStore';
import { UniversityPicker } from './UniversityPicker';
import { useSetupWizard } from './useSetupWizard';
import { AiStep } from './AiStep';
import { FinishStep } from './FinishStep';
import { CanvasStep, NotesStep, StudyStep } from './connectionSteps';
import { words } from '../platform/words';

/** The step's primary button, which Enter presses. */
export const setupPrimaryId = 'setup-primary';

const fieldTags = new Set(['INPUT', 'TEXTAREA', 'SELECT', 'BUTTON', 'A']);

export function Footer({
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

/** The step's content, sliding 16 px in from the side of travel with a fade when motion is allowed. */
function StepSlide({
  step,
  travel,
  animate,
  children,
}: {
  step: SetupStep;
  travel: number;
  animate: boolean;
  children: ReactNode;
}) {
  const side = travel > 0 ? 'forward' : travel < 0 ? 'back' : undefined;
  if (!animate || !side)
    return (
      <div key={step} data-slot="setup-step" data-step={step}>
        {children}
      </div>
    );
  return (
    <motion.div
      key={step}
      data-slot="setup-step"
      data-step={step}
      data-travel={side}
      initial={{ opacity: 0, x: travel * 16 }}
      animate={{ opacity: 1, x: 0 }}
      transition={panelTweens.panel}
    >
      {children}
    </motion.div>
  );
}

export const Title = ({ children }: { children: ReactNode }) => (
  <h1 className="type-title text-ink">{children}</h1>
);
export const Lead = ({ children }: { children: ReactNode }) => (
  <p className="mt-2 max-w-[62ch] text-md text-ink-2">{children}</p>
);

export function SetupWizard() {
  const wizard = useSetupWizard(storedTimetable());
  const { state, live, liveError } = wizard;
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const [picked, setPicked] = useState<string | null>(null);
  const [storing, setStoring] = useState(false);
  const { atmosphere } = useAtmosphere();
  const motionOk = useMotionAllowed();
  useFullscreenFlag();
  // The side a step comes in from follows the direction of travel through the steps.
  const travel = useRef<{ step: SetupStep; dir: number }>({ step: state.step, dir: 0 });
  if (travel.current.step !== state.step)
    travel.current = {
      step: state.step,
      dir: Math.sign(setupSteps.indexOf(state.step) - setupSteps.indexOf(travel.current.step)),
    };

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

  const primaryId = setupPrimaryId;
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
  let body: ReactNode;
  switch (state.step) {
    case 'welcome':
      body = (
        <>
          <Title>Lumora runs on {words.thisComputer}</Title>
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
                  Lumora can't reach your {words.keyring}, so keys can't be saved.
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
                This browser view cannot reach your {words.keyring}, so nothing can be connected or saved
                here.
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
      body = <CanvasStep wizard={wizard} />;
      break;
    case 'study':
      body = <StudyStep wizard={wizard} />;
      break;
    case 'notes':
      body = <NotesStep wizard={wizard} />;
      break;
    case 'ai':
      body = (
        <AiStep
          liveAi={live.ai}
          footer={(connected) => (
            <Footer
              step="ai"
              onBack={wizard.back}
              primary={
                <Button
                  id={primaryId}
                  size="lg"
                  onClick={() => (connected ? wizard.resolve('ai') : wizard.skip('ai'))}
                >
                  Continue
                </Button>
              }
              note={connected ? undefined : skipNote(['ai'], 'Settings')}
            />
          )}
        />
      );
      break;
    default:
      body = (
        <FinishStep
          live={live}
          title={(bar) => (
            <div className="flex flex-wrap items-center justify-between gap-3">
              <Title>You're set up</Title>
              {bar}
            </div>
          )}
          onSetUp={wizard.goto}
          footer={(finish) => (
            <Footer
              step="finish"
              onBack={wizard.back}
              skipElement={
                <Button
                  variant="ghost"
                  onClick={() => {
                    wizard.complete();
                    finish('settings');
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
                    finish('today');
                    void navigate(paths.today());
                  }}
                >
                  Open Today
                </Button>
              }
            />
          )}
        />
      );
  }

  const current = setupSteps.indexOf(state.step);
  return (
    <div data-slot="setup-wizard" className="relative isolate flex min-h-screen flex-col bg-ground">
      {atmosphere !== 'off' ? (
        <div aria-hidden="true" className="pointer-events-none fixed inset-0 -z-10">
          <AtmosphereBand hue={atmosphere} shape="full" />
        </div>
      ) : null}
      <div className="relative h-(--titlebar-h) shrink-0">
        <WindowDragRegion />
      </div>
      <div className="mx-auto flex w-full max-w-[880px] flex-1 flex-col gap-6 px-6 pb-10">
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
        <div className="flex flex-1 flex-col justify-center">
          <main className="overflow-hidden rounded-2xl bg-surface p-(--pad-hero) shadow-card">
            <StepSlide step={state.step} travel={travel.current.dir} animate={motionOk}>
              {body}
            </StepSlide>
          </main>
        </div>
      </div>
    </div>
  );
}
