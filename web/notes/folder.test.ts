import { describe, expect, it } from 'vitest';

import { describeNotesFolder, notesFolderSyncText } from './folder';

describe('describeNotesFolder', () => {
  it.each([
    [
      '/Users/sam/Library/Mobile Documents/com~apple~CloudDocs/Lumora',
      'icloud',
      'icloud',
      'Syncs through iCloud Drive',
    ],
    [
      '/Users/sam/Library/CloudStorage/OneDrive-Personal/Notes',
      'onedrive',
      'onedrive',
      'Syncs through OneDrive',
    ],
    ['/Users/sam/OneDrive/Notes', 'onedrive', 'onedrive', 'Syncs through OneDrive'],
    [
      '/Users/sam/Library/CloudStorage/OneDrive-UniversityofZaz/Notes',
      'onedrive-org',
      'onedrive',
      'Syncs through OneDrive',
    ],
    ['/Users/sam/OneDrive - Zaz Uni/Notes', 'onedrive-org', 'onedrive', 'Syncs through OneDrive'],
    [
      '/Users/sam/Library/CloudStorage/GoogleDrive-sam@x.com/My Drive',
      'google',
      'local',
      'Syncs through Google Drive',
    ],
    ['/Users/sam/Library/CloudStorage/Dropbox/Notes', 'dropbox', 'local', 'Syncs through Dropbox'],
    ['/Users/sam/Dropbox/Notes', 'dropbox', 'local', 'Syncs through Dropbox'],
    ['/Users/sam/Documents/Lumora', 'local', 'local', 'On this computer only'],
    ['/Users/sam/Documents/OneDrive/Lumora', 'local', 'local', 'On this computer only'],
    ['/home/sam/Documents/Lumora', 'local', 'local', 'On this computer only'],
  ])('%s', (path, cloud, place, sync) => {
    const d = describeNotesFolder(path)!;
    expect([d.cloud, d.place]).toEqual([cloud, place]);
    expect(notesFolderSyncText(d)).toBe(sync);
  });

  it('reads "\\" as "/" and describes no folder for an empty path', () => {
    expect(describeNotesFolder('\\Users\\sam\\Library\\Mobile Documents\\x')?.cloud).toBe('icloud');
    expect(describeNotesFolder('  ')).toBeNull();
    expect(notesFolderSyncText(null)).toBe('No folder yet');
  });

  it('warns about a university account', () => {
    expect(describeNotesFolder('/Users/s/OneDrive - Uni')).toMatchObject({
      label: 'OneDrive (zaz or work account)',
      syncs: true,
      line: expect.stringMatching(/^Syncs through your university's OneDrive\. .* notes you want to keep\.$/),
    });
  });
});
