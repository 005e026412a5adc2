// Callers that can do without the notes folder answer a fallback while it is not ready.
import { notesPlatform } from '../platform';

const notReady = [
  'only available in the lumora desktop app',
  'no notes folder yet',
  'add your canvas token in settings',
];

export function isNotReadyError(error: unknown): boolean {
  const message = (
    error instanceof Error ? error.message : typeof error === 'string' ? error : ''
  ).toLowerCase();
  return notReady.some((m) => message.includes(m));
}

/** The action's answer, or the fallback outside the desktop app and while the folder is not ready. */
export async function readyOr<T>(action: () => Promise<T>, fallback: T): Promise<T> {
  try {
    notesPlatform();
  } catch {
    return fallback;
  }
  try {
    return await action();
  } catch (e) {
    if (isNotReadyError(e)) return fallback;
    throw e;
  }
}
