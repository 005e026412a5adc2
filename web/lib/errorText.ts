// Texts of a failed page: the reason shown to the student and the slug that names the place.

const oneLine = (text: string) => text.replace(/\s+/g, ' ').trim();

function thrownText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (error === null || error === undefined) return '';
  if (typeof error === 'object' && 'message' in error && typeof error.message === 'string')
    return error.message;
  return String(error);
}

/** The reason of a failure on one line, at most 200 characters. */
export function errorReason(error: unknown): string {
  const text = oneLine(thrownText(error));
  if (!text) return 'No reason was reported.';
  return text.length > 200 ? `${text.slice(0, 199).trimEnd()}…` : text;
}

/** A label as a place name: "Study this unit" becomes "study-this-unit". */
export function crashSlug(label: string): string {
  const slug = label
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 60);
  return slug || 'app';
}

/** The message as the details line carries it: one line, at most 300 characters. */
export function detailsMessage(message: string): string {
  return oneLine(message).slice(0, 300);
}
