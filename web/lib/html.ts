// Teachers' HTML as plain text. Character references are decoded by an inert parsed document,
// never by writing the text into a live element.

const lineBreakTags = /<br\b[^>]*>|<\/(?:p|div|li|h[1-6])\s*>/gi;
const anyTag = /<[^>]*>/g;

export function decodeEntities(text: string): string {
  if (!text.includes('&')) return text;
  // What is left of "<" after the tags went is text, not the start of a tag.
  const doc = new DOMParser().parseFromString(text.replace(/</g, '&lt;'), 'text/html');
  return doc.documentElement.textContent ?? '';
}

export function htmlToPlainText(html: string | null | undefined, max = Infinity): string {
  let text = String(html ?? '')
    .replace(lineBreakTags, '\n')
    .replace(anyTag, '');
  text = decodeEntities(text)
    .replace(/\n(?:[ \t\r\u00a0]*\n)+/g, '\n\n')
    .trim();
  return text.length > max ? `${text.slice(0, max)}…` : text;
}
