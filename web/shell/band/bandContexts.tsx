// What a page knows of the band behind it, and how it tells the shell to leave the band out or
// that it draws one of its own.
import { createContext, useContext, useEffect } from 'react';

export const OnBandContext = createContext(false);
export const PageBandSwitchContext = createContext<(off: boolean) => void>(() => {});
export const OwnBandContext = createContext<(own: boolean) => void>(() => {});

export function useOnBand(): boolean {
  return useContext(OnBandContext);
}

export function onBandClass(on: boolean): string | undefined {
  return on ? 'on-band' : undefined;
}

/** Tells the shell the page draws its own band while it is mounted. */
export function useOwnBand(own: boolean): void {
  const set = useContext(OwnBandContext);
  useEffect(() => {
    set(own);
    return () => set(false);
  }, [own, set]);
}
