import { cn } from '../../ui/cn';
import type { BandHue, BandTint } from './bandModel';

export function GrainLayer({ className }: { className?: string }) {
  return <div aria-hidden="true" className={cn('grain-layer', className)} />;
}

export interface AtmosphereBandProps {
  hue: BandHue;
  tint?: BandTint | null;
  shape?: 'band' | 'full';
  className?: string;
}

/** The coloured gradient with film grain behind the top of a page, or behind a whole page. */
export function AtmosphereBand({ hue, tint, shape = 'band', className }: AtmosphereBandProps) {
  return (
    <div
      aria-hidden="true"
      data-hue={hue}
      data-tint={tint ?? undefined}
      data-shape={shape}
      className={cn('atmosphere', className)}
    >
      <GrainLayer />
    </div>
  );
}
