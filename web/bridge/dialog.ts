// The page's side of the shell's dialog plugin: the native open and save panels. A picked file
// or folder becomes reachable through the file-system plugin, also after a restart.
import { invoke } from './ipc';

export interface DialogFilter {
  name: string;
  /** Without the dot, such as "md". */
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  directory?: boolean;
  multiple?: boolean;
  /** A picked folder grants everything below it too. */
  recursive?: boolean;
  canCreateDirectories?: boolean;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  canCreateDirectories?: boolean;
  filters?: DialogFilter[];
}

/** The picked path (a list when `multiple`), or null when the student cancelled. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', { options });
}

/** The path to save to, or null when the student cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke('plugin:dialog|save', { options });
}
