// Texts of a failed page: the reason shown to the student and the slug that names the place.

const oneLine = (text: string) => text.replace(/\s+/g, ' ').trim();

/**
 * What a thrown value says: an Error's message, a string as it is, and anything else as `other`
 * reads it (by default `String`, so null reads "null"; callers that want silence pass `() => ''`).
 */
export function messageOf(error: unknown, other: (thrown: unknown) => string = String): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return other(error);
}

/** A plain object's `message`, for the errors that arrive as JSON from the shell. */
export function objectMessage(thrown: unknown): string {
  if (thrown === null || thrown === undefined) return '';
  if (typeof thrown === 'object' && 'message' in thrown && typeof thrown.message === 'string')
    return thrown.message;
  return String(thrown);
}

const thrownText = (error: unknown) => messageOf(error, objectMessage);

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
