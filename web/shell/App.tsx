import { isDesktopApp } from '../bridge';
import { PageHeader } from '../ui/page';

/** The main application's root. Until the router lands it shows only that the page booted. */
export default function App() {
  return (
    <main data-slot="app" className="min-h-screen bg-ground px-8 pt-[calc(var(--titlebar-h)+2rem)]">
      <PageHeader
        title="Lumora"
        meta={isDesktopApp() ? 'Running in the desktop app.' : 'Running in a browser.'}
      />
    </main>
  );
}
