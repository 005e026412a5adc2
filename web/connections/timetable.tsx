// The timetable row: a calendar subscription or an uploaded file, from the university's
// timetable or any calendar the student keeps.

import { Walkthrough } from '../help/walkthrough';
import { useRef, useState, type ReactNode } from 'react';
import { Button } from '../ui/button';
import { calendarLinkFix, type LinkKind } from '../platform/canvasAdvice';
import { weeklyClassCount } from './connectionTexts';
import { plural } from '../lib/text';
import { timeHHMM, weekdayShort } from '../study/terms/dates';
import { CalendarError, type TimetableEvent } from '../study/timetable/ics';
import { importIcsFile, type Timetable } from '../study/timetable/timetable';
import { useZaz } from '../study/data/ZazProvider';
import { useUniversity, defaultUniversity } from '../study/terms/universities';
import type { TimetableEntry } from '../study/terms/universities';
import { ConnectionRow } from '../ui/connectionRow';
import { SetupField } from '../ui/settingsControls';
import { fixActions, InlineFix, type Fix } from '../ui/fix';
import { FixError, fieldWiring } from './checkRun';
import { useConnectionRow } from './useConnectionRow';
import { ConfirmInline } from './ConfirmInline';
import { timeAgo } from '../lib/text';
import { openExternalUrl } from '../bridge';
import { desktop, serviceNames, words } from '../platform/words';

export type TimetableSourceId = 'zaz' | 'outlook' | 'google' | 'icloud' | 'other';

export const timetableSources: readonly TimetableSourceId[] = ['zaz', 'outlook', 'google', 'icloud', 'other'];

const storedLabels: Record<Exclude<TimetableSourceId, 'zaz'>, string> = {
  outlook: 'Outlook calendar',
  google: 'Google Calendar',
  icloud: serviceNames.icloudCalendar,
  other: 'Calendar subscription',
};

const shortLabels: Record<Exclude<TimetableSourceId, 'zaz'>, string> = {
  outlook: 'Outlook',
  google: 'Google',
  icloud: serviceNames.icloud,
  other: 'Any link',
};

const problemKinds: Record<TimetableSourceId, LinkKind> = {
  zaz: 'timetable',
  outlook: 'outlook',
  google: 'google',
  icloud: 'icloud',
  other: 'calendar',
};

export const sourceSteps: Record<Exclude<TimetableSourceId, 'zaz'>, readonly string[]> = {
  outlook: [
    'Open Outlook on the web, then Calendar.',
    'Open Settings, then Shared calendars.',
    'Under Publish a calendar, pick your calendar and press Publish.',
    'Copy the ICS link, not the HTML one.',
  ],
  google: [
    'Open Google Calendar on the web, then Settings.',
    'Under Settings for my calendars, choose the calendar.',
    'In Integrate calendar, copy the Secret address in iCal format.',
    'Paste it here and press Connect.',
  ],
  icloud: [
    words.icloudCalendarShare,
    ...(desktop === 'macos' ? ['Tick Public Calendar.'] : []),
    'Copy the link it shows. It starts with webcal://.',
    'Paste it here and press Connect.',
  ],
  other: [
    "Find the calendar's subscription link: look for Subscribe, iCal, ICS or webcal.",
    'Copy that link, not the address of the page.',
    'Paste it here and press Connect.',
    'Lumora reads it again each time it opens, so changes come through.',
  ],
};

/** Used when the university has no timetable entry. */
export const genericTimetable: TimetableEntry = {
  name: "your university's timetable",
  url: '',
  steps: [
    "Sign in to your university's timetable.",
    'Find the option to subscribe, sync or export to a calendar app.',
    'Copy the calendar link it gives you, not the page address. It starts with webcal:// or https://.',
    'Paste it here and press Connect.',
  ],
  missing: "In your university's timetable, find the calendar subscription and copy the link it gives you.",
  walkthrough: false,
};

/** The timetable of the university in force, else the default one's, else the generic one. */
export function useTimetableEntry(): TimetableEntry {
  const university = useUniversity();
  if (university) return university.timetable ?? genericTimetable;
  return defaultUniversity().timetable ?? genericTimetable;
}

export function shortLabel(source: TimetableSourceId, entry: TimetableEntry): string {
  if (source !== 'zaz') return shortLabels[source];
  return entry === genericTimetable ? 'Zaz timetable' : entry.name;
}

export function storedLabel(source: TimetableSourceId, entry: TimetableEntry): string {
  return source === 'zaz' ? entry.name : storedLabels[source];
}

/** A stored timetable's source, from the label it was stored with. */
export function sourceOfLabel(label: string | null | undefined): TimetableSourceId {
  for (const [source, stored] of Object.entries(storedLabels))
    if (stored === label) return source as TimetableSourceId;
  return 'zaz';
}

export function stepsOf(source: TimetableSourceId, entry: TimetableEntry): readonly string[] {
  return source === 'zaz' ? entry.steps : sourceSteps[source];
}

/** "<n> classes a week · next <unit> <title>, <Ddd> <HH:MM>", or "No classes coming up". */
export function classSummary(events: readonly TimetableEvent[], now: Date): string {
  // All-day dates (a census date) are not classes, and the calendar draws none of them.
  const classes = events.filter((e) => !e.allDay);
  const parts: string[] = [];
  const weekly = weeklyClassCount(classes, now);
  if (weekly > 0) parts.push(`${plural(weekly, 'class', 'classes')} a week`);
  const next = classes
    .filter((e) => Date.parse(e.start) >= now.getTime())
    .sort((a, b) => Date.parse(a.start) - Date.parse(b.start))[0];
  if (next) {
    const at = new Date(next.start);
    parts.push(
      `next ${next.unit ? `${next.unit} ` : ''}${next.title}, ${weekdayShort[at.getDay()]} ${timeHHMM(at)}`,
    );
  }
  return parts.length ? parts.join(' · ') : 'No classes coming up';
}

/** A link the student left empty: what to copy and where from. */
export function emptyLinkFix(source: TimetableSourceId, entry: TimetableEntry): Fix {
  return {
    title: 'Paste the calendar link first.',
    body: source === 'zaz' ? entry.missing : sourceSteps[source].slice(0, 3).join(' '),
  };
}

/** A picked file's label: its name without the ".ics" ending. */
export function fileLabel(name: string): string {
  const label = name.replace(/\.ics$/i, '').trim();
  return label || 'Timetable file';
}

export function uploadFix(error: unknown, source: TimetableSourceId): Fix {
  if (error instanceof CalendarError) return calendarLinkFix(error, problemKinds[source]);
  return {
    title: "Lumora couldn't read that file.",
    body: source === 'outlook' ? 'Choose the .ics file Outlook gave you.' : 'Choose an .ics calendar file.',
  };
}

function StepList({ steps, label }: { steps: readonly string[]; label?: string }) {
  return (
    <ol aria-label={label} className="flex list-decimal flex-col gap-1 pl-5 text-sm text-ink-2">
      {steps.map((s) => (
        <li key={s}>{s}</li>
      ))}
    </ol>
  );
}

/** The wizard's help above the row: how to find the link. */
export function TimetableLinkHelp() {
  const entry = useTimetableEntry();
  return (
    <section className="flex flex-col gap-2">
      <h3 className="type-body-strong text-ink">How to get your timetable link</h3>
      {entry.walkthrough ? <Walkthrough flow="timetable-ics" autoPlay /> : null}
      <StepList steps={entry.steps} label={`Getting your ${shortLabel('zaz', entry)} link, step by step`} />
    </section>
  );
}

const readFileText = (file: File): Promise<string> =>
  typeof file.text === 'function'
    ? file.text()
    : new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result ?? ''));
        reader.onerror = () => reject(reader.error ?? new Error('unreadable'));
        reader.readAsText(file);
      });

export function TimetableConnection({
  flat = false,
  walkthrough = true,
}: {
  flat?: boolean;
  walkthrough?: boolean;
}) {
  const zaz = useZaz();
  const [film, setFilm] = useState(false);
  const entry = useTimetableEntry();
  const row = useConnectionRow('timetable');
  const { form, check, now, primary } = row;
  const timetable: Timetable | null = zaz.timetable;
  const storedSource = timetable ? sourceOfLabel(timetable.source.label) : null;
  const [chosen, setChosen] = useState<TimetableSourceId>(storedSource ?? 'zaz');
  const fileInput = useRef<HTMLInputElement>(null);
  const subscription = timetable?.source.kind === 'subscription' && !!timetable.source.url;

  const liveFix =
    timetable && zaz.live.timetableError
      ? calendarLinkFix(zaz.live.timetableError, problemKinds[storedSource ?? 'zaz'])
      : null;
  const problem: Fix | null = check.fix ?? (check.passed ? null : liveFix);
  const status = !timetable ? 'off' : problem ? 'attention' : 'connected';
  const summaryOf = (t: Timetable) => classSummary(t.events, now);

  const openForm = (source: TimetableSourceId = storedSource ?? 'zaz') => {
    setChosen(source);
    row.openForm();
  };

  const connect = () =>
    check.run(async () => {
      const link = form.value.trim();
      if (!link) throw new FixError(emptyLinkFix(chosen, entry));
      const label = chosen === 'zaz' ? shortLabel('zaz', entry) : storedLabels[chosen];
      try {
        const stored = await zaz.subscribeTimetable(link, label);
        form.hide();
        return `Added. ${summaryOf(stored)}.`;
      } catch (error) {
        throw new FixError(calendarLinkFix(error, problemKinds[chosen]));
      }
    });

  const upload = (file: File) =>
    check.run(async () => {
      try {
        const text = await readFileText(file);
        // Something that is not a calendar at all is a wrong file, not a broken calendar.
        if (!/BEGIN:VCALENDAR/i.test(text)) throw new Error('not a calendar file');
        const parsed = importIcsFile(text, fileLabel(file.name));
        zaz.setTimetable(parsed);
        form.hide();
        return `Added from the file. ${summaryOf(parsed)}.`;
      } catch (error) {
        throw new FixError(uploadFix(error, chosen));
      }
    });

  const refresh = () =>
    check.run(async () => {
      if (!timetable?.source.url) return null;
      try {
        await zaz.subscribeTimetable(timetable.source.url, timetable.source.label);
        return null;
      } catch (error) {
        throw new FixError(calendarLinkFix(error, problemKinds[storedSource ?? 'zaz']));
      }
    });

  const refreshButton = subscription ? row.refreshButton(refresh) : null;

  let action: ReactNode = null;
  if (row.idle) {
    if (timetable && problem)
      action = [...fixActions(problem, refreshButton, row.formButton('Fix'), primary)];
    else if (timetable) action = refreshButton ?? row.formButton('Replace');
    else action = row.formButton('Connect');
  }

  const otherSource: TimetableSourceId = storedSource === 'zaz' || storedSource === null ? 'outlook' : 'zaz';
  const otherText =
    storedSource && storedSource !== 'zaz'
      ? `Use ${entry.name} instead`
      : timetable
        ? 'Use another calendar instead'
        : `or use ${serviceNames.calendarsAnywhere} or any calendar link`;
  const benefitText =
    storedSource && storedSource !== 'zaz'
      ? `Your classes and events, from your ${storedSource === 'other' ? 'calendar' : storedLabels[storedSource]}.`
      : `Your classes, rooms and times from ${entry.name}${timetable ? '.' : ','}`;
  const benefit = (
    <>
      {benefitText}
      {form.open ? null : (
        <>
          {' '}
          <Button variant="text" size="xs" onClick={() => openForm(otherSource)}>
            {otherText}
          </Button>
        </>
      )}
    </>
  );

  const found = timetable
    ? liveFix && !check.passed
      ? `Last good copy ${timeAgo(timetable.source.importedAt, now)}. ${summaryOf(timetable)}`
      : summaryOf(timetable)
    : undefined;

  const detail =
    status === 'connected' && timetable
      ? subscription
        ? `refreshed ${timeAgo(timetable.source.importedAt, now)}`
        : 'from a file'
      : undefined;

  return (
    <ConnectionRow
      id="timetable"
      service={storedSource === 'outlook' ? 'outlook' : 'timetable'}
      mark="T"
      name="Timetable"
      status={status}
      detail={detail}
      benefit={benefit}
      found={found}
      leaves={
        timetable && !subscription
          ? `Nothing leaves ${words.thisComputer}. The file was read here.`
          : `Only the link you paste, straight from ${words.thisComputer} to your timetable, to refresh it when Lumora opens.`
      }
      action={action}
      menu={row.menu(
        !!timetable,
        { label: subscription ? 'Replace link' : 'Replace', onSelect: () => openForm() },
        'Remove timetable',
      )}
      {...row.rowProps(problem)}
      flat={flat}
    >
      {form.open ? (
        <SetupField
          label="Calendar link"
          name="timetable-url"
          {...fieldWiring(form, check, connect)}
          placeholder="webcal:// or https://"
          submit="Connect"
          extra={
            <>
              <Button variant="outline" disabled={check.busy} onClick={() => fileInput.current?.click()}>
                Upload .ics file
              </Button>
              <input
                ref={fileInput}
                type="file"
                accept=".ics,text/calendar"
                hidden
                data-testid="timetable-file"
                onChange={(e) => {
                  const file = e.target.files?.[0];
                  // Cleared so the same file can be chosen again.
                  e.target.value = '';
                  if (file) void upload(file);
                }}
              />
            </>
          }
        >
          {check.fix ? <InlineFix fix={check.fix} /> : null}
          <fieldset className="flex flex-col gap-2">
            <legend className="type-label text-ink-3">Where from</legend>
            <div
              role="radiogroup"
              aria-label="Where the calendar comes from"
              className="flex flex-wrap gap-1"
            >
              {timetableSources.map((source) => (
                <Button
                  key={source}
                  role="radio"
                  aria-checked={chosen === source}
                  size="sm"
                  variant={chosen === source ? 'secondary' : 'ghost'}
                  onClick={() => setChosen(source)}
                >
                  {shortLabel(source, entry)}
                </Button>
              ))}
            </div>
          </fieldset>
          {chosen === 'zaz' && entry.walkthrough && walkthrough ? (
            <>
              <div>
                <Button variant="text" size="sm" aria-expanded={film} onClick={() => setFilm((on) => !on)}>
                  {film ? 'Hide the walkthrough' : 'Show me how'}
                </Button>
              </div>
              {film ? <Walkthrough flow="timetable-ics" autoPlay /> : null}
            </>
          ) : null}
          <StepList steps={stepsOf(chosen, entry)} />
          {chosen === 'zaz' && entry.url ? (
            <div>
              <Button
                variant="outline"
                size="sm"
                onClick={() => void openExternalUrl(entry.url).catch(() => {})}
              >
                {`Open ${entry.name}`}
              </Button>
            </div>
          ) : null}
          {timetable ? (
            <p className="text-sm text-ink-3">
              Lumora keeps one timetable, so this replaces the one you have.
            </p>
          ) : null}
        </SetupField>
      ) : row.confirming ? (
        <ConfirmInline
          question="Remove your timetable?"
          detail="Your classes leave the calendar and Today until you add a timetable again. Nothing else changes."
          confirm="Remove"
          onConfirm={() => {
            row.closeQuestion();
            zaz.setTimetable(null);
            check.reset();
          }}
          onCancel={row.closeQuestion}
        />
      ) : null}
    </ConnectionRow>
  );
}
