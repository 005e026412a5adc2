// Every place the app sends anything, and the plain statements of the privacy page.
import type { ConnectionTone } from '../ui/status';
import { connectionTone } from '../ui/status';
import { canvasTone } from '../study/data/essentials';
import { universities } from '../study/terms/universities';
import { canvasHosts } from '../platform/canvasHosts';
import { words } from '../platform/words';

export interface PrivacyDestination {
  name: string;
  host: string;
  shown: string;
  also?: string;
  what: string;
  when: string;
}

export const supportHost = 'support.torvinkestly.com';
export const updateHost = 'lumora.torvinkestly.com';

export const privacyDestinations: readonly PrivacyDestination[] = [
  {
    name: 'Help messages',
    host: supportHost,
    shown: 'Lumora support',
    what: `What you wrote and, if you tick Include app version and where I am, the app version, ${words.osVersion} and the screen you were on, which the form shows you before it goes. Nothing from Canvas, your notes or Vessa goes with it`,
    when: 'Only when you press Send in the help form, from Need a hand? or Settings under Help',
  },
  {
    name: 'Updates',
    host: updateHost,
    shown: 'Lumora update manifest',
    what: `Nothing you typed, and nothing that identifies you or ${words.thisComputer}. It is a plain read of one small file listing the latest version, so what the host can see is that a copy of Lumora opened, and from which internet address`,
    when: 'A few seconds after the app opens, once per launch, and when you press Check for updates in Settings',
  },
  {
    name: 'Canvas',
    host: universities[0].canvasHost ?? canvasHosts[0].host,
    shown: "Your university's Canvas",
    also: "For a file download only, Canvas's own file storage hosts, which Canvas hands back for that file",
    what: "Your Canvas token, plus read requests for units, assessments, announcements, your Inbox messages, modules and marks. A file download goes to whichever of Canvas's storage hosts it hands back, and your token is deliberately not attached to that one",
    when: 'When a page loads or you press sync, and when you open a message from Today',
  },
  {
    name: 'Your AI',
    host: 'api.anthropic.com',
    shown: 'The AI provider you chose',
    also: "If you chose OpenAI, Gemini or Grok instead of Claude, that provider's API host. Only the one whose key is in use is ever contacted",
    what: `Your key for that provider, your question, only the notes and Canvas text you chose to include, and, if you use Explain my screen, a picture of the one window you picked. It goes straight from ${words.thisComputer} to that provider, under your own account with them. Only the window you pick goes, when you pick it, and it is never saved anywhere`,
    when: 'Only when you ask Vessa something on your own key',
  },
  {
    name: 'Timetable',
    host: 'the .ics host you pasted',
    shown: 'Your timetable link',
    what: 'The calendar subscription link you pasted, and nothing else',
    when: 'When the timetable refreshes',
  },
  {
    name: 'A link you paste',
    host: 'the page you copied the link from',
    shown: 'The page behind the link',
    what: "Nothing about you. Lumora reads that page's title, author and date so it can write the reference for you, and it sends no key, no Canvas data and nothing from your notes. Lumora cannot reach a page you have not copied: it reads the link off your clipboard when you press the button and takes no address from anywhere else",
    when: 'Only when you press Paste link in Vessa',
  },
  {
    name: "Vessa's voice",
    host: 'huggingface.co',
    shown: "Vessa's voice download",
    also: 'For the pronunciation dictionaries, raw.githubusercontent.com. The model site hands its files over from its own file service',
    what: `Nothing about you. A plain download of the voice model and dictionaries, about 340 MB, each file checked against a fixed fingerprint before it is kept. Vessa's voice then runs on ${words.thisComputer}: nothing Vessa says and nothing you say is sent anywhere to make or hear it`,
    when: 'Once, in the background, the first time the desktop app has your units. Never again unless you remove it in Settings and get it back',
  },
];

export const plainTerms: readonly string[] = [
  'Your notes stay in the folder you chose. Lumora reads and writes there, and nowhere else on your disk.',
  `The date your Canvas token expires, which you give Lumora when you connect Canvas, is kept in the app's settings file on ${words.thisComputer} so it can remind you a week before. It is not a secret and it goes nowhere.`,
  'A help message goes only when you press Send. It goes to the Lumora team, and the form shows you exactly what else is added before it goes.',
  "In a Vessa project, every question carries the project's file list, the text of the files you added to it, your instructions for it and what its chats settled. Vessa writes in the project's folder only when you press Save, never over a file, and never deletes one. Incognito keeps nothing from the chat.",
  `The microphone is used only after you press the mic, in a study session or while dictating, and stops when you press it again. What you say is turned into text on ${words.thisComputer}. The audio is not sent anywhere and is not kept.`,
  `The one exception is Record, in the top bar, which you press to record a lecture or a meeting. It keeps the audio on ${words.thisComputer}, in Lumora's app folder, for 14 days by default. You can keep it longer, keep it for good or not keep it at all, in Settings, General, Recordings. It is there so you can play it back against the transcript. The transcript is a note in your notes folder and stays. The audio is never sent anywhere. When a recording stops, Vessa may send its transcript, as text, to write a summary, but never for a unit where AI is off.`,
  'Canvas is read only. Lumora cannot submit work, post, or change anything in Canvas.',
  `Lumora reads your Canvas Inbox so Today can show new messages: who they are from, the subject and the text. That is read only, on ${words.thisComputer}, and the messages are never sent anywhere. Lumora cannot reply, send or delete one, and opening a message here does not mark it read in Canvas. Messages are shown and not kept: all ${words.thisComputer} remembers is which ones you have seen, as a number and a time. Vessa cannot read them.`,
  `Your Canvas token and your AI keys sit in the ${words.systemKeyring} and are read only by the native layer, never by the app's web view.`,
  `Vessa runs on your own key for Claude, OpenAI, Gemini or Grok, under your own account and that provider's terms, and each request goes straight from ${words.thisComputer} to that provider.`,
  "There is no analytics and no crash reporting. Two of the seven destinations are Lumora's own: the support service, which hears from the app only when you send a help message, and the site that answers the update read, which sees that a copy of Lumora opened and from which internet address. Neither keeps anything you opened, wrote or asked, and a help message you choose to send is emailed to the Lumora team and not kept.",
  'Lumora does check for a new version when it opens. That request goes to the Lumora site, carries no code, no name and no identifier, and you can decline an update it finds.',
];

export interface ConnectionsInput {
  canvasState: 'syncing' | 'empty' | 'live' | 'error' | undefined;
  timetableSet: boolean;
  timetableError: unknown;
  vaultSet: boolean;
  aiRoute: boolean;
  keyRejected: boolean;
}

/** The four rows of the connections card. */
export function connectionsSummary(input: ConnectionsInput): { name: string; tone: ConnectionTone }[] {
  return [
    { name: 'Canvas', tone: canvasTone(input.canvasState) },
    {
      name: 'Timetable',
      tone: connectionTone({ configured: input.timetableSet, failing: !!input.timetableError }),
    },
    { name: 'Notes folder', tone: input.vaultSet ? 'connected' : 'off' },
    {
      name: 'AI',
      tone: connectionTone({ configured: input.aiRoute || input.keyRejected, failing: input.keyRejected }),
    },
  ];
}
