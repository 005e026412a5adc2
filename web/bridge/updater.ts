// The self-update plugin's page side: check the update manifest, then download, verify and
// install the release it offers.
import { Channel, invoke } from './ipc';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export interface CheckOptions {
  /** Milliseconds before the check gives up. */
  timeout?: number;
}

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

/** A release newer than the running version, kept by the back end until it is closed. */
export class Update {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  readonly body: string | null;
  readonly rawJson: Record<string, unknown>;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.currentVersion = metadata.currentVersion;
    this.version = metadata.version;
    this.date = metadata.date;
    this.body = metadata.body;
    this.rawJson = metadata.rawJson;
  }

  /** Downloads the release, verifies its signature and installs it; a restart starts it. */
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    const channel = new Channel<DownloadEvent>(onEvent);
    try {
      await invoke('plugin:updater|download_and_install', { rid: this.rid, onEvent: channel });
    } finally {
      channel.close();
    }
  }

  /** Releases the back end's copy of this release. */
  async close(): Promise<void> {
    await invoke('plugin:updater|close', { rid: this.rid });
  }
}

/** Asks the update server for a newer release; null when there is none. */
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const metadata = await invoke<UpdateMetadata | null>('plugin:updater|check', { ...options });
  return metadata ? new Update(metadata) : null;
}
