import type { ComponentType, ReactNode } from 'react';
import { Link, Navigate, useLocation, useParams } from 'react-router';
import { isDesktopApp } from '../bridge';
import { Section } from '../ui/card';
import { cn } from '../ui/cn';
import { EmptyState, PageHeader, PageLevelContext } from '../ui/page';
import { ConnectionsStatusList } from './essentials';
import { NotificationsSettings } from './NotificationsSettings';
import { RecordingsSettings } from './RecordingsSettings';
import { useSettingsSection } from '../shell/registry';
import { isSettingsSection, settingsPath, settingsSections, type SettingsSectionId } from './sections';
import { SettingsToastProvider } from '../ui/settingsToast';
import { VessaSettings } from './VessaSettings';
import { WidgetsSettings } from './WidgetsSettings';
import { desktop as hostDesktop, words } from '../platform/words';

const linkClass = 'text-link underline-offset-2 hover:underline';

/** The General section: appearance and the voice everywhere, the Mac's own rows in the desktop app. */
export function GeneralSettings() {
  const VoicePanel = useSettingsSection('voice');
  const AppearanceSettings = useSettingsSection('appearance');
  const UpdatesSettings = useSettingsSection('updates');
  const desktop = isDesktopApp();
  return (
    <div data-slot="general-settings" className="flex flex-col gap-(--gap-card)">
      {AppearanceSettings ? <AppearanceSettings /> : null}
      {desktop ? <NotificationsSettings /> : null}
      {desktop && hostDesktop === 'macos' ? <WidgetsSettings /> : null}
      {desktop ? <RecordingsSettings /> : null}
      <Section title="Vessa's voice" aria-label="Vessa's voice">
        {VoicePanel ? <VoicePanel /> : null}
      </Section>
      {desktop && UpdatesSettings ? <UpdatesSettings /> : null}
    </div>
  );
}

function ConnectionsSection() {
  const ConnectionsBody = useSettingsSection('connections');
  if (!isDesktopApp())
    return (
      <Section title="Connections" aria-label="Connections">
        <EmptyState
          title="This belongs to the Lumora desktop app."
          body={`Your keys, your notes folder and your timetable link live on ${words.yourComputer}, so they are set up there.`}
        />
      </Section>
    );
  return (
    <div className="flex flex-col gap-(--gap-group)">
      {ConnectionsBody ? <ConnectionsBody /> : null}
      <p className="flex flex-wrap gap-x-6 gap-y-1 text-sm text-ink-2">
        <span>
          Setting up from the start?{' '}
          <Link to="/wizard?restart=1" className={linkClass}>
            Run the setup again
          </Link>
        </span>
        <span>
          Want the whole picture?{' '}
          <Link to={settingsPath('privacy')} className={linkClass}>
            See everything that leaves {words.thisComputer}
          </Link>
        </span>
      </p>
    </div>
  );
}

function VessaSection() {
  return (
    <Section title={`Vessa on ${words.thisComputer}`} aria-label={`Vessa on ${words.thisComputer}`}>
      {isDesktopApp() ? (
        <VessaSettings />
      ) : (
        <p className="text-sm text-ink-2">
          Vessa lives on {words.yourComputer}, beside the app, so it is set up in the desktop app.
        </p>
      )}
    </Section>
  );
}

const sectionMeta: Partial<Record<SettingsSectionId, string>> = {
  ai: 'What AI may do, where, and what it was used for',
  memory: 'What Vessa remembers between chats',
  help: 'Ask the Lumora team',
};

/** A section's body under its header. */
export function SettingsSection({ section }: { section: SettingsSectionId }) {
  const PrivacyPage = useSettingsSection('privacy');
  const AiPage = useSettingsSection('ai');
  const MemorySettings = useSettingsSection('memory');
  const HelpPage = useSettingsSection('help');
  const label = settingsSections.find((s) => s.value === section)?.label ?? 'Settings';
  // The privacy page brings its own header.
  if (section === 'privacy' && PrivacyPage) return <PrivacyPage />;
  const drawn = (Body: ComponentType | undefined) => (Body ? <Body /> : null);

  let body: ReactNode = null;
  switch (section) {
    case 'connections':
      body = <ConnectionsSection />;
      break;
    case 'general':
      body = <GeneralSettings />;
      break;
    case 'vessa':
      body = <VessaSection />;
      break;
    case 'ai':
      body = drawn(AiPage);
      break;
    case 'memory':
      body = drawn(MemorySettings);
      break;
    case 'help':
      body = drawn(HelpPage);
      break;
  }
  return (
    <div data-slot="settings-section" data-section={section} className="flex flex-col gap-(--gap-card)">
      <PageHeader
        title={label}
        meta={sectionMeta[section]}
        actions={section === 'connections' ? <ConnectionsStatusList /> : undefined}
      />
      {body}
    </div>
  );
}

/** The Settings route: a row of sections and the chosen one's body; an unknown section goes to Connections. */
export function SettingsPage() {
  const { section } = useParams();
  const { search } = useLocation();
  if (!isSettingsSection(section)) return <Navigate to={`${settingsPath()}${search}`} replace />;
  return (
    <SettingsToastProvider>
      <div data-slot="settings-page" className="flex flex-col">
        <PageHeader title="Settings" />
        <nav aria-label="Settings sections" className="mb-(--gap-group) flex flex-wrap gap-1">
          {settingsSections.map((s) => {
            const current = s.value === section;
            return (
              <Link
                key={s.value}
                to={settingsPath(s.value)}
                aria-current={current ? 'page' : undefined}
                className={cn(
                  'inline-flex h-8 items-center rounded-full px-3.5 type-control transition-colors',
                  current ? 'bg-action-tint text-action-text' : 'text-ink-2 hover:bg-hover hover:text-ink',
                )}
              >
                {s.label}
              </Link>
            );
          })}
        </nav>
        <PageLevelContext.Provider value="section">
          <SettingsSection section={section} />
        </PageLevelContext.Provider>
      </div>
    </SettingsToastProvider>
  );
}
