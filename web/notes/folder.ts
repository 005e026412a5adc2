// How the notes folder is described to the student, and the places the chooser offers.
import { desktop, macosOnlyWords, words } from '../platform/words';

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

const icloudChoice: NotesFolderChoice = {
  id: 'icloud',
  title: macosOnlyWords.icloudDrive,
  line: macosOnlyWords.icloudDriveLine,
  tag: 'Recommended',
  startFolder: 'Library/Mobile Documents/com~apple~CloudDocs',
};

// iCloud Drive has no Linux client; OneDrive's Linux clients keep their folder in the home folder.
export const notesFolderChoices: readonly NotesFolderChoice[] = [
  ...(desktop === 'macos' ? [icloudChoice] : []),
  {
    id: 'onedrive',
    title: 'OneDrive',
    line: 'Your Microsoft or zaz account',
    startFolder: desktop === 'macos' ? 'Library/CloudStorage' : 'OneDrive',
  },
  { id: 'local', title: `${words.ThisComputer} only`, line: 'No syncing', startFolder: 'Documents' },
];

export const notesFolderFacts: readonly string[] = [
  'Lumora writes your notes into this folder as plain Markdown files.',
  words.notesSyncFact,
  "Lumora's own server never stores your notes. Part of a note goes to an AI only when you ask Vessa and press Send.",
];

export const notesFolderOfflineTip = words.notesOfflineTip;

const localFolder: NotesFolderDescription = {
  cloud: 'local',
  label: words.ThisComputer,
  syncs: false,
  line: words.notesLocalLine,
  place: 'local',
};

function providerFolder(path: string): string | null {
  const cloudStorage = /\/Library\/CloudStorage\/([^/]+)/.exec(path);
  if (cloudStorage) return cloudStorage[1];
  const home = /^\/(?:Users|home)\/[^/]+\/(OneDrive(?: - [^/]*)?)(?:\/|$)/.exec(path);
  return home ? home[1] : null;
}

export function describeNotesFolder(path: string | null | undefined): NotesFolderDescription | null {
  const p = (path ?? '').trim().replace(/\\/g, '/');
  if (p === '') return null;
  if (p.includes('/Library/Mobile Documents/')) {
    return {
      cloud: 'icloud',
      label: macosOnlyWords.icloudDrive,
      syncs: true,
      line: macosOnlyWords.icloudDriveSyncs,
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
          line: words.notesUniversityOneDrive,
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
  if (lower.startsWith('dropbox') || /^\/(?:Users|home)\/[^/]+\/Dropbox(?:\/|$)/.test(p)) {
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
  if (!description.syncs) return `On ${words.thisComputer} only`;
  return 'Syncs through ' + (description.cloud === 'onedrive-org' ? 'OneDrive' : description.label);
}
