import { useId } from 'react';
import { Button } from '../ui';
import { useSlots } from '../shell/registry';
import { supportAddress, supportMailto } from './help';
import { HelpLink } from './HelpMessageDialog';

const cardClass = 'flex flex-col gap-3 rounded-2xl bg-surface p-(--pad-card) shadow-card';
const textClass = 'max-w-[62ch] text-md text-ink-2';

export function HelpPage() {
  const tourId = useId();
  const messageId = useId();
  const onboarding = useSlots();
  const seen = onboarding.readTourSeen?.() ?? false;
  return (
    <div data-slot="help-page" className="flex flex-col gap-(--gap-card)">
      <section aria-labelledby={tourId} className={cardClass}>
        <h2 id={tourId} className="type-section text-ink">
          The tour
        </h2>
        <p className={textClass}>
          A one-minute walk through Today, Study, Vessa, the AI, Revise and your Brain, pointing at each one
          on screen. Esc leaves it at any point.
        </p>
        <Button
          variant="outline"
          className="self-start"
          disabled={!onboarding.startTour}
          onClick={() => onboarding.startTour?.('settings')}
        >
          {seen ? 'Take the tour again' : 'Take the tour'}
        </Button>
      </section>
      <section aria-labelledby={messageId} className={cardClass}>
        <h2 id={messageId} className="type-section text-ink">
          Send us a message
        </h2>
        <p className={textClass}>
          Stuck on a step, found something broken, or want something added? Write it here and we reply by
          email. Ticking the box adds the app version and the screen you were on, and you see exactly what
          before it goes.
        </p>
        <div className="flex flex-wrap items-center gap-x-5 gap-y-2">
          <HelpLink variant="button" context={{ where: 'settings:help' }} />
          <span className="text-sm text-ink-3">
            {'Or email '}
            <a href={supportMailto} className="text-link underline-offset-2 hover:underline">
              {supportAddress}
            </a>
            {' from your own mail app.'}
          </span>
        </div>
      </section>
    </div>
  );
}
