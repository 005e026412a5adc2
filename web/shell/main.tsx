import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { isDesktopApp } from '../bridge';

function Placeholder() {
  return (
    <main data-slot="placeholder">
      <h1>Lumora</h1>
      <p>{isDesktopApp() ? 'Running in the desktop app.' : 'Running in a browser.'}</p>
    </main>
  );
}

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <Placeholder />
    </StrictMode>,
  );
}
