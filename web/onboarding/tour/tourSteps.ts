// The fifteen steps of the welcome tour, and the list a run shows.
import { paths } from '../../shell/paths';
import { words } from '../../platform/words';
import { keyHint } from '../../platform/keys';

export type DemoScene = 'write' | 'clean' | 'cards' | 'record';

export interface StudyContext {
  unit: string | null;
  week: number | null;
}

export interface TourStep {
  id: string;
  route?: string | ((ctx: StudyContext) => string);
  target?: readonly string[];
  title: string;
  body: string;
  bodyNoAi?: string;
  points?: readonly string[];
  note?: string;
  demo?: DemoScene;
  vessa?: boolean;
  panel?: boolean;
  optional?: boolean;
}

/** The Study page of the unit in lecture mode for the week (week 1 when none), or plain Study. */
export function lectureRoute(ctx: StudyContext): string {
  return ctx.unit ? paths.studyUnit(ctx.unit, ctx.week ?? 1, 'lecture') : paths.study();
}

/** The unit the routes use: the last one studied when it is still the student's, else the first. */
export function studyContext(
  lastUnit: string | null,
  codes: readonly string[],
  week: number | 'break' | null | undefined,
): StudyContext {
  const unit = lastUnit && codes.includes(lastUnit) ? lastUnit : (codes[0] ?? null);
  return { unit, week: typeof week === 'number' ? week : null };
}

const nav = (id: string) => `[data-tour="nav-${id}"]`;
const tour = (id: string) => `[data-tour="${id}"]`;

export const tourSteps: readonly TourStep[] = [
  {
    id: 'welcome',
    route: paths.today(),
    title: 'Welcome to Lumora',
    body: 'A quick look at how Lumora works and where everything lives.',
    note: 'Use Next or the arrow keys. Esc skips. You can take the tour again any time from Settings › Help.',
  },
  {
    id: 'today',
    route: paths.today(),
    target: [nav('today')],
    title: 'Today',
    body: "Where Lumora opens. One line says what matters most right now, then your Canvas notifications, what's next, what's due in the next 7 days, and what changed since you last looked.",
    note: 'Calendar and Deadlines, just under it, hold your whole week and every assessment.',
  },
  {
    id: 'study',
    route: paths.study(),
    target: ['section[aria-labelledby="stage-title"]', nav('study')],
    title: 'Study',
    body: "Pick a unit and a week at the top, then what you're studying. It opens on the left, with your notes for that week on the right.",
    points: [
      "Lecture and Tutorial open the week's slides or sheet from Canvas.",
      "Exam prep, Flashcards and Assignment work on what's coming up.",
      "Import notes brings in files and folders Canvas doesn't have.",
    ],
  },
  {
    id: 'notes',
    route: lectureRoute,
    target: [tour('study-write'), tour('study-notes'), nav('study')],
    demo: 'write',
    title: 'Write your notes',
    body: "Lecture puts the week's slides on the left and your notes on the right. Type as it goes: press Enter after the slide has moved and the new line is stamped with its slide, so you can jump straight back to it.",
    note: 'Notes are plain Markdown files in your notes folder, so they sync with it and open in any app.',
  },
  {
    id: 'clean',
    route: lectureRoute,
    target: [tour('study-clean'), tour('study-tools'), tour('study-notes')],
    demo: 'clean',
    vessa: true,
    title: 'Then, Clean notes',
    body: "Press Clean notes any time. Vessa reads the whole slide deck, whatever you typed and the transcript, and writes full notes in the slides' order, in a Clean tab beside yours. You can download them. What you wrote is never changed.",
  },
  {
    id: 'make',
    route: lectureRoute,
    target: [tour('study-tools'), tour('study-notes')],
    demo: 'cards',
    vessa: true,
    title: 'Summary, flashcards and more',
    body: 'Summary reads the same three and fits the week on one page, with what to revisit. It needs no clean notes first. Make more has the rest, each in a tab of its own:',
    points: [
      'Flashcards from your notes, waiting in Revise until you keep them.',
      'Practice questions on the week, with the answers at the end.',
      'What did I miss? finds points on the slide your notes never touched.',
    ],
  },
  {
    id: 'record',
    route: lectureRoute,
    target: [tour('study-record'), tour('study-notes')],
    demo: 'record',
    title: 'Record the lecture',
    body: `The mic beside Ask Vessa turns the lecture into text as it's spoken, each line stamped with the slide on screen. It runs on ${words.yourComputer}, and the audio is never sent anywhere.`,
    bodyNoAi: `The mic at the top of your notes turns the lecture into text as it's spoken, each line stamped with the slide on screen. It runs on ${words.yourComputer}, and the audio is never sent anywhere.`,
    note: "The transcript opens from its row under your notes. Check your unit's rules before recording a lecture.",
  },
  {
    id: 'ask',
    target: [tour('vessa-avatar'), nav('ask')],
    vessa: true,
    title: 'Ask Vessa',
    body: `Vessa is Lumora's assistant. Press its face at the top of the sidebar, or ${keyHint('Mod+J')} anywhere, and ask about a unit, a week, a deadline or your notes. Ask it to do things, too:`,
    points: [
      '"What\'s due in the next two weeks?"',
      '"Quiz me on week 5, one question at a time."',
      '"Make flashcards from my week 6 notes."',
      '"Make me a study plan for the exam."',
    ],
  },
  {
    id: 'panel',
    target: ['#agent-panel'],
    vessa: true,
    panel: true,
    title: 'What Vessa sees and does',
    body: "Vessa reads your Canvas units and your notes folder to answer. A question about a week can take that week's notes, the slide on screen or a file with it, to the AI you chose in Settings.",
    points: [
      'Flashcards, quizzes and study plans Vessa makes appear beside the chat.',
      'Nothing is added for you: cards go to Revise, and study blocks to your calendar, only when you press to add them.',
    ],
  },
  {
    id: 'vessa',
    route: paths.vessa(),
    target: [nav('vessa')],
    vessa: true,
    title: "Vessa's page",
    body: 'For bigger jobs. Start a project with its own instructions and files so Vessa keeps the context, and pick up any past chat from the list on the left.',
  },
  {
    id: 'ai',
    route: paths.settings('ai'),
    title: 'How the AI works',
    body: `Vessa runs on the AI you choose: your own key from Claude, OpenAI, Gemini or Grok, kept in ${words.yourComputers} ${words.keyring}. You set it up here in Settings, under Connections.`,
    bodyNoAi:
      'No-AI mode is on, so Vessa and every AI button are hidden, and nothing is sent to any AI. Turn it off here whenever you like, then pick your own key under Connections.',
    points: [
      'This page has a switch for each unit, if you want AI off for one.',
      'Mark an assessment No AI in Deadlines and Vessa stays out of it.',
      'No-AI mode hides Vessa and every AI button.',
    ],
  },
  {
    id: 'talk',
    route: paths.study(),
    target: [tour('talk')],
    vessa: true,
    optional: true,
    title: 'Talk with Vessa',
    body: 'Out loud instead of typing. Pick Talk with Vessa on the Study board, start the call, and choose along the bottom:',
    points: [
      'Learn: Vessa explains the week, or you explain it and Vessa checks you.',
      `Memorise: a script or speech, line by line, checked on ${words.yourComputer} with no AI.`,
      'Practice: a presentation with a timer, your pace and filler words, or your flashcards as a quiz out loud.',
    ],
    note: `What you say becomes text on ${words.yourComputer}, and your voice never leaves it. Vessa's own voice runs on ${words.yourComputer} too.`,
  },
  {
    id: 'revise',
    route: paths.revise(),
    target: [nav('revise')],
    title: 'Revise',
    body: "Your flashcards from every unit in one queue. Rate each card Again, Hard, Good or Easy and it comes back just before you'd forget it.",
    points: [
      'Cards Vessa writes wait in Cards to approve until you keep them.',
      'Exam plan spaces your revision up to each exam and adds it to your calendar.',
      'Coverage shows which weeks your notes cover well, thinly or not at all.',
    ],
  },
  {
    id: 'brain',
    route: paths.brain(),
    target: [nav('brain')],
    title: 'Brain',
    body: 'Everything Lumora keeps, as plain files in your notes folder.',
    points: [
      'Library: every note on a shelf by unit, week and kind, and Quick capture for a thought Lumora files for you.',
      'Graph: your notes as a map, linked and grouped by unit.',
      "Memory: what you've asked Vessa to remember. Edit or delete any of it.",
      'Chats: past conversations with Vessa, saved unless Incognito is on.',
    ],
  },
  {
    id: 'done',
    route: paths.today(),
    title: "That's the tour",
    body: `Start with Today, or open Study on this week's lecture. ${keyHint('Mod+K')} finds any page, unit, assessment or note.`,
    note: `Take the tour again from Settings › Help, or search "tour" with ${keyHint('Mod+K')}.`,
  },
];

/** The steps of a run: without the assistant's steps in No-AI mode, and without dropped ones. */
export function stepsFor(noAi: boolean, dropped: ReadonlySet<string>): TourStep[] {
  return tourSteps
    .filter((s) => !(noAi && s.vessa))
    .map((s) => (noAi && s.bodyNoAi ? { ...s, body: s.bodyNoAi } : s))
    .filter((s) => !dropped.has(s.id));
}

/** The path a step goes to, or null for a step that stays on the current page. */
export function stepRoute(step: TourStep, ctx: StudyContext): string | null {
  if (!step.route) return null;
  return typeof step.route === 'function' ? step.route(ctx) : step.route;
}
