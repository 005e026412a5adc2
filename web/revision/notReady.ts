// Whether a failure only says the app is not set up for the action yet (outside the desktop app,
// no notes folder, no learning platform): readers then answer nothing instead of an error.
const notReadyTexts = [
  'only available in the lumora desktop app',
  'no notes folder yet',
  'add your canvas token in settings',
];

export function isNotReady(error: unknown): boolean {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  const lower = message.toLowerCase();
  return notReadyTexts.some((t) => lower.includes(t));
}
