// The page's side of the shell's opener plugin.
import { invoke } from './ipc';

/**
 * Opens an address of the opener list in the default browser, or a mailto: link in the mail
 * application (with only its address, subject and body). Rejects for any other address.
 */
export async function openUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}
