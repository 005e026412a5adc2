import { useEffect, useRef, type ComponentType, type ReactNode, type Ref, type SVGProps } from 'react';
import { cn } from './cn';
import { iconMotions, partFrames, sampleMs, type IconMotionName } from './iconMotions';
import { motionAllowed } from './motion';

const TRIGGER = 'a, button, [role="button"], [role="link"], [role="tab"], [role="menuitem"]';

/**
 * Plays the named animation on a drawing when the pointer enters the link or button around it,
 * or when that gains keyboard focus; never twice at once, and not at all with reduced motion.
 */
function useIconMotion(name: IconMotionName) {
  const ref = useRef<Element | null>(null);
  useEffect(() => {
    const drawing = ref.current;
    if (!drawing || typeof drawing.animate !== 'function') return;
    const trigger = drawing.closest(TRIGGER) ?? drawing.parentElement;
    if (!trigger) return;
    let running: Animation[] = [];
    const play = () => {
      if (running.length || !motionAllowed()) return;
      for (const m of iconMotions[name]) {
        const target = m.part === 'root' ? drawing : drawing.children[m.part];
        if (!(target instanceof Element)) continue;
        const frames = partFrames(m);
        const style = (target as HTMLElement | SVGElement).style;
        if (m.origin) style.transformOrigin = m.origin;
        if (m.part !== 'root') style.transformBox = 'view-box';
        running.push(
          target.animate(frames, {
            duration: (frames.length - 1) * sampleMs,
            delay: m.delay ?? 0,
            easing: 'linear',
            iterations: 1,
            fill: 'none',
          }),
        );
      }
      const all = running;
      void Promise.allSettled(all.map((a) => a.finished)).then(() => {
        if (running === all) running = [];
      });
    };
    const onFocus = () => {
      if (trigger.matches(':focus-visible')) play();
    };
    trigger.addEventListener('pointerenter', play);
    trigger.addEventListener('focus', onFocus);
    return () => {
      trigger.removeEventListener('pointerenter', play);
      trigger.removeEventListener('focus', onFocus);
      for (const a of running) a.cancel();
      running = [];
    };
  }, [name]);
  return ref;
}

type IconComponent = ComponentType<SVGProps<SVGSVGElement> & { ref?: Ref<SVGSVGElement> }>;

export interface MotionIconProps extends Omit<SVGProps<SVGSVGElement>, 'name' | 'ref'> {
  name: IconMotionName;
  icon: IconComponent;
}

/** An icon that plays its navigation animation. */
export function MotionIcon({ name, icon: Icon, ...props }: MotionIconProps) {
  const ref = useIconMotion(name);
  return <Icon {...props} ref={ref as Ref<SVGSVGElement>} data-icon-motion={name} />;
}

/** A hidden wrapper that plays the named animation on glyphs that are not icons. */
export function IconMotion({
  name,
  className,
  children,
}: {
  name: IconMotionName;
  className?: string;
  children?: ReactNode;
}) {
  const ref = useIconMotion(name);
  return (
    <span
      ref={ref as Ref<HTMLSpanElement>}
      aria-hidden="true"
      data-icon-motion={name}
      className={cn('inline-flex', className)}
    >
      {children}
    </span>
  );
}

/** A status dot that pulses with the navigation item it sits in. */
export function MotionDot({ className, children }: { className?: string; children?: ReactNode }) {
  return (
    <IconMotion name="dot" className={className}>
      {children}
    </IconMotion>
  );
}
