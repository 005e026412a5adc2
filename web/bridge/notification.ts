// The notification plugin's page side. The back end posts the companion's notifications
// itself; these calls answer only where a window's capability grants them.
import { invoke } from './ipc';

export interface NotificationOptions {
  title: string;
  body?: string;
}

export function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>('plugin:notification|is_permission_granted');
}

export function requestPermission(): Promise<'granted' | 'denied' | 'default'> {
  return invoke('plugin:notification|request_permission');
}

export async function sendNotification(options: NotificationOptions | string): Promise<void> {
  const o = typeof options === 'string' ? { title: options } : options;
  await invoke('plugin:notification|notify', { options: o });
}
