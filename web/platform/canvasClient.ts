// The web layer's client of the learning platform: one command per request, paging followed by
// hand. It holds no token and reaches no host itself.

import { invoke, isDesktopApp } from '../bridge';
import { allowedCanvasHost } from './canvasHosts';

/** A sentence for the student, shown unchanged. */
export class CanvasError extends Error {
  override name = 'CanvasError';
}

export function toCanvasError(error: unknown): CanvasError {
  if (error instanceof CanvasError) return error;
  if (typeof error === 'string') return new CanvasError(error);
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string')
    return new CanvasError((error as { message: string }).message);
  return new CanvasError(String(error));
}

export const canvasDesktopOnly = 'Canvas is only available in the Lumora desktop app';
export const tokenRejected = 'Canvas rejected the token (401). Check it in Settings or make a new one.';

export function requireDesktop(): void {
  if (!isDesktopApp()) throw new CanvasError(canvasDesktopOnly);
}

export interface CanvasResponse {
  status: number;
  body: unknown;
  link: string | null;
}

export type QueryPairs = [string, string][];
export type CanvasParams = Record<string, string | number | boolean | readonly (string | number)[]>;

/** Key order kept; an array gives one pair per element, so "include[]" may repeat. */
export function queryPairs(params: CanvasParams = {}): QueryPairs {
  const pairs: QueryPairs = [];
  for (const [key, value] of Object.entries(params)) {
    if (Array.isArray(value)) for (const v of value) pairs.push([key, String(v)]);
    else pairs.push([key, String(value)]);
  }
  return pairs;
}

export async function canvasRequest(path: string, query: QueryPairs = []): Promise<CanvasResponse> {
  requireDesktop();
  try {
    return await invoke<CanvasResponse>('canvas_request', { method: 'GET', path, query });
  } catch (error) {
    throw toCanvasError(error);
  }
}

const nextLinkPattern = /<([^>]*)>\s*;\s*rel="next"/;

/** The next page's path and query, only when it stays on an allowed https site under the API. */
export function nextPage(link: string | null | undefined): { path: string; query: QueryPairs } | null {
  if (!link) return null;
  const match = nextLinkPattern.exec(link);
  if (!match) return null;
  let url: URL;
  try {
    url = new URL(match[1]);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' || !allowedCanvasHost(url.hostname)) return null;
  if (url.username || url.password || !url.pathname.startsWith('/api/v1/')) return null;
  return { path: url.pathname, query: [...url.searchParams.entries()] };
}

function checkStatus(response: CanvasResponse, path: string): void {
  if (response.status === 401) throw new CanvasError(tokenRejected);
  if (response.status < 200 || response.status > 299)
    throw new CanvasError(`Canvas returned ${response.status} for ${path}`);
}

/**
 * Every page of a list, or the body itself when the platform answers one object. Reaching
 * `maxPages` ends quietly with what was read.
 */
export async function canvasGetAll<T = unknown>(
  path: string,
  params: CanvasParams = {},
  { maxPages = 20 }: { maxPages?: number } = {},
): Promise<T[]> {
  requireDesktop();
  let next: { path: string; query: QueryPairs } | null = {
    path: `/api/v1/${path.replace(/^\/+/, '')}`,
    query: queryPairs(params),
  };
  const all: T[] = [];
  let pages = 0;
  while (next && pages < maxPages) {
    const response = await canvasRequest(next.path, next.query);
    pages += 1;
    checkStatus(response, path);
    if (!Array.isArray(response.body)) return response.body as T[];
    all.push(...(response.body as T[]));
    next = nextPage(response.link);
  }
  return all;
}

/** One object at a path; anything else is the platform's non-JSON sentence. */
export async function canvasGetObject(
  path: string,
  params: CanvasParams = {},
): Promise<Record<string, unknown>> {
  requireDesktop();
  const response = await canvasRequest(`/api/v1/${path}`, queryPairs(params));
  checkStatus(response, path);
  const body = response.body;
  if (!body || typeof body !== 'object' || Array.isArray(body))
    throw new CanvasError(`Canvas returned non-JSON for ${path}`);
  return body as Record<string, unknown>;
}

/** Half to even at exactly one half, ordinary rounding otherwise. */
export function roundHalfEven(value: number, decimals = 0): number {
  const factor = 10 ** decimals;
  const scaled = value * factor;
  const floor = Math.floor(scaled);
  const diff = scaled - floor;
  // Tolerance for binary fractions: 6.25 × 10 is 62.49999… in floating point.
  const eps = 1e-9 * Math.max(1, Math.abs(scaled));
  let rounded: number;
  if (Math.abs(diff - 0.5) < eps) rounded = floor % 2 === 0 ? floor : floor + 1;
  else rounded = Math.round(scaled);
  return rounded / factor;
}

/** Results in input order, at most `limit` running at once. */
export async function mapLimited<T, R>(
  items: readonly T[],
  limit: number,
  work: (item: T, index: number) => Promise<R>,
): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  const lane = async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await work(items[i], i);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, lane));
  return results;
}
