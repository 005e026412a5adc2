// Messages to the Lumora team: the checks before sending, the calls and the wording of each outcome.
import { invoke, isDesktopApp } from '../bridge';
import { supportAddress, supportMailto } from '../lib/product';

export { supportAddress, supportMailto };

export const helpMessageLimit = 4000;
export const helpWherePattern = /^[a-z0-9:_-]{1,80}$/;

export type HelpCode = 'bad_request' | 'offline' | 'rate_limited' | 'unavailable';

export interface HelpRequest {
  message: string;
  includeDetails: boolean;
  context: { where: string };
}

export type HelpResult = { ok: true; code?: undefined } | { ok: false; code: HelpCode };

export interface HelpDetails {
  appVersion?: string;
  os?: string;
}

/** Length in code points, so an emoji counts once. */
export const codePoints = (text: string): number => [...text].length;

export function helpRequestProblem(req: HelpRequest): 'bad_request' | null {
  const length = codePoints(req.message.trim());
  if (length < 1 || length > helpMessageLimit) return 'bad_request';
  if (typeof req.context?.where !== 'string' || !helpWherePattern.test(req.context.where))
    return 'bad_request';
  return null;
}

export async function helpSend(req: HelpRequest): Promise<HelpResult> {
  const problem = helpRequestProblem(req);
  if (problem) return { ok: false, code: problem };
  try {
    return await invoke<HelpResult>('help_send', { req: { ...req, message: req.message.trim() } });
  } catch {
    return { ok: false, code: 'unavailable' };
  }
}

export async function helpDetails(): Promise<HelpDetails | null> {
  if (!isDesktopApp()) return null;
  try {
    return (await invoke<HelpDetails | null>('help_details')) ?? null;
  } catch {
    return null;
  }
}

export function supportContextLine(details: HelpDetails | null | undefined, extra: string): string {
  const parts: string[] = [];
  if (details?.appVersion) parts.push(`Lumora ${details.appVersion}`);
  if (details?.os) parts.push(details.os);
  if (extra) parts.push(extra);
  return parts.join(' · ');
}

export function helpSendProblem(code: HelpCode, message: string): { title: string; body: string } {
  switch (code) {
    case 'bad_request':
      return message.trim()
        ? {
            title: `That is longer than ${helpMessageLimit} characters.`,
            body: 'Shorten it a little and send it again.',
          }
        : { title: 'Write a message first.', body: 'A sentence or two about what happened is plenty.' };
    case 'offline':
      return {
        title: "Couldn't reach Lumora.",
        body: 'Check your internet and send it again. Your message is still here.',
      };
    case 'rate_limited':
      return {
        title: "That's a lot of messages in a short time.",
        body: `Wait an hour and send it again, or email ${supportAddress}. Your message is still here.`,
      };
    case 'unavailable':
      return {
        title: "Messages can't be sent from the app right now.",
        body: `Email ${supportAddress} instead. Your message is still here to copy.`,
      };
  }
}
