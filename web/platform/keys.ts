// Key descriptions ("Mod+Shift+O") and the hint each desktop shows for them. "Mod" is the key
// shortcuts are built on: Command on macOS, Control on Linux.
import { desktop as current, macosKeyGlyphs, type Desktop } from './words';

const macGlyphs: Record<string, string> = macosKeyGlyphs;
// Command first, as the app's own texts have always written it ("⌘⇧O").
const modifierOrder = ['Mod', 'Ctrl', 'Alt', 'Shift'];
const linuxNames: Record<string, string> = { Mod: 'Ctrl' };

function parse(description: string): { modifiers: string[]; key: string } {
  const parts = description.split('+').map((p) => p.trim());
  const key = parts.pop() ?? '';
  if (!key) throw new Error(`"${description}" names no key`);
  for (const m of parts) if (!modifierOrder.includes(m)) throw new Error(`"${m}" is not a modifier`);
  const modifiers = modifierOrder.filter((m) => parts.includes(m));
  return { modifiers, key: key.length === 1 ? key.toUpperCase() : key };
}

/** The hint for a key description: "Ctrl+Shift+O" on Linux, "⌘⇧O" on macOS. */
export function keyHint(description: string, d: Desktop = current): string {
  const { modifiers, key } = parse(description);
  if (d === 'macos') return [...modifiers, key].map((k) => macGlyphs[k] ?? k).join('');
  // Linux names Ctrl first, as the desktop's own menus do.
  const names = modifiers.map((m) => linuxNames[m] ?? m);
  const ordered = names.includes('Ctrl') ? ['Ctrl', ...names.filter((n) => n !== 'Ctrl')] : names;
  return [...new Set(ordered), key].join('+');
}

/** Whether the event holds the desktop's shortcut key (Command on macOS, Control on Linux). */
export function holdsModKey(e: { metaKey: boolean; ctrlKey: boolean }, d: Desktop = current): boolean {
  return d === 'macos' ? e.metaKey : e.ctrlKey;
}
