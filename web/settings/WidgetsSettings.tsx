import { OnOffControl } from '../ui/segmented';
import { SettingsRow, SettingsSectionCard, SkeletonRow } from '../ui/settingsControls';
import { isOnValue, writeSetting } from './settings';
import { useSettingChange } from '../ui/settingsToast';
import { useSettingsRead } from './useSettingsRead';
import { macWidgetsEvent } from './widget';
import { macosOnlyWords } from '../platform/words';

/** Stores the switch, then tells the page's widget writer to read it again. */
export async function storeMacWidgets(on: boolean): Promise<void> {
  await writeSetting('macWidgets', on ? 'on' : 'off');
  window.dispatchEvent(new Event(macWidgetsEvent));
}

export function WidgetsSettings() {
  const [on, setOn] = useSettingsRead<boolean>((s) => isOnValue(s.macWidgets), true);
  const change = useSettingChange();
  return (
    <SettingsSectionCard title="Widgets">
      {on === null ? (
        <SkeletonRow />
      ) : (
        <SettingsRow
          label={macosOnlyWords.macWidgets}
          description="Your next class and what is due, on your desktop and in Notification Center. Off, the widgets say so and show nothing about your semester."
          control={
            <OnOffControl
              label={macosOnlyWords.macWidgets}
              on={on}
              onChange={(to) =>
                void change({
                  from: on,
                  to,
                  show: setOn,
                  store: storeMacWidgets,
                  message: (v) => (v ? 'Widgets on' : 'Widgets off'),
                })
              }
            />
          }
        />
      )}
      <SettingsRow
        label="Add a widget"
        description="Right-click the desktop and choose Edit Widgets, or open Notification Center and press Edit Widgets. Search for Lumora, then drag Next up or Due soon where you want it."
      />
    </SettingsSectionCard>
  );
}
