import type { ComponentType, ReactNode } from 'react';
import { HashRouter } from 'react-router';
import { ErrorBoundary } from '../shell/ErrorBoundary';
import { FeaturesContext } from '../shell/features';
import { appFeatures } from './featureList';
import { appearance } from '../shell/pieces/appearance';
import { assistant } from '../shell/pieces/assistant';
import { companion } from '../shell/pieces/companion';
import { sessions } from '../shell/pieces/sessions';
import { settings } from '../shell/pieces/settings';
import { studyData } from '../shell/pieces/studyData';
import { AppRoutes } from '../shell/routes';
import '../shell/wiring';

type Provider = ComponentType<{ children: ReactNode }> | undefined;

/** A provider of another area, or its children alone while that area is absent. */
function Optional({ provider: P, children }: { provider: Provider; children: ReactNode }) {
  return P ? <P>{children}</P> : <>{children}</>;
}

function Present({ component: C }: { component: ComponentType | undefined }) {
  return C ? <C /> : null;
}

/** The main window's whole tree. */
export default function App() {
  return (
    <Optional provider={appearance.ThemeProvider}>
      <Optional provider={appearance.AtmosphereProvider}>
        <ErrorBoundary label="Lumora" className="m-8">
          <Optional provider={studyData.ZazProvider}>
            <Optional provider={assistant.AssistantProvider}>
              <Present component={companion.CompanionController} />
              <Present component={studyData.ChangeDigestUpdater} />
              <Present component={settings.CanvasTokenReminder} />
              <Present component={sessions.RecorderHost} />
              <FeaturesContext.Provider value={appFeatures}>
                <HashRouter>
                  <AppRoutes features={appFeatures} />
                </HashRouter>
              </FeaturesContext.Provider>
            </Optional>
          </Optional>
        </ErrorBoundary>
      </Optional>
    </Optional>
  );
}
