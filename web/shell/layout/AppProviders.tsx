import { TabsProvider } from '../tabs/TabsProvider';
import { Sidebar } from '../sidebar/Sidebar';
import { AssistantHoldProvider, AssistantOpenProvider } from './assistantOpen';
import { AppShell } from './AppShell';

/** The layout of every page that is not fullscreen. */
export function AppProviders() {
  return (
    <TabsProvider>
      <AssistantOpenProvider>
        <AssistantHoldProvider>
          <Sidebar>
            <AppShell />
          </Sidebar>
        </AssistantHoldProvider>
      </AssistantOpenProvider>
    </TabsProvider>
  );
}
