import { afterAll } from 'vitest';

/**
 * Puts the process's time zone back once the file's tests are over; given a zone, the file reads
 * every date on that zone's clock from here on.
 */
export function fileTimeZone(zone?: string): void {
  const before = process.env.TZ;
  if (zone !== undefined) process.env.TZ = zone;
  afterAll(() => {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  });
}
