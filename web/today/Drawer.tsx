// The number that rolls its digits into place, and the side drawer the study pages open details in.
import { useEffect, useState } from 'react';
import { cn, useMotionAllowed } from '../ui';

export { Drawer, type DrawerProps } from '../ui/drawer';

export const rollMs = 600;
export const rollEasing = 'cubic-bezier(0.2, 0, 0, 1)';

/** Shows the formatted value; each digit rolls to its place after the first frame. */
export function RollingNumber({
  value,
  format = (n) => String(n),
  className,
}: {
  value: number;
  format?: (n: number) => string;
  className?: string;
}) {
  const motionOk = useMotionAllowed();
  const text = format(value);
  const [settled, setSettled] = useState(!motionOk);
  useEffect(() => {
    if (!motionOk) return;
    const frame = requestAnimationFrame(() => setSettled(true));
    return () => cancelAnimationFrame(frame);
  }, [motionOk]);
  return (
    <span className={cn('relative inline-flex', className)} data-slot="rolling-number">
      <span className="sr-only">{text}</span>
      <span aria-hidden="true" className="inline-flex overflow-hidden">
        {[...text].map((ch, i) =>
          /\d/.test(ch) ? (
            <span key={i} className="relative inline-block h-[1em] overflow-hidden leading-none">
              <span
                className="flex flex-col"
                style={{
                  transform: `translateY(-${settled ? Number(ch) : 0}em)`,
                  transition: motionOk ? `transform ${rollMs}ms ${rollEasing}` : undefined,
                }}
              >
                {Array.from({ length: 10 }, (_, d) => (
                  <span key={d} className="h-[1em] leading-none">
                    {d}
                  </span>
                ))}
              </span>
            </span>
          ) : (
            <span key={i} className="leading-none">
              {ch}
            </span>
          ),
        )}
      </span>
    </span>
  );
}
