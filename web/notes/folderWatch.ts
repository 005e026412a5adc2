// One watch on the notes folder the index reads, so a note written, added, removed or renamed
// behind the app's back (another editor, a sync client) marks the index stale at once rather than
// after its 15 seconds. The watch follows the folder: it starts at the first index of a folder and
// moves when the index is asked for another one.
import { useEffect } from 'react';
import { importExtensions, skippedFolders } from './paths';
import type { NotesFs } from './platform';
import { invalidateNotesIndex } from './stale';

// Changes arriving this close together mark the index stale once.
const batchMs = 300;

// Files no index holds: what is imported beside notes, the app's own JSON, half-written parts.
const otherFiles = [...importExtensions.filter((e) => e !== '.md'), '.json', '.part', '.tmp'];

/** Whether a batch of changed paths can change the index of the folder at `root`. */
export function changeReachesIndex(root: string, paths: readonly string[]): boolean {
  // A batch that names nothing may be anything.
  if (paths.length === 0) return true;
  const base = root.replace(/\/+$/, '') + '/';
  return paths.some((path) => {
    if (!path.startsWith(base)) return false;
    const segments = path.slice(base.length).split('/');
    if (segments.some((s) => s.startsWith('.') || skippedFolders.has(s))) return false;
    const last = segments[segments.length - 1].toLowerCase();
    return !otherFiles.some((ending) => last.endsWith(ending));
  });
}

interface Watched {
  root: string;
  stop: Promise<(() => void) | null>;
}

let following = 0;
let watched: Watched | null = null;

/** Stops the folder's watch (no one follows it, the platform changed, or the folder is gone). */
export function stopWatchingNotesFolder(): void {
  const held = watched;
  watched = null;
  void held?.stop.then((stop) => stop?.());
}

/** Called by the index with the folder it reads: keeps the one watch on that folder. */
export function watchNotesFolder(fs: NotesFs, root: string): void {
  if (following === 0 || watched?.root === root) return;
  stopWatchingNotesFolder();
  const here: Watched = {
    root,
    stop: fs
      .watch(
        root,
        (event) => {
          if (watched === here && changeReachesIndex(root, event.paths)) invalidateNotesIndex();
        },
        { recursive: true, delayMs: batchMs },
      )
      // Without a watch the index still sees outside changes after its 15 seconds.
      .catch(() => null),
  };
  watched = here;
}

/** Lets the index watch its folder until the answered function is called. */
export function followNotesFolder(): () => void {
  following++;
  let done = false;
  return () => {
    if (done) return;
    done = true;
    if (--following === 0) stopWatchingNotesFolder();
  };
}

/** Follows the notes folder for as long as the app's frame is up. */
export function NotesFolderWatch(): null {
  useEffect(() => followNotesFolder(), []);
  return null;
}
