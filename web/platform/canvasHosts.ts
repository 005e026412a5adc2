// The learning-platform sites Lumora connects to, from the university table that the back end's
// allow-list is built from as well.
import table from '../../config/universities.json';

export interface CanvasHost {
  id: string;
  name: string;
  host: string;
}

export const canvasHosts: readonly CanvasHost[] = table.universities.flatMap((row) =>
  row.platform ? [{ id: row.id, name: row.platform.name, host: row.platform.host }] : [],
);

/** The vendor's hosted sites and the default university's own domain, never the bare domains. */
const hostSuffixes: readonly string[] = table.platformDomains.suffixes;

export const canvasHostBaseUrl = (row: CanvasHost): string => `https://${row.host}`;

export const defaultCanvasBaseUrl = canvasHostBaseUrl(canvasHosts[0]);

/** Fired on the window whenever `canvasBaseUrl` is saved; listeners read the setting again. */
export const canvasBaseEvent = 'lumora-canvas-base';

export function allowedCanvasHost(host: string): boolean {
  const lower = host.replace(/[A-Z]/g, (c) => c.toLowerCase());
  return canvasHosts.some((row) => row.host === lower) || hostSuffixes.some((s) => lower.endsWith(s));
}

/** The host-table row of a site address, or null (also for an address that does not parse). */
export function universityOfCanvasUrl(address: string | null | undefined): CanvasHost | null {
  let host: string;
  try {
    host = new URL(String(address ?? '').trim()).hostname.toLowerCase();
  } catch {
    return null;
  }
  return canvasHosts.find((row) => row.host === host) ?? null;
}
