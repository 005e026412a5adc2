// How a page and the app chrome agree about the coloured band behind the top of the page. The
// chrome provides these; pages read and set them.
import { createContext, useContext, useEffect } from 'react';

/** True while the content sits on the coloured band. */
export const OnBandContext = createContext(false);

export function useOnBand(): boolean {
  return useContext(OnBandContext);
}

export function onBandClass(onBand: boolean): string | undefined {
  return onBand ? 'on-band' : undefined;
}

/** The chrome's setter through which a page switches the band behind the top bar off. */
export const PageBandSwitchContext = createContext<((on: boolean) => void) | null>(null);

/** The chrome's setter through which a page says it draws its own band. */
export const OwnBandContext = createContext<((own: boolean) => void) | null>(null);

/** Tells the chrome the page draws its own band while mounted and the flag is set. */
export function useOwnBand(own: boolean): void {
  const setOwn = useContext(OwnBandContext);
  useEffect(() => {
    if (!setOwn) return;
    setOwn(own);
    return () => setOwn(false);
  }, [setOwn, own]);
}
