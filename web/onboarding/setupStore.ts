// Where setup progress is kept (the store file in the app, local storage in a browser), the live
// state of the connections, and the wizard opening by itself on a first run.
import { isDesktopApp } from '../bridge';
import { loadStore } from '../lib/settingsFile';
import { isStartFragment } from '../shell/paths';
import { connectionStatus, type StudyServices } from '../study/data/connectionStatus';
import {
  offlineLive,
  parseOnboarding,
  shouldOpenWizard,
  type OnboardingRecord,
  type SetupLive,
} from './setup';

export const onboardingFile = 'onboarding.json';
export const onboardingStorageKey = 'lumora-onboarding';
const recordKeys = ['version', 'startedAt', 'completedAt', 'lastStep', 'skipped'] as const;

export async function readOnboarding(): Promise<OnboardingRecord> {
  try {
    if (!isDesktopApp())
      return parseOnboarding(JSON.parse(localStorage.getItem(onboardingStorageKey) ?? 'null'));
    const file = await loadStore(onboardingFile);
    const values = await Promise.all(recordKeys.map((k) => file.get(k)));
    if (values.every((v) => v === undefined || v === null)) return parseOnboarding(null);
    return parseOnboarding(Object.fromEntries(recordKeys.map((k, i) => [k, values[i]])));
  } catch {
    return parseOnboarding(null);
  }
}

export async function writeOnboarding(record: OnboardingRecord): Promise<void> {
  try {
    if (!isDesktopApp()) {
      localStorage.setItem(onboardingStorageKey, JSON.stringify(record));
      return;
    }
    const file = await loadStore(onboardingFile);
    for (const key of recordKeys) await file.set(key, record[key]);
    await file.save();
  } catch {
    // Progress is a convenience: the wizard goes on and resumes from what was last written.
  }
}

export function storedTimetable(): boolean {
  try {
    return !!localStorage.getItem('lumora-timetable');
  } catch {
    return false;
  }
}

/** The connections as they stand; rejects when their status cannot be read. */
export async function loadSetupLive(timetable: boolean, services: StudyServices): Promise<SetupLive> {
  if (!isDesktopApp()) return offlineLive(false, timetable);
  const status = await connectionStatus(services);
  return {
    desktop: true,
    canvas: status.canvas,
    claude: status.anthropic,
    ai: status.anthropic,
    // A folder counts once it exists or was chosen, not because the setting has a default.
    vault: status.vault?.name ?? null,
    models: status.models,
    timetable,
  };
}

// The app's own first redirect from the start page lands here; it is not the student moving.
const ownRedirect = '#/today';

let opened: Promise<void> | null = null;

/** Settles once the first-run check has answered; the welcome tour waits for it. */
export const whenFirstRunChecked = (): Promise<void> => opened ?? Promise.resolve();

/** On a first run in the app, opens setup; any failure leaves the page where it is. */
export function openWizardIfNew(services: StudyServices): Promise<void> {
  opened ??= firstRunCheck(services);
  return opened;
}

async function firstRunCheck(services: StudyServices): Promise<void> {
  if (!isDesktopApp()) return;
  const at = window.location.hash;
  if (!isStartFragment(at)) return;
  try {
    const [record, live] = await Promise.all([readOnboarding(), loadSetupLive(storedTimetable(), services)]);
    if (!shouldOpenWizard(record, live)) return;
    const now = window.location.hash;
    if (now !== at && !isStartFragment(now) && now !== ownRedirect) return;
    window.location.hash = '/wizard';
  } catch {
    // Stay on the start page.
  }
}

/** Lets a test run the first-run check again. */
export function resetOpenWizardForTests(): void {
  opened = null;
}
