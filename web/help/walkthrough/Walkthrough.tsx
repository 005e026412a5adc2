// A film in a page: an empty block that the player fills after mounting.
import { useEffect, useRef } from 'react';
import { WalkthroughPlayer } from './player';

export interface WalkthroughProps {
  flow: string;
  autoPlay?: boolean;
  onDone?: () => void;
  canvasHost?: string | null;
  units?: readonly string[] | null;
  term?: string | null;
  className?: string;
}

export function Walkthrough({
  flow,
  autoPlay = false,
  onDone,
  canvasHost,
  units,
  term,
  className,
}: WalkthroughProps) {
  const host = useRef<HTMLDivElement>(null);
  const done = useRef(onDone);
  done.current = onDone;
  const unitsKey = units?.join(',') ?? '';
  useEffect(() => {
    if (!host.current) return;
    const player = WalkthroughPlayer(host.current, {
      flow,
      autoPlay,
      canvasHost,
      term,
      units: unitsKey ? unitsKey.split(',') : null,
      onDone: () => done.current?.(),
    });
    return () => player.destroy();
  }, [flow, autoPlay, canvasHost, term, unitsKey]);
  return <div ref={host} data-slot="walkthrough" className={className} />;
}
