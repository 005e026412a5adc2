import { StrictMode, useLayoutEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { installScrollThumbs } from '../shell/scrollThumbs';
import { surfaceParam } from '../companion/surface';
import { firstScreenFonts } from '../ui/fonts';
import { warmPages } from '../shell/features';

/** The page's static first picture, shown until the real frame is drawn over it. */
const dropFirstScreen = (doc: Document) => doc.getElementById('first-screen')?.remove();

/** Takes the static first picture away in the commit that draws the real frame, so no frame is blank. */
function FirstScreenDrawn({ doc }: { doc: Document }) {
  useLayoutEffect(() => dropFirstScreen(doc), [doc]);
  return null;
}

/**
 * Starts the page: the scroll thumbs, then a companion surface when the query names one, else the
 * main application, whose areas start before it first renders. Either first renders once its
 * fonts have loaded (or a short deadline has passed), so no text flashes from one face to
 * another. Once drawn, the other pages' code loads in the background. A chunk that fails to load
 * is announced by the module loader and rejects here; the page then stays empty.
 */
export async function bootstrap(doc: Document = document): Promise<void> {
  installScrollThumbs(doc);
  const surface = surfaceParam(doc.location?.search ?? '');
  if (surface) {
    const [companion, theme, talk] = await Promise.all([
      import('../companion/mount'),
      import('../appearance/ThemeProvider'),
      // Only the popover talks out loud; the orb stays small.
      surface === 'popover' ? import('../sessions/talkFeature') : null,
      import('../ui/styles.css'),
      firstScreenFonts(doc),
    ]);
    dropFirstScreen(doc);
    companion.mount(surface, doc, theme.ThemeProvider, talk ? [talk.talkFeature] : []);
    return;
  }
  const [app, notes, notesDesktop] = await Promise.all([
    import('./App'),
    import('../notes'),
    import('../notes/desktop'),
    import('../ui/styles.css'),
    firstScreenFonts(doc),
  ]);
  notesDesktop.connectDesktopNotes(notes.connectNotes);
  const root = doc.getElementById('root');
  if (!root) throw new Error('The page has no #root element');
  app.startApp();
  const App = app.default;
  createRoot(root).render(
    <StrictMode>
      <App />
      <FirstScreenDrawn doc={doc} />
    </StrictMode>,
  );
  // After the first screen is drawn, the other pages' code loads while the student reads it.
  requestAnimationFrame(() => setTimeout(() => void warmPages(), 0));
}
