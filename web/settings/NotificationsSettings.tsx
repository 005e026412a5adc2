import { Input } from '../ui/field';
import { OnOffControl } from '../ui/segmented';
import { SettingsRow, SettingsSectionCard, SkeletonRow } from '../ui/settingsControls';
import { isOnValue, writeSetting } from './settings';
import { useSettingChange } from '../ui/settingsToast';
import { useSettingsRead } from './useSettingsRead';

export interface NotificationChoice {
  on: boolean;
  from: string;
  to: string;
}

const fallback: NotificationChoice = { on: true, from: '22:00', to: '07:00' };

const same = (a: NotificationChoice, b: NotificationChoice) =>
  a.on === b.on && a.from === b.from && a.to === b.to;

/** Every change stores the switch and both times together. */
export async function storeNotificationChoice(choice: NotificationChoice): Promise<void> {
  await writeSetting('vessaNotify', choice.on ? 'on' : 'off');
  await writeSetting('vessaQuietFrom', choice.from);
  await writeSetting('vessaQuietTo', choice.to);
}

export function NotificationsSettings() {
  const [choice, setChoice] = useSettingsRead<NotificationChoice>(
    (s) => ({ on: isOnValue(s.vessaNotify), from: s.vessaQuietFrom, to: s.vessaQuietTo }),
    fallback,
  );
  const change = useSettingChange();
  if (!choice)
    return (
      <SettingsSectionCard title="Notifications">
        <SkeletonRow />
        <SkeletonRow />
      </SettingsSectionCard>
    );

  const update = (next: NotificationChoice, message: (c: NotificationChoice) => string) =>
    void change({
      from: choice,
      to: next,
      show: setChoice,
      store: storeNotificationChoice,
      message,
      equal: same,
    });

  const time = (field: 'from' | 'to', name: string) => (
    <Input
      type="time"
      aria-label={name}
      value={choice[field]}
      disabled={!choice.on}
      className="w-28"
      onChange={(e) => {
        const value = e.target.value;
        // An emptied field keeps the stored time.
        if (!value) return;
        update({ ...choice, [field]: value }, (c) =>
          field === 'from' ? `Quiet from ${c.from}` : `Quiet until ${c.to}`,
        );
      }}
    />
  );

  return (
    <SettingsSectionCard title="Notifications">
      <SettingsRow
        label="Notifications"
        description="A class about to start, a deadline tomorrow, a mark released. Each is said once."
        control={
          <OnOffControl
            label="Notifications"
            on={choice.on}
            onChange={(on) =>
              update({ ...choice, on }, (c) => (c.on ? 'Notifications on' : 'Notifications off'))
            }
          />
        }
      />
      <SettingsRow
        label="Quiet hours"
        description={
          choice.on
            ? 'Nothing is shown between these times. It wraps past midnight.'
            : 'Notifications are off, so there is nothing to quiet.'
        }
        control={
          <>
            {time('from', 'Quiet hours start')}
            <span className="text-sm text-ink-3">to</span>
            {time('to', 'Quiet hours end')}
          </>
        }
      />
    </SettingsSectionCard>
  );
}
