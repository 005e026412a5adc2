import { invoke } from './ipc';

/** The application's version, as config/version.txt gives it. */
export function getVersion(): Promise<string> {
  return invoke<string>('plugin:app|version');
}

export function getName(): Promise<string> {
  return invoke<string>('plugin:app|name');
}

export function getIdentifier(): Promise<string> {
  return invoke<string>('plugin:app|identifier');
}
