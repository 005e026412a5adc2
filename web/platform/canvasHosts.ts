// The learning-platform sites Lumora connects to. The back end holds the same table for its
// allow-list; both must list the same hosts.

export interface CanvasHost {
  id: string;
  name: string;
  host: string;
}

export const canvasHosts: readonly CanvasHost[] = [
  { id: 'uqby', name: 'University of Quenby', host: 'canvas.quenby.edu.au' },
  { id: 'uts', name: 'University of Technology Sydney (UTS)', host: 'canvas.uts.edu.au' },
  { id: 'anu', name: 'Australian National University (ANU)', host: 'canvas.anu.edu.au' },
  { id: 'unimelb', name: 'University of Melbourne', host: 'canvas.lms.unimelb.edu.au' },
  { id: 'adelaide', name: 'University of Adelaide', host: 'myuni.adelaide.edu.au' },
  { id: 'qut', name: 'Queensland University of Technology (QUT)', host: 'canvas.qut.edu.au' },
  { id: 'newcastle', name: 'University of Newcastle', host: 'canvas.newcastle.edu.au' },
  { id: 'acu', name: 'Australian Catholic University (ACU)', host: 'leo.acu.edu.au' },
];

/** The vendor's hosted sites and the default university's own domain, never the bare domains. */
const hostSuffixes = ['.instructure.com', '.quenby.edu.au'];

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
