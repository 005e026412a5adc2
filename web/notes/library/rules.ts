// What Brain may rename or delete: the notes other features find by path stay where they are.
import { isUnitCode } from '../../shell/paths';

export interface ChangeContext {
  incognito: boolean;
  /** The recording note whose summary is being written, with its sentence. */
  summarising?: { path: string; text: string } | null;
  /** Lower-cased paths of the quick notes kept by path. */
  quickNotePaths?: ReadonlySet<string>;
}

const byPlaceText =
  "Lumora finds this note by where it sits in its unit, so it can't be renamed or deleted from Brain.";
const sessionNames = [
  'notes',
  'transcript',
  'clean',
  'summary',
  'practice',
  'missed',
  'attempt',
  'solution',
  'review',
];
const documentNote = /\.(?:docx|pdf|pptx)\.md$/i;

/** Why Brain refuses to rename or delete this note, or null when it may. */
export function changeRefusal(path: string, ctx: ChangeContext): string | null {
  const segs = path.split('/');
  const lower = segs.map((s) => s.toLowerCase());
  const name = segs[segs.length - 1]!;
  const unitFolder = isUnitCode(segs[0]) && segs.length > 1;
  if (ctx.incognito) return "Incognito is on, so notes can't be changed.";
  if (lower[0] === 'memory' || lower[0] === 'chats') {
    return 'Lumora finds memories and chats by their file name, so manage them in the Memory and Chats tabs.';
  }
  if (lower[0] === '_lumora') return 'Lumora keeps this note for itself.';
  if (segs.length === 1 && lower[0] === 'lumora inbox.md') return 'Quick capture files into this note.';
  if (ctx.summarising && ctx.summarising.path === path) return ctx.summarising.text;
  const underNotes = lower[0] === 'notes' || (unitFolder && lower[1] === 'notes');
  if (underNotes && documentNote.test(name)) {
    return "Lumora keeps this note beside the file it was read from, so it can't be renamed or deleted from Brain.";
  }
  if (unitFolder && lower[1] === 'meetings') return null;
  if (unitFolder && (lower[1] === 'lectures' || lower[1] === 'tutorials') && segs.length === 4) {
    const stem = name.replace(/\.md$/i, '').toLowerCase();
    if (
      sessionNames.includes(stem) ||
      stem.startsWith('talk-') ||
      name.startsWith('Imported - ') ||
      documentNote.test(name) ||
      lower[3] === '_unit.md'
    ) {
      return byPlaceText;
    }
    return null;
  }
  if (underNotes) {
    if (ctx.quickNotePaths?.has(path.toLowerCase())) {
      return unitFolder
        ? `${byPlaceText} If you wrote it in the unit's Weeks, under Notes without a week, change or delete it there.`
        : "Study keeps this note by its path, so it can't be renamed or deleted from Brain. Change or delete it in Study, under Notes.";
    }
    return null;
  }
  if (unitFolder) return byPlaceText;
  return null;
}

/** A note name tidied for use; the trailing ".md" and extra spaces go. */
export function tidyNoteName(name: string): string {
  return name.trim().replace(/\.md$/i, '').replace(/\s+/g, ' ').trim();
}

/** The sentence that refuses a note name, or null when it will do. */
export function noteNameProblem(raw: string): string | null {
  const name = tidyNoteName(raw);
  if (name === '') return 'Give the note a name.';
  if (/[/\\:*?"<>|\u0000-\u001f\u007f]/.test(name)) {
    return 'A note name can\'t hold / \\ : * ? " < > or |.';
  }
  if (name.startsWith('.')) return "A note name can't start with a full stop.";
  if (name.length > 100) return 'Keep the name under 100 characters.';
  return null;
}
