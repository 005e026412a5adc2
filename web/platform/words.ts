// The words of the desktop the app runs on: every text that names the computer, its keyring, file
// manager, preview or settings takes them from here, so it reads right on Linux and on macOS.
//
// Adding a text that names one of these facilities:
// - use an entry of `platformWords` through `words.<name>`, or add one with both forms (plain
//   strings, no templates, so the strings walk can find them whole in the built page);
// - a text that only makes sense on macOS (iCloud Drive, the widgets) goes in `macosOnlyWords` and
//   is shown only where `desktop === 'macos'`; on Linux the text says what this build really does;
// - names of web services that read the same on every desktop (iCloud calendars) go in
//   `serviceNames`.
// tests/e2e/words.test.mjs walks the built page for "Mac", "macOS", "⌘", "Finder", "Keychain" and "iCloud"
// and fails on any that is not one of the macOS forms or names below; words.test.ts checks that no
// Linux form says them. Key hints come from `keyHint` in keys.ts, never a written "⌘".

export type Desktop = 'macos' | 'linux';

/** macOS where the web view says it runs there; this build's Linux otherwise. */
export function detectDesktop(platform: string | undefined = globalThis.navigator?.platform): Desktop {
  return (platform ?? '').toLowerCase().startsWith('mac') ? 'macos' : 'linux';
}

export const desktop: Desktop = detectDesktop();

export const platformWords = {
  thisComputer: { macos: 'this Mac', linux: 'this computer' },
  ThisComputer: { macos: 'This Mac', linux: 'This computer' },
  yourComputer: { macos: 'your Mac', linux: 'your computer' },
  theComputer: { macos: 'the Mac', linux: 'the computer' },
  yourComputers: { macos: "your Mac's", linux: "your computer's" },
  /** After "your" or "the". */
  keyring: { macos: 'Keychain', linux: 'keyring' },
  /** After "your" or "the": the system's own store of secrets. */
  systemKeyring: { macos: 'macOS Keychain', linux: "desktop's keyring" },
  showInFileManager: { macos: 'Show in Finder', linux: 'Show in file manager' },
  showWorkspaceInFileManager: {
    macos: 'Show this workspace in Finder',
    linux: 'Show this workspace in the file manager',
  },
  workspaceFilesAppear: {
    macos: 'Files you save into this folder from Word or the Finder appear on their own.',
    linux: 'Files you save into this folder from Word or the file manager appear on their own.',
  },
  desktopApp: { macos: 'Mac app', linux: 'desktop app' },
  menuBar: { macos: 'menu bar', linux: 'tray' },
  osVersion: { macos: 'your macOS version', linux: "your system's name and version" },
  pillPlace: { macos: 'under the menu bar', linux: 'at the top of the screen' },
  screenPermissionNote: {
    macos:
      'macOS will ask next. Nothing is captured until you pick a window, and only that window goes to Vessa, with your question.',
    linux:
      'Nothing is captured until you pick a window, and only that window goes to Vessa, with your question.',
  },
  screenPermissionRefused: {
    macos:
      'macOS has not given Lumora permission to record the screen. Turn Lumora on in System Settings, Privacy and Security, Screen Recording, then quit and open Lumora again.',
    linux: 'The desktop has not let Lumora capture the screen, so no window can be sent.',
  },
  previewFailed: {
    macos: 'Quick Look could not preview that file.',
    linux: 'Lumora could not preview that file.',
  },
  previewNothing: {
    macos: 'Quick Look had nothing to show for that file',
    linux: 'The preview had nothing to show for that file',
  },
  previewEmpty: {
    macos: 'Quick Look returned nothing Lumora could show.',
    linux: 'The preview returned nothing Lumora could show.',
  },
  previewSaved: {
    macos: 'The preview saved inside the file, as Quick Look shows it.',
    linux: 'The preview saved inside the file.',
  },
  previewRendered: {
    macos: "Quick Look's preview, rendered on this Mac as the Finder shows it.",
    linux: "The file's preview, rendered on this computer.",
  },
  convertFailed: {
    macos: 'That file could not be converted on this Mac.',
    linux: 'That file could not be converted on this computer.',
  },
  convertedPages: {
    macos: 'Real pages, converted on this Mac.',
    linux: 'Real pages, converted on this computer.',
  },
  examDetailsSaved: { macos: 'Exam details saved on this Mac', linux: 'Exam details saved on this computer' },
  keptHere: { macos: 'Kept on this Mac.', linux: 'Kept on this computer.' },
  /** After "<n> file is" / "<n> files are". */
  cloudNotHere: {
    macos:
      'still in iCloud Drive and not on this Mac. Open the folder in Finder and choose Download Now, then bring them in again.',
    linux: 'not downloaded to this computer yet. Let the folder finish syncing, then bring them in again.',
  },
  speechNotAllowed: {
    macos:
      'Lumora is not allowed to use the microphone or speech recognition. Turn both on in System Settings, Privacy and Security.',
    linux:
      'Lumora is not allowed to use the microphone or speech recognition. Allow both in your system settings.',
  },
  speechOnDeviceUnavailable: {
    macos:
      'This Mac cannot transcribe English on its own, and Lumora never sends audio anywhere. Turning on Dictation in System Settings, Keyboard may add it.',
    linux:
      'This computer cannot transcribe English on its own, and Lumora never sends audio anywhere. Installing the pocketsphinx-en-us package adds it.',
  },
  talkMicDenied: {
    macos:
      "Lumora isn't allowed to use the microphone. Allow it in System Settings, Privacy & Security, Microphone.",
    linux: "Lumora isn't allowed to use the microphone. Allow it in your system settings.",
  },
  talkNoRecogniser: {
    macos:
      'This Mac has no on-device speech recognition for English yet. Turn on Dictation in System Settings, Keyboard.',
    linux:
      'This computer has no on-device speech recognition for English yet. Installing the pocketsphinx-en-us package adds it.',
  },
  micRestricted: {
    macos: 'The microphone is restricted on this Mac.',
    linux: 'The microphone is restricted on this computer.',
  },
  talkNeedsApp: {
    macos: 'Talking needs the Lumora app on a Mac.',
    linux: 'Talking needs the Lumora desktop app.',
  },
  quizOnTheGo: { macos: 'Good for a walk with AirPods.', linux: 'Good for a walk with earphones.' },
  dictationNotAllowed: {
    macos:
      'Dictation needs microphone and speech recognition access. Turn them on for Lumora in System Settings, Privacy and Security.',
    linux:
      'Dictation needs microphone and speech recognition access. Allow them for Lumora in your system settings.',
  },
  dictationNotOnDevice: {
    macos:
      'On-device dictation is not available on this Mac, and Lumora never sends your voice to a server to make up for it.',
    linux:
      'On-device dictation is not available on this computer, and Lumora never sends your voice to a server to make up for it.',
  },
  dictationRestricted: {
    macos: 'Dictation is restricted on this Mac.',
    linux: 'Dictation is restricted on this computer.',
  },
  notSentNothingLeft: {
    macos: 'Not sent. Nothing left this Mac.',
    linux: 'Not sent. Nothing left this computer.',
  },
  micUnavailable: {
    macos: "The microphone isn't available on this Mac",
    linux: "The microphone isn't available on this computer",
  },
  voiceInApp: {
    macos: 'Vessa speaks in the Mac app. Here, replies show as text.',
    linux: 'Vessa speaks in the desktop app. Here, replies show as text.',
  },
  audioNotSaved: {
    macos: 'Lumora could not save the audio on this Mac. Check there is room on the disk and try again.',
    linux: 'Lumora could not save the audio on this computer. Check there is room on the disk and try again.',
  },
  noteNotShown: {
    macos: "Couldn't show that note in Finder",
    linux: "Couldn't show that note in the file manager",
  },
  icloudCalendarRecopy: {
    macos:
      'In Calendar on your Mac, Control-click the calendar, choose Share Calendar, copy the link again, and paste it here.',
    linux:
      'In Calendar on icloud.com, press the share button beside the calendar, turn on Public Calendar, copy the link again, and paste it here.',
  },
  icloudCalendarShare: {
    macos: 'In Calendar on your Mac, Control-click the calendar in the sidebar and choose Share Calendar.',
    linux:
      'In Calendar on icloud.com, press the share button beside the calendar and turn on Public Calendar.',
  },
  reinstall: {
    macos: 'Reinstall Lumora: quit it, drag it from Applications to the Bin, then download it again from',
    linux:
      'Reinstall Lumora: quit it, remove it from the folder it was installed in, then download it again from',
  },
  notesSyncFact: {
    macos:
      'iCloud Drive or OneDrive copies the folder to your other devices, including Lumora for iPhone when it arrives.',
    linux: 'A synced folder, such as OneDrive or Dropbox, copies your notes to your other devices.',
  },
  notesOfflineTip: {
    macos:
      'So Lumora can always read your notes, even offline, keep the folder downloaded: in Finder, Control-click it and choose Keep Downloaded (iCloud Drive) or Always Keep on This Device (OneDrive).',
    linux:
      'So Lumora can always read your notes, even offline, have your sync app keep the whole folder on this computer, not only online.',
  },
  notesLocalLine: {
    macos:
      'Kept on this Mac only. If Desktop and Documents syncing is on in iCloud settings, a folder in Documents syncs too.',
    linux: 'Kept on this computer only.',
  },
  notesUniversityOneDrive: {
    macos:
      "Syncs through your university's OneDrive. The university runs that account and usually deletes it some time after you graduate, so a personal OneDrive or iCloud Drive is safer for notes you want to keep.",
    linux:
      "Syncs through your university's OneDrive. The university runs that account and usually deletes it some time after you graduate, so a personal OneDrive is safer for notes you want to keep.",
  },
  /** After "Put the folder". */
  notesCloudPlace: {
    macos: 'in iCloud Drive or OneDrive',
    linux: 'in one your sync app keeps, such as OneDrive or Dropbox,',
  },
  notesCloudHowTitle: {
    macos: 'How to keep your notes in iCloud Drive or OneDrive',
    linux: 'How to keep your notes in a synced folder',
  },
  notesCloudPick: {
    macos: 'Pick iCloud Drive (or OneDrive) below, then Choose folder.',
    linux: 'Choose folder, then pick the folder your sync app keeps, such as OneDrive or Dropbox.',
  },
  // The film of choosing a synced notes folder (help/walkthrough/flows/notesFolder.ts).
  filmTitle: {
    macos: 'How to keep your Lumora notes folder in iCloud Drive or OneDrive so it syncs',
    linux: 'How to keep your Lumora notes folder in OneDrive so it syncs',
  },
  filmCloud: { macos: 'iCloud Drive', linux: 'OneDrive' },
  filmCloudLine: { macos: 'On your Mac, iPhone and iPad', linux: 'Your Microsoft or zaz account' },
  filmCloudTag: { macos: 'Recommended', linux: '' },
  filmSecond: { macos: 'OneDrive', linux: 'This computer only' },
  filmSecondLine: { macos: 'Your Microsoft or zaz account', linux: 'No syncing' },
  filmSideGroup: { macos: 'iCloud', linux: 'Cloud' },
  filmPick: {
    macos: 'Pick iCloud Drive to have your notes on all your Apple devices.',
    linux: 'Pick OneDrive to have your notes on all your devices.',
  },
  filmPicker: {
    macos: "Choose folder opens your Mac's picker. Pick iCloud Drive in the sidebar.",
    linux: "Choose folder opens your computer's picker. Pick OneDrive in the sidebar.",
  },
  filmSyncs: {
    macos: 'Lumora writes your notes there as files, and iCloud Drive syncs them.',
    linux: 'Lumora writes your notes there as files, and OneDrive syncs them.',
  },
  filmSecondPick: {
    macos: 'Using OneDrive? Pick it instead. A personal account is safer than a zaz one.',
    linux: 'Rather not sync? Pick This computer only, and your notes stay here.',
  },
} as const satisfies Record<string, Record<Desktop, string>>;

/** Texts shown only on macOS, where the facility they name exists. */
export const macosOnlyWords = {
  icloudDrive: 'iCloud Drive',
  icloudDriveLine: 'On your Mac, iPhone and iPad',
  icloudDriveSyncs: 'Syncs through iCloud Drive to your other Apple devices.',
  macWidgets: 'Mac widgets',
  pathInPreview: 'Open it in Preview: copy the path, then paste it into Finder with cmd shift G.',
  translocated:
    "macOS is running Lumora from a temporary copy because it was never moved into Applications, so it can't update itself.",
} as const;

/** The glyphs macOS writes for its modifiers and a few keys (keys.ts renders the hints). */
export const macosKeyGlyphs = { Ctrl: '⌃', Alt: '⌥', Shift: '⇧', Mod: '⌘', Enter: '↵' } as const;

/** Web services that are called the same on every desktop. */
export const serviceNames = {
  icloud: 'iCloud',
  icloudCalendar: 'iCloud calendar',
  calendarsAnywhere: 'Outlook, Google, iCloud',
} as const;

export type PlatformWord = keyof typeof platformWords;

/** Every word of the table in one desktop's form. */
export function wordsFor(d: Desktop): Record<PlatformWord, string> {
  const out = {} as Record<PlatformWord, string>;
  for (const [name, forms] of Object.entries(platformWords)) out[name as PlatformWord] = forms[d];
  return out;
}

export const words = wordsFor(desktop);
