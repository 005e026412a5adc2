// How the notes folder is described to the student, and the places the chooser offers.

export type NotesCloud = 'icloud' | 'onedrive' | 'onedrive-org' | 'google' | 'dropbox' | 'local';
export type NotesPlace = 'icloud' | 'onedrive' | 'local';

export interface NotesFolderDescription {
  cloud: NotesCloud;
  label: string;
  syncs: boolean;
  line: string;
  place: NotesPlace;
}

export interface NotesFolderChoice {
  id: NotesPlace;
  title: string;
  line: string;
  tag?: string;
  /** Where the chooser opens, under the home folder. */
  startFolder: string;
}

export const notesFolderChoices: readonly NotesFolderChoice[] = [
  {
    id: 'icloud',
    title: 'iCloud Drive',
    line: 'On your Mac, iPhone and iPad',
    tag: 'Recommended',
    startFolder: 'Library/Mobile Documents/com~apple~CloudDocs',
  },
  {
    id: 'onedrive',
    title: 'OneDrive',
    line: 'Your Microsoft or zaz account',
    startFolder: 'Library/CloudStorage',
  },
  { id: 'local', title: 'This Mac only', line: 'No syncing', startFolder: 'Documents' },
];

export const notesFolderFacts: readonly string[] = [
  'Lumora writes your notes into this folder as plain Markdown files.',
  'iCloud Drive or OneDrive copies the folder to your other devices, including Lumora for iPhone when it arrives.',
  "Lumora's own server never stores your notes. Part of a note goes to an AI only when you ask Vessa and press Send.",
];

export const notesFolderOfflineTip =
  'So Lumora can always read your notes, even offline, keep the folder downloaded: in Finder, Control-click it and choose Keep Downloaded (iCloud Drive) or Always Keep on This Device (OneDrive).';

const localFolder: NotesFolderDescription = {
  cloud: 'local',
  label: 'This Mac',
  syncs: false,
  line: 'Kept on this Mac only. If Desktop and Documents syncing is on in iCloud settings, a folder in Documents syncs too.',
  place: 'local',
};

function providerFolder(path: string): string | null {
  const cloudStorage = /\/Library\/CloudStorage\/([^/]+)/.exec(path);
  if (cloudStorage) return cloudStorage[1];
  const home = /^\/Users\/[^/]+\/(OneDrive(?: - [^/]*)?)(?:\/|$)/.exec(path);
  return home ? home[1] : null;
}

export function describeNotesFolder(path: string | null | undefined): NotesFolderDescription | null {
  const p = (path ?? '').trim().replace(/\\/g, '/');
  if (p === '') return null;
  if (p.includes('/Library/Mobile Documents/')) {
    return {
      cloud: 'icloud',
      label: 'iCloud Drive',
      syncs: true,
      line: 'Syncs through iCloud Drive to your other Apple devices.',
      place: 'icloud',
    };
  }
  const provider = providerFolder(p);
  const lower = provider?.toLowerCase() ?? '';
  if (lower.startsWith('onedrive')) {
    return lower === 'onedrive' || lower === 'onedrive-personal'
      ? {
          cloud: 'onedrive',
          label: 'OneDrive',
          syncs: true,
          line: 'Syncs through OneDrive to your other devices.',
          place: 'onedrive',
        }
      : {
          cloud: 'onedrive-org',
          label: 'OneDrive (zaz or work account)',
          syncs: true,
          line: "Syncs through your university's OneDrive. The university runs that account and usually deletes it some time after you graduate, so a personal OneDrive or iCloud Drive is safer for notes you want to keep.",
          place: 'onedrive',
        };
  }
  if (lower.startsWith('googledrive')) {
    return {
      cloud: 'google',
      label: 'Google Drive',
      syncs: true,
      line: 'Syncs through Google Drive to your other devices.',
      place: 'local',
    };
  }
  if (lower.startsWith('dropbox') || /^\/Users\/[^/]+\/Dropbox(?:\/|$)/.test(p)) {
    return {
      cloud: 'dropbox',
      label: 'Dropbox',
      syncs: true,
      line: 'Syncs through Dropbox to your other devices.',
      place: 'local',
    };
  }
  return { ...localFolder };
}

export function notesFolderSyncText(description: NotesFolderDescription | null): string {
  if (!description) return 'No folder yet';
  if (!description.syncs) return 'On this Mac only';
  return 'Syncs through ' + (description.cloud === 'onedrive-org' ? 'OneDrive' : description.label);
}
