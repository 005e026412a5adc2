// The film of subscribing to the default university's timetable and adding its link.
import { defaultUniversity, universities } from '../../../study/terms/universities';
import { untilEnd, type WalkthroughFlow } from '../timeline';
import { browser, calendarIcon, desk, esc, field, goButton, productWindow, status } from './parts';
import { keyHint } from '../../../platform/keys';

export const demoLink = 'webcal://timetable.example.com/DEMO.ics';

// A university without a known timetable service is shown the default university's.
function service() {
  const timetable = defaultUniversity().timetable ?? universities[0].timetable;
  return { name: timetable?.name ?? '', host: timetable ? new URL(timetable.url).host : '' };
}

const enrolment: readonly (readonly [string, string])[] = [
  ['MERQ3705', 'Tutorial'],
  ['MERQ3261', 'Seminar'],
  ['KOLV3412', 'Practical'],
  ['KOLV3957', 'Tutorial'],
];

function scene(): string {
  const { name } = service();
  const units = enrolment
    .map(
      ([code, other]) =>
        `<div class="tt-unit"><b>${code}</b><span>Lecture <em>Read only</em></span><span>${other} <em class="is-adjust">Adjust</em></span></div>`,
    )
    .join('');
  const page = `
<div class="wt-pane tt-login"><div class="tt-logincard" data-k="t-logincard"><h2>${esc(name)}</h2><p>Sign in with your University account.</p><span class="wt-btn is-dark tt-wide" data-k="t-signin">Sign in</span></div></div>
<div class="wt-pane tt-site"><div class="tt-scroll" data-scroll="tt">
  <div class="tt-bar"><b>${esc(name)}</b><span class="is-current">Home</span><span>Timetable</span><span>Preferences</span><span>Help</span><span class="tt-grow"></span><span>🔔</span><span class="tt-avatar">A</span></div>
  <div class="tt-body">
    <div class="tt-card"><h3>Allocation status</h3><div class="tt-alloc"><span><i style="background:#2e9b5e"></i>Allocated <b>9</b></span><span><i style="background:#d7a21f"></i>Pending <b>0</b></span><span><i style="background:#c9433d"></i>Not allocated <b>0</b></span></div></div>
    <div class="tt-card"><h3>Enrolment</h3>${units}</div>
    <div class="tt-card" data-k="t-subcard"><h3>Your calendar</h3><p>See your classes in the calendar app you already use.</p><span class="tt-link" data-k="t-link">${calendarIcon}Subscribe to your timetable</span>
      <div class="tt-menu"><div>Open Link</div><div>Open Link in New Tab</div><hr><div class="tt-copy" data-k="t-copy">Copy Link</div></div></div>
  </div>
</div></div>`;
  const card = `<div class="wt-card" data-k="t-card"><h3>Add your timetable</h3><p class="wt-sub">Your classes, rooms and times from ${esc(name)}.</p>
<span class="wt-label">Where from</span><div class="tt-choice"><span class="is-on">${esc(name)}</span><span>Outlook</span></div>
<span class="wt-label">Calendar link</span>${field('t-field', { placeholder: 'webcal:// or https://' })}
<div class="wt-row">${goButton('t-connect', 'Connect')}${status('t-status', '9 classes a week')}</div>
<div class="tt-next wt-later">Next: MERQ3705 Lecture, Wed 10:00</div>
<span class="tt-outlook" data-k="t-outlook">Use your Outlook calendar instead</span></div>`;
  return `<div class="wt-scene tt">${desk()}${browser(service().host, page)}${productWindow(3, card)}</div>`;
}

export const timetable: WalkthroughFlow = {
  title: `How to subscribe to your ${service().name} and add it to Lumora`,
  end: 25,
  scene,
  chapters: [
    [0, 2.2, `Sign in to ${service().name} at ${service().host}.`],
    [3.4, 7.9, 'Find Subscribe to your timetable.'],
    [8.4, 10.3, 'Copy its calendar link, not the page address.'],
    [11.4, 14.6, 'In Lumora, paste it into Calendar link.'],
    [15.2, 18.8, 'Choose Connect. Lumora finds 9 classes a week.'],
    [20.2, 22.6, 'Use Outlook? Choose Use your Outlook calendar instead.'],
  ],
  cursor: [
    [0, [720, 450]],
    [1.8, 't-signin', 1.2],
    [4.5, [560, 380], 0.9],
    [7.4, 't-link:0.35,0.5', 1],
    [9.8, 't-copy:0.3,0.5', 0.7],
    [13.2, 't-field:0.3,0.5', 1.2],
    [15.8, 't-connect', 0.7],
    [18.6, [700, 470], 1],
    [21.4, 't-outlook:0.3,0.5', 1],
  ],
  clicks: [2.4, 8.6, 10.6, 13.4, 16.1],
  rings: [
    [1.6, 2.8, 't-signin'],
    [7.1, 8.6, 't-link'],
    [9.5, 10.6, 't-copy'],
    [13, 14.9, 't-field'],
    [15.6, 16.4, 't-connect'],
    [17.3, 19.8, 't-status'],
    [21, 24.4, 't-outlook'],
  ],
  cam: [
    [0, 1, 'centre'],
    [1.9, 1.25, 't-logincard:0.5,0.1', 1.5],
    [4, 1, 'centre', 0.9],
    [7.6, 1.35, 't-subcard:0.3,0.8', 1.2],
    [12.2, 1, 'centre', 0.8],
    [13.6, 1.3, 't-card', 1.2],
    [17.8, 1.4, 't-card:0.5,0.6', 1],
    [21.2, 1.4, 't-card:0.5,0.72', 0.9],
  ],
  flags: {
    app: [[2.7, untilEnd]],
    menu: [[8.8, 10.9]],
    't-copy.is-hi': [[9.7, 10.9]],
    lumora: [[11.6, untilEnd]],
    't-field.is-focus': [[13.4, 16.1]],
    checking: [[16.2, 17.1]],
    done: [[17.1, untilEnd]],
  },
  scroll: {
    tt: [
      [0, 0],
      [6.2, 84, 1.6],
    ],
  },
  type: () => [[14, 't-field-text', demoLink, 0]],
  keys: [[13.8, keyHint('Mod+V')]],
};
