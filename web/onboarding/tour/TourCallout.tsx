// The tour's callout: the counter, title, demo scene, text and the buttons that move the tour.
import { useEffect, useRef } from 'react';
import { motion } from 'motion/react';
import { Button } from '../../ui/button';
import { quickFade } from '../../ui/motion';
import { materialProps } from '../../shell/layout/materials';
import { TourDemo } from './TourDemo';
import type { TourStep } from './tourSteps';

export interface CalloutProps {
  step: TourStep;
  position: number;
  count: number;
  top: number;
  left: number;
  width: number;
  motionOk: boolean;
  onHeight: (h: number) => void;
  onNext: () => void;
  onBack: () => void;
  onSkip: () => void;
  calloutRef: (el: HTMLDivElement | null) => void;
}

export function TourCallout({
  step,
  position,
  count,
  top,
  left,
  width,
  motionOk,
  onHeight,
  onNext,
  onBack,
  onSkip,
  calloutRef,
}: CalloutProps) {
  const own = useRef<HTMLDivElement | null>(null);
  const primary = useRef<HTMLButtonElement>(null);
  const first = position === 1;
  const last = position === count;
  useEffect(() => {
    primary.current?.focus({ preventScroll: true });
  }, []);
  useEffect(() => {
    const el = own.current;
    if (!el) return;
    onHeight(el.getBoundingClientRect().height || 240);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => onHeight(el.getBoundingClientRect().height || 240));
    observer.observe(el);
    return () => observer.disconnect();
  }, [onHeight]);
  const titleId = `tour-title-${step.id}`;
  return (
    <motion.div
      ref={(el) => {
        own.current = el;
        calloutRef(el);
      }}
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
      data-tour-step={step.id}
      {...materialProps('popover', 'fixed flex flex-col gap-3 rounded-2xl p-5 shadow-float')}
      style={{ top, left, width }}
      initial={motionOk ? { opacity: 0, y: 6 } : { opacity: 0 }}
      animate={{ opacity: 1, y: 0 }}
      exit={{ opacity: 0 }}
      transition={motionOk ? { duration: 0.18, ease: [0.2, 0, 0, 1] } : quickFade}
    >
      <span className="num text-xs text-ink-3">{`${position} of ${count}`}</span>
      <h2 id={titleId} className="type-section text-ink">
        {step.title}
      </h2>
      {step.demo ? <TourDemo scene={step.demo} /> : null}
      <p className="text-md text-ink-2">{step.body}</p>
      {step.points?.length ? (
        <ul className="flex list-disc flex-col gap-1 pl-5 text-md text-ink-2">
          {step.points.map((p) => (
            <li key={p}>{p}</li>
          ))}
        </ul>
      ) : null}
      {step.note ? <p className="text-sm text-ink-3">{step.note}</p> : null}
      <div className="mt-1 flex items-center gap-2">
        {last ? null : (
          <Button variant="ghost" size="sm" onClick={onSkip}>
            {first ? 'Skip tour' : 'Skip'}
          </Button>
        )}
        <span className="flex-1" />
        {first ? null : (
          <Button variant="ghost" size="sm" onClick={onBack}>
            Back
          </Button>
        )}
        <Button ref={primary} variant="primary" size="sm" onClick={onNext}>
          {first ? 'Show me around' : last ? 'Done' : 'Next'}
        </Button>
      </div>
    </motion.div>
  );
}
