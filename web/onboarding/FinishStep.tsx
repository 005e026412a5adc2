import type { ReactNode } from 'react';
import { Button, ConnectionStatus } from '../ui';
import { EssentialsBar } from '../ui/essentialsBar';
import { essentialNames } from '../study/data/essentials';
import { useZazOptional } from '../study/data/ZazProvider';
import { useTokenExpiry } from '../platform/tokenExpiry';
import { useSlot } from '../shell/registry';
import { finishEssentials, finishLines, type FinishAppData } from './finish';
import type { SetupLive, SetupStep } from './setup';
import { tourAtFinish } from './tourAtFinish';
import { words } from '../platform/words';

const notUnchecked = () => false;

export function FinishStep({
  live,
  title,
  footer,
  onSetUp,
}: {
  live: SetupLive;
  title: (bar: ReactNode) => ReactNode;
  /** The footer, given what finishing does besides completing: the data refresh and the tour. */
  footer: (finish: (then: 'today' | 'settings') => void) => ReactNode;
  onSetUp: (step: SetupStep) => void;
}) {
  const zaz = useZazOptional();
  const expiry = useTokenExpiry();
  const aiUnchecked = (useSlot('useAiKeyUnchecked') ?? notUnchecked)();
  const data: FinishAppData | null = zaz
    ? {
        canvasConfigured: zaz.live.canvasConfigured,
        state: zaz.live.state,
        ai: zaz.live.ai,
        vault: zaz.live.vault,
        timetable: !!zaz.timetable,
        timetableError: zaz.live.timetableError,
        error: zaz.live.error,
        syncedAt: zaz.live.syncedAt,
        aiUnchecked,
      }
    : null;
  const lines = finishLines(live, data, expiry, new Date());
  const tourOffered = tourAtFinish.neverSeen();

  const finish = (then: 'today' | 'settings') => {
    void zaz?.refresh().catch(() => {});
    if (then === 'today' && tourOffered) tourAtFinish.start('setup');
  };

  return (
    <>
      {title(<EssentialsBar statuses={finishEssentials(data, live)} names={essentialNames} />)}
      {!live.desktop ? (
        <div role="note" className="mt-4 rounded-lg bg-surface-2 p-4">
          <p className="font-semibold text-ink">Setup needs the Lumora desktop app.</p>
          <p className="text-sm text-ink-2">
            This browser view cannot reach your {words.keyring}, so there is nothing saved to show.
          </p>
        </div>
      ) : null}
      <ul className="mt-4 flex flex-col divide-y divide-line">
        {lines.map((line) => (
          <li key={line.id} data-connection={line.id} className="flex items-center gap-3 py-3">
            <div className="flex min-w-0 flex-1 flex-col">
              <span className="font-semibold text-ink-1">{line.label}</span>
              {line.missing ? <span className="text-sm text-ink-3">{line.missing}</span> : null}
            </div>
            <ConnectionStatus status={line.status}>{line.statusText ?? undefined}</ConnectionStatus>
            {line.setUp ? (
              <Button
                variant="text"
                size="sm"
                aria-label={`Set up ${line.label}`}
                onClick={() => onSetUp(line.step)}
              >
                Set up
              </Button>
            ) : null}
          </li>
        ))}
      </ul>
      <p className="mt-4 text-sm text-ink-3">
        {`Keys live in your ${words.systemKeyring}. Change any of this in Settings, under Connections.`}
        {tourOffered ? ' Open Today starts a one-minute tour of the app, which you can skip.' : null}
      </p>
      {footer(finish)}
    </>
  );
}
