// The clipboard as pages use it: a copy that answers whether it worked instead of throwing.

/** Writes the text to the clipboard; false when that fails. */
export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}
