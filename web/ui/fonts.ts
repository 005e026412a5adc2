// The faces the first screen draws with. /fonts.css declares them and the page preloads their
// files; the first render waits for them so that no text is drawn in a fallback face and then
// swapped.

const firstScreenFaces = ['16px Geist', "28px 'Source Serif 4'"];

/** Resolves once the first screen's faces are loaded, or after `ms` at most, so a font that
 * cannot load never holds the page back. */
export function firstScreenFonts(doc: Document, ms = 400): Promise<void> {
  const fonts = doc.fonts as FontFaceSet | undefined;
  if (!fonts || typeof fonts.load !== 'function') return Promise.resolve();
  const loaded = Promise.all(firstScreenFaces.map((face) => fonts.load(face))).then(
    () => undefined,
    () => undefined,
  );
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, ms);
  });
  return Promise.race([loaded, late]).finally(() => clearTimeout(timer));
}
