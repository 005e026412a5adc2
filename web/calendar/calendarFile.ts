// Saving the study plan and copying text.
import { dialog, fs, isDesktopApp } from '../bridge';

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
