// Saving the study plan, copying text and opening outside links.
import { dialog, fs, isDesktopApp, openUrl } from '../bridge';

import { copyText } from '../lib/clipboard';

export type SaveOutcome = 'saved' | 'cancelled' | 'copied' | 'failed';

export async function saveCalendarFile(
  name: string,
  text: string,
  fileName = `${name.toLowerCase()}-study-plan.ics`,
): Promise<SaveOutcome> {
  try {
    if (isDesktopApp()) {
      const path = await dialog.save({
        defaultPath: fileName,
        filters: [{ name: 'Calendar file', extensions: ['ics'] }],
      });
      if (!path) return 'cancelled';
      await fs.writeTextFile(path, text);
      return 'saved';
    }
    const url = URL.createObjectURL(new Blob([text], { type: 'text/calendar;charset=utf-8' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = fileName;
    a.click();
    URL.revokeObjectURL(url);
    return 'saved';
  } catch {
    return (await copyText(text)) ? 'copied' : 'failed';
  }
}

/** Only https links leave the app; anything else is ignored. */
export function openExternalUrl(url: string): void {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return;
  }
  if (parsed.protocol !== 'https:') return;
  if (isDesktopApp()) void openUrl(parsed.href).catch(() => undefined);
  else window.open(parsed.href, '_blank', 'noopener,noreferrer');
}
