// What of a Markdown text the voice reads: code, tables and pictures are for the eye, so each
// becomes a pause-free space before the back end normalises the rest.

const fencedCode = /```[\s\S]*?```/g;
const tableRow = /^[ \t]*\|.*\|[ \t]*$/gm;
const image = /!\[[^\]\n]*\]\([^)\n]*\)/g;

export function playerText(text: string): string {
  return text.replace(fencedCode, ' ').replace(tableRow, ' ').replace(image, ' ').replace(/\s+/g, ' ').trim();
}

/** The same cleaning under the name the assistant's spoken answers use. */
export const speakableText = playerText;
