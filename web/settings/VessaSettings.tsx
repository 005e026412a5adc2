import { useEffect, useState, type ReactNode } from 'react';
import { Link } from 'react-router';
import {
  applyVessaHome,
  notchStatus,
  onHome,
  publishAppearance,
  type NotchStatus,
} from '../companion/services';
import { normaliseReferenceStyle, referenceStyles, type ReferenceStyle } from '../study/materials/references';
import { Skeleton } from '../ui/feedback';
import { OnOffControl, SegmentedControl } from '../ui/segmented';
import {
  normaliseVessaAccent,
  normaliseVessaLook,
  vessaAccents,
  type VessaAccent,
} from '../appearance/accents';
import {
  isSettingOn,
  noNotchHomeLabels,
  noNotchHomes,
  normaliseNoNotchHome,
  normaliseVessaHome,
  peekOnHover,
  vessaHomeDescription,
  vessaHomeLabels,
  vessaHomes,
  type NoNotchHome,
  type VessaHome,
  type VessaHomeSetting,
} from './homes';
import { writeSetting, type SettingKey } from './settings';
import { useSettingsRead } from './useSettingsRead';

/** One item of the column: its label, its control and a note under it. */
function VessaItem({ label, note, children }: { label: string; note?: ReactNode; children: ReactNode }) {
  return (
    <div data-slot="vessa-item" className="flex flex-col gap-2">
      <div className="type-body-strong text-ink">{label}</div>
      <div className="flex flex-wrap items-center gap-2">{children}</div>
      {note ? <p className="max-w-[56ch] text-sm text-ink-2">{note}</p> : null}
    </div>
  );
}

interface HomeSettings {
  home: VessaHomeSetting;
  noNotch: string;
  peek: string;
  sneak: string;
}

const homeFallback: HomeSettings = { home: 'auto', noNotch: 'nothing', peek: 'hover', sneak: 'on' };

const homeKeys: Record<keyof HomeSettings, SettingKey> = {
  home: 'vessaHome',
  noNotch: 'vessaNoNotch',
  peek: 'vessaPeek',
  sneak: 'vessaSneak',
};

/** The home shown: the setting, or under `auto` the companion's, or the notch while that is unknown. */
export function shownVessaHome(setting: VessaHomeSetting, status: NotchStatus | undefined): VessaHome {
  if (setting !== 'auto') return setting;
  return status?.home ?? 'notch';
}

export function VessaHomeSettings() {
  const [values, setValues] = useSettingsRead<HomeSettings>(
    (s) => ({
      home: normaliseVessaHome(s.vessaHome),
      noNotch: s.vessaNoNotch,
      peek: s.vessaPeek,
      sneak: s.vessaSneak,
    }),
    homeFallback,
  );
  const [status, setStatus] = useState<NotchStatus>();

  useEffect(() => {
    let live = true;
    let stop: (() => void) | undefined;
    void notchStatus().then((s) => live && s && setStatus(s));
    void onHome((s) => live && setStatus(s)).then((unlisten) => {
      if (live) stop = unlisten;
      else unlisten();
    });
    return () => {
      live = false;
      stop?.();
    };
  }, []);

  if (!values) return null;

  // Shown at once; then stored, applied by the companion and read back. Nothing here complains.
  const change = <K extends keyof HomeSettings>(key: K, value: HomeSettings[K], shown: string) => {
    if (shown === value) return;
    setValues((v) => (v ? { ...v, [key]: value } : v));
    void (async () => {
      try {
        await writeSetting(homeKeys[key], value);
        await applyVessaHome();
        const next = await notchStatus();
        if (next) setStatus(next);
      } catch {
        // The companion keeps its placement; the next read shows what the file holds.
      }
    })();
  };

  const home = shownVessaHome(values.home, status);
  const noNotch = normaliseNoNotchHome(values.noNotch);
  const peek = peekOnHover(values.peek) ? 'hover' : 'click';
  const sneak = isSettingOn(values.sneak);
  return (
    <>
      <VessaItem label="Where Vessa lives" note={vessaHomeDescription(home, status?.notch ?? true, noNotch)}>
        <SegmentedControl
          label="Where Vessa lives"
          value={home}
          options={vessaHomes.map((h) => ({ value: h, label: vessaHomeLabels[h] }))}
          onChange={(h) => change('home', h, home)}
        />
      </VessaItem>
      {home === 'notch' ? (
        <>
          <VessaItem
            label="Open on hover"
            note="Rest the pointer on the notch and it peeks. It only ever opens fully on a click, a two finger swipe down, or the keyboard shortcut."
          >
            <SegmentedControl
              label="Open on hover"
              value={peek}
              options={[
                { value: 'hover', label: 'Peek on hover' },
                { value: 'click', label: 'Click only' },
              ]}
              onChange={(p) => change('peek', p, peek)}
            />
          </VessaItem>
          <VessaItem
            label="Sneak peeks"
            note="One line drops from the notch for four seconds when Vessa has something to tell you. It never shows a mark."
          >
            <OnOffControl
              label="Sneak peeks"
              on={sneak}
              onChange={(on) => change('sneak', on ? 'on' : 'off', sneak ? 'on' : 'off')}
            />
          </VessaItem>
          <VessaItem
            label="Displays without a notch"
            note="Used when Vessa lives in the notch and none is on screen: an external monitor, or the lid closed."
          >
            <SegmentedControl<NoNotchHome>
              label="Displays without a notch"
              value={noNotch}
              options={noNotchHomes.map((n) => ({ value: n, label: noNotchHomeLabels[n] }))}
              onChange={(n) => change('noNotch', n, noNotch)}
            />
          </VessaItem>
        </>
      ) : null}
    </>
  );
}

interface LookSettings {
  look: string;
  accent: VessaAccent;
  citation: ReferenceStyle;
}

function VessaLookSettings() {
  const [values, setValues] = useSettingsRead<LookSettings>(
    (s) => ({
      look: normaliseVessaLook(s.vessaLook),
      accent: normaliseVessaAccent(s.vessaAccent),
      citation: normaliseReferenceStyle(s.vessaCitation),
    }),
    { look: 'ring', accent: 'navy', citation: 'apa' },
  );
  if (!values)
    return (
      <div aria-hidden="true" className="flex flex-col gap-3">
        <Skeleton className="h-4 w-24" />
        <Skeleton className="h-8 w-72 rounded-full" />
      </div>
    );

  const setAccent = (accent: VessaAccent) => {
    if (accent === values.accent) return;
    setValues({ ...values, accent });
    void publishAppearance({ look: values.look, accent }).catch(() => {});
    void writeSetting('vessaAccent', accent).catch(() => {});
  };
  const setCitation = (citation: ReferenceStyle) => {
    if (citation === values.citation) return;
    setValues({ ...values, citation });
    void writeSetting('vessaCitation', citation).catch(() => {});
  };
  return (
    <>
      <VessaItem label="Colour">
        <SegmentedControl
          label="Vessa's colour"
          value={values.accent}
          options={vessaAccents.map((a) => ({ value: a.id, label: a.label }))}
          onChange={setAccent}
        />
      </VessaItem>
      <VessaItem label="Notifications">
        <p className="text-sm text-ink-2">
          Vessa's notifications and quiet hours are set in{' '}
          <Link to="/settings/general" className="text-link underline-offset-2 hover:underline">
            General
          </Link>
          , with the rest of Lumora's.
        </p>
      </VessaItem>
      <VessaItem label="Reference style">
        <SegmentedControl
          label="Reference style"
          value={values.citation}
          options={referenceStyles.map((r) => ({ value: r.id, label: r.label }))}
          onChange={setCitation}
        />
      </VessaItem>
    </>
  );
}

/** The assistant's settings on this Mac: where it lives, its colour and its references. */
export function VessaSettings() {
  return (
    <div data-slot="vessa-settings" className="flex flex-col gap-6">
      <VessaHomeSettings />
      <VessaLookSettings />
    </div>
  );
}
