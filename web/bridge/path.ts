import { invoke } from './ipc';

/** The named folders of the application and the user, as absolute paths. */
export type NamedFolder = 'AppData' | 'AppConfig' | 'AppCache' | 'Document' | 'Home';

export function resolveDirectory(directory: NamedFolder): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', { directory });
}

export const appDataDir = () => resolveDirectory('AppData');
export const documentDir = () => resolveDirectory('Document');
export const homeDir = () => resolveDirectory('Home');
