// When a note is renamed, the title written inside follows the file name where it was the same.
import { splitFrontmatter } from '../frontmatter';

const needsQuotes = /^[\s!&*\-?{}[\]|>'"%@`#,]|\s#|:\s|\s$/;

function titleLine(quote: string | null, name: string): string {
  if (quote === "'") return `'${name.replace(/'/g, "''")}'`;
  if (quote === '"') return `"${name.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"`;
  return needsQuotes.test(name) ? `"${name.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"` : name;
}

function unquote(value: string): { value: string; quote: string | null } {
  const v = value.trim();
  if (v.length >= 2 && v.startsWith("'") && v.endsWith("'"))
    return { value: v.slice(1, -1).replace(/''/g, "'"), quote: "'" };
  if (v.length >= 2 && v.startsWith('"') && v.endsWith('"')) {
    return { value: v.slice(1, -1).replace(/\\(["\\])/g, '$1'), quote: '"' };
  }
  return { value: v, quote: null };
}

/**
 * The note's text with its front-matter `title` and first "# " heading changed to the new name
 * where they equal the old one; null when nothing inside names the old file.
 */
export function retitledText(text: string, oldName: string, newName: string): string | null {
  const { frontmatter, body } = splitFrontmatter(text);
  let changed = false;
  const head = text.slice(0, text.length - body.length);
  const newHead =
    frontmatter === ''
      ? head
      : head.replace(/^title\s*:(.*)$/m, (line, value: string) => {
          const { value: v, quote } = unquote(value);
          if (v !== oldName) return line;
          changed = true;
          return `title: ${titleLine(quote, newName)}`;
        });
  const newBody = body.replace(/^# (.*)$/m, (line, value: string) => {
    if (value.trim() !== oldName) return line;
    changed = true;
    return `# ${newName}`;
  });
  return changed ? newHead + newBody : null;
}

/** The title inside when it differs from the file name (the form says it stays). */
export function titleInside(text: string, fileName: string): string | null {
  const { frontmatter, body } = splitFrontmatter(text);
  const fm = /^title\s*:(.*)$/m.exec(frontmatter);
  const title = fm ? unquote(fm[1]!).value : (/^# (.*)$/m.exec(body)?.[1]?.trim() ?? null);
  return title && title !== fileName ? title : null;
}
