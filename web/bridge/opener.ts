// The page's side of the shell's opener plugin.
import { invoke, isDesktopApp } from './ipc';

/**
 * Opens an address of the opener list in the default browser, or a mailto: link in the mail
 * application (with only its address, subject and body). Rejects for any other address.
 */
export async function openUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

/**
 * Opens an https address in the default browser, or in a new tab outside the desktop app; any
 * other address is ignored. Rejects when the opener refuses it.
 */
export async function openExternalUrl(address: string): Promise<void> {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return;
  }
  if (url.protocol !== 'https:') return;
  if (isDesktopApp()) await openUrl(url.href);
  else window.open(url.href, '_blank', 'noopener,noreferrer');
}
