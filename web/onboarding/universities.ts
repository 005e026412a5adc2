// The universities Lumora knows, which one is in force in this window, and storing a choice.
import { createStore } from '../lib/store';
import { writeSetting } from '../settings/settings';
import { canvasBaseEvent, canvasHostBaseUrl, canvasHosts, type CanvasHost } from '../platform/canvasHosts';
import { setUniversitySource, type UniversityRow } from '../study/terms/universityInForce';

export const universityIds = [
  'uqby',
  'uts',
  'unsw',
  'mq',
  'wsu',
  'anu',
  'unimelb',
  'monash',
  'adelaide',
  'qut',
  'newcastle',
  'acu',
  'other',
] as const;

export type UniversityId = (typeof universityIds)[number];

export interface TimetableEntry {
  name: string;
  url: string;
  steps: readonly string[];
  /** Shown when Connect was pressed without a link. */
  missing: string;
  /** Whether the animated timetable walkthrough fits this service. */
  walkthrough: boolean;
}

export interface University extends UniversityRow {
  id: UniversityId;
  canvasHost: string | null;
  sample?: { units: readonly string[]; term: string };
  timetable: TimetableEntry | null;
}

const hostOf = (id: string): string | null => canvasHosts.find((row) => row.id === id)?.host ?? null;

const utsTimetableUrl = 'https://mytimetable.uts.edu.au';

export const universities: readonly University[] = [
  {
    id: 'uqby',
    name: 'The University of Quenby',
    short: 'UQBY',
    campus: 'The University of Quenby',
    canvasHost: hostOf('uqby'),
    timetable: {
      name: 'Quenby Timetable',
      url: 'https://timetable.quenby.edu.au',
      steps: [
        'Sign in to Quenby Timetable with your University account.',
        'Select Subscribe to your timetable.',
        'Copy the calendar link it gives you, not the page address. It starts with webcal:// or https://.',
        'Paste it here and press Connect.',
      ],
      missing: 'In Quenby Timetable, select Subscribe to your timetable and copy the link it gives you.',
      walkthrough: true,
    },
  },
  {
    id: 'uts',
    name: 'University of Technology Sydney',
    short: 'UTS',
    campus: 'UTS, Ultimo NSW',
    canvasHost: hostOf('uts'),
    sample: { units: ['31251', '41025', '31268', '48024', '32555', '31927'], term: 'Spring 2026' },
    timetable: {
      name: 'My Timetable',
      url: utsTimetableUrl,
      steps: [
        `Sign in to My Timetable at ${utsTimetableUrl.replace('https://', '')} with your UTS account.`,
        'Scroll to the bottom of the homepage to the iCalendar link.',
        'Right-click it (or Control-click) and choose Copy Link, rather than downloading the file.',
        'Paste it here and press Connect.',
      ],
      missing: 'In My Timetable, copy the iCalendar link at the bottom of the homepage.',
      walkthrough: false,
    },
  },
  {
    id: 'unsw',
    name: 'UNSW Sydney',
    short: 'UNSW',
    campus: 'UNSW Sydney, Kensington NSW',
    canvasHost: null,
    timetable: null,
  },
  {
    id: 'mq',
    name: 'Macquarie University',
    short: 'Macquarie',
    campus: 'Macquarie University, Macquarie Park NSW',
    canvasHost: null,
    timetable: null,
  },
  {
    id: 'wsu',
    name: 'Western Sydney University',
    short: 'Western Sydney',
    campus: 'Western Sydney University',
    canvasHost: null,
    timetable: null,
  },
  {
    id: 'anu',
    name: 'Australian National University',
    short: 'ANU',
    campus: 'ANU, Acton ACT',
    canvasHost: hostOf('anu'),
    sample: {
      units: ['COMP1100', 'ECON1101', 'MATH1013', 'STAT1008', 'BUSN1001', 'PHYS1101'],
      term: 'Semester 2 2026',
    },
    timetable: {
      name: 'MyTimetable',
      url: 'https://mytimetable.anu.edu.au',
      steps: [
        'Sign in to MyTimetable with your ANU ID.',
        'Find the iCal URL to subscribe to your timetable.',
        'Copy the iCal URL, not the page address. It starts with webcal:// or https://.',
        'Paste it here and press Connect.',
      ],
      missing: 'In MyTimetable, copy the iCal URL that subscribes to your timetable.',
      walkthrough: false,
    },
  },
  {
    id: 'unimelb',
    name: 'University of Melbourne',
    short: 'Melbourne',
    campus: 'University of Melbourne, Parkville VIC',
    canvasHost: hostOf('unimelb'),
    timetable: null,
  },
  {
    id: 'monash',
    name: 'Monash University',
    short: 'Monash',
    campus: 'Monash University',
    canvasHost: null,
    timetable: null,
  },
  {
    id: 'adelaide',
    name: 'University of Adelaide',
    short: 'Adelaide',
    campus: 'University of Adelaide, Adelaide SA',
    canvasHost: hostOf('adelaide'),
    timetable: null,
  },
  {
    id: 'qut',
    name: 'Queensland University of Technology',
    short: 'QUT',
    campus: 'QUT, Brisbane QLD',
    canvasHost: hostOf('qut'),
    timetable: null,
  },
  {
    id: 'newcastle',
    name: 'University of Newcastle',
    short: 'Newcastle',
    campus: 'University of Newcastle, Callaghan NSW',
    canvasHost: hostOf('newcastle'),
    timetable: null,
  },
  {
    id: 'acu',
    name: 'Australian Catholic University',
    short: 'ACU',
    campus: 'Australian Catholic University',
    canvasHost: hostOf('acu'),
    timetable: null,
  },
  { id: 'other', name: 'Other', short: 'your university', campus: null, canvasHost: null, timetable: null },
];

export function isUniversityId(value: unknown): value is UniversityId {
  return typeof value === 'string' && (universityIds as readonly string[]).includes(value);
}

export function findUniversity(id: string | null | undefined): University | null {
  return universities.find((row) => row.id === id) ?? null;
}

export const universityById = findUniversity;

const inForce = createStore<UniversityId | null>(null);

/** Calls back whenever the university in force changes; answers the unsubscribe. */
export const subscribeUniversityInForce = inForce.subscribe;

export function setCanvasUniversity(id: string | null | undefined): void {
  inForce.set(isUniversityId(id) ? id : null);
}

export function getUniversityId(): UniversityId | null {
  return inForce.get();
}

export function defaultUniversity(): University {
  return findUniversity(inForce.get()) ?? universities[0];
}

/** Saves the platform's address, makes its university the one in force and tells the page. */
export async function storeUniversityChoice(row: CanvasHost): Promise<void> {
  await writeSetting('canvasBaseUrl', canvasHostBaseUrl(row));
  setCanvasUniversity(row.id);
  window.dispatchEvent(new Event(canvasBaseEvent));
}

export function joinList(words: readonly string[]): string {
  if (words.length <= 1) return words[0] ?? '';
  return `${words.slice(0, -1).join(', ')} and ${words[words.length - 1]}`;
}

/** Hands the table and the university in force to the study data's calendar. */
export function installUniversitySource(): void {
  setUniversitySource({
    getUniversityId,
    findUniversity,
    subscribe: subscribeUniversityInForce,
    setCanvasUniversity,
  });
}
