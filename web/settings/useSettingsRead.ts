import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { readSettings, type SettingsRecord } from './settings';

/**
 * The values a section shows, read from the settings once on mount: null while reading, the
 * section's own fallback when the read fails.
 */
export function useSettingsRead<T>(
  pick: (settings: SettingsRecord) => T,
  fallback: T,
): [T | null, Dispatch<SetStateAction<T | null>>] {
  const [values, setValues] = useState<T | null>(null);
  useEffect(() => {
    let live = true;
    readSettings().then(
      (settings) => live && setValues(pick(settings)),
      () => live && setValues(fallback),
    );
    return () => {
      live = false;
    };
    // Read once per mount; the section owns the values from then on.
  }, []);
  return [values, setValues];
}
