// The film of making a learning-platform access token and connecting it.
import { untilEnd, type WalkthroughFlow } from '../timeline';
import {
  browser,
  calendarIcon,
  desk,
  esc,
  field,
  goButton,
  monthCalendar,
  productWindow,
  status,
} from './parts';
import { keyHint } from '../../../platform/keys';

export const demoToken = '7301~ThisIsADemoTokenNotARealOne';

const colours = ['#2a7ab0', '#b0413e', '#3d8c5a', '#8a55b3', '#c07a1f', '#3b6f8f'];
const railItems = ['Dashboard', 'Courses', 'Calendar', 'Inbox', 'History', 'Help'];

function scene(ctx: Parameters<WalkthroughFlow['scene']>[0]): string {
  const cards = ctx.units
    .map(
      (u, i) =>
        `<div class="cv-course"><div class="cv-course-top" style="background:${colours[i % colours.length]}"></div><b>${esc(u)}</b><span>${esc(ctx.term)}</span></div>`,
    )
    .join('');
  const todo = [
    ['Problem set 4', ctx.units[2], 'Thu'],
    ['Reflection 2', ctx.units[1], 'Fri'],
    ['Lab report 3', ctx.units[0], 'Mon'],
  ]
    .map(([name, unit, day]) => `<li><b>${name}</b><span>${esc(unit)} · ${day}</span></li>`)
    .join('');
  const rows = [
    ['Full name', 'Alex Example'],
    ['Display name', 'Alex'],
    ['Sortable name', 'Example, Alex'],
    ['Pronouns', 'None'],
    ['Language', 'English (Australia)'],
    ['Time zone', 'Sydney'],
  ]
    .map(([k, v]) => `<div class="cv-prow"><span>${k}:</span><b>${v}</b></div>`)
    .join('');
  const switches = [
    'Auto show closed captions',
    'Disable alert timeouts',
    'Underline links',
    'Use high contrast UI',
  ]
    .map((s) => `<div class="cv-switch"><i></i>${s}</div>`)
    .join('');
  const page = `
<div class="cv-rail">
  <div class="cv-rail-item cv-avatar-item"><span class="cv-avatar" data-k="avatar">A</span><small>Account</small></div>
  ${railItems.map((r, i) => `<div class="cv-rail-item${i === 0 ? ' is-current' : ''}"><i></i><small>${r}</small></div>`).join('')}
</div>
<div class="cv-main">
  <div class="wt-pane cv-dash">
    <h2>Dashboard</h2>
    <div class="cv-dash-body"><div class="cv-courses">${cards}</div><div class="cv-todo"><h4>To Do</h4><ul>${todo}</ul></div></div>
  </div>
  <div class="wt-pane cv-settings-pane"><div class="cv-scroll" data-scroll="page">
    <div class="cv-trail">Alex Example <span>›</span> Settings</div>
    <h2>Alex Example's Settings</h2>
    <div class="cv-profile"><div>${rows}</div><div class="cv-contact"><h4>Ways to Contact</h4><p><b>Email Addresses</b><br>alex.example@student.example.edu</p><p><b>Other Contacts</b><br>None yet</p></div></div>
    <h3 class="cv-integrations" data-k="integrations">Approved Integrations:</h3>
    <p class="cv-note">These are the apps you have allowed to use your account.</p>
    <table class="cv-table"><tr><th>App</th><th>Purpose</th><th>Dates</th></tr><tr><td>Mobile app</td><td>Phone</td><td>Expires never</td></tr><tr><td>Calendar sync</td><td>Calendar</td><td>Expires 12 Dec 2026</td></tr></table>
    <span class="wt-btn is-red cv-new" data-k="new-token">+ New Access Token</span>
    <h3>Feature Options</h3>
    <div class="cv-switches">${switches}</div>
  </div></div>
</div>
<div class="wt-scrim cv-tray-scrim"></div>
<div class="cv-tray" data-k="tray">
  <div class="cv-tray-close">×</div>
  <div class="cv-tray-head"><span class="cv-avatar is-big">A</span><b>Alex Example</b><span class="wt-btn is-ghost">Logout</span></div>
  <ul><li>Notifications</li><li>Profile</li><li>Files</li><li data-k="tray-settings">Settings</li><li>QR for Mobile Login</li><li>Global Announcements</li></ul>
</div>
<div class="wt-scrim cv-modal-scrim"></div>
<div class="cv-modal" data-k="modal">
  <div class="cv-modal-head"><span class="cv-title-new">New Access Token</span><span class="cv-title-details">Access Token Details</span><span>×</span></div>
  <div class="cv-modal-body">
    <div class="cv-form">
      <label>Purpose <em>*</em></label>${field('purpose')}
      <label>Expiration date <em>*</em></label>${field('date', { icon: calendarIcon })}
      <label>Expiration time <em>*</em></label>${field('time')}
      <p class="cv-max" data-k="max-note">Maximum expiration is 90 days.</p>
      <div class="cv-picker">${monthCalendar(ctx.exp)}</div>
    </div>
    <div class="cv-details">
      <p class="cv-warn">Copy this token now. Once you leave this page, you won't be able to see it again.</p>
      <div class="cv-drow"><span>Token</span><b class="cv-token" data-k="token">${demoToken}</b></div>
      <div class="cv-drow"><span>Purpose</span><b>Lumora</b></div>
      <div class="cv-drow"><span>Expires</span><b>${esc(ctx.expText)}, 11:59 pm</b></div>
    </div>
  </div>
  <div class="cv-modal-foot"><span class="wt-btn is-ghost cv-cancel">Cancel</span><span class="wt-btn is-dark cv-generate" data-k="generate">Generate Token</span><span class="wt-btn is-dark cv-close">Close</span></div>
</div>`;
  const card = `<div class="wt-card" data-k="lumora-card"><h3>Connect Canvas</h3><p class="wt-sub">Paste the access token you just made.</p><span class="wt-label">Canvas access token</span>${field('lumora-field', { placeholder: 'Paste your token' })}<div class="wt-row">${goButton('lumora-connect', 'Connect')}${status('lumora-status', 'Connected as Alex')}</div><div class="wt-foot">Expires ${esc(ctx.expText)}. Lumora reminds you a week before.</div></div>`;
  return `<div class="wt-scene cv">${desk()}${browser(ctx.host, page)}${productWindow(2, card)}</div>`;
}

export const canvasToken: WalkthroughFlow = {
  title: 'How to make a Canvas access token and connect it to Lumora',
  end: 33.5,
  scene,
  chapters: [
    [0, 2.3, 'In Canvas, choose Account at the top left.'],
    [3, 4.35, 'Then choose Settings.'],
    [5.2, 8.6, 'Scroll down to Approved Integrations.'],
    [9, 10.2, 'Choose + New Access Token.'],
    [11, 13.4, 'For Purpose, type Lumora.'],
    [14, 17.1, 'Pick a date 90 days out. Canvas allows 90 days at most.'],
    [18, 18.9, 'Choose Generate Token.'],
    [19.6, 22.1, 'Copy the token now. Canvas shows it only once.'],
    [22.8, 25.6, 'In Lumora, paste it into the Canvas field.'],
    [26.4, 30.2, "Choose Connect. You're connected as Alex."],
  ],
  cursor: [
    [0, [720, 450]],
    [2, 'avatar', 1.3],
    [4.2, 'tray-settings:0.3,0.5', 0.9],
    [5.9, [600, 380], 0.8],
    [9.9, 'new-token', 1.1],
    [11.9, 'purpose:0.3,0.5', 0.9],
    [14.6, 'date:0.4,0.5', 0.8],
    [15.8, 'day', 0.8],
    [18.7, 'generate', 1],
    [20.6, 'token:0.22,0.5', 0.9],
    [24.4, 'lumora-field:0.3,0.5', 1.3],
    [27, 'lumora-connect', 0.8],
    [29.5, [690, 430], 1.2],
  ],
  clicks: [2.4, 4.6, 10.4, 12.1, 14.8, 16, 19, 20.9, 21.05, 21.2, 24.6, 27.3],
  rings: [
    [1.9, 3, 'avatar'],
    [3.9, 5, 'tray-settings'],
    [8.1, 9, 'integrations'],
    [9.7, 10.8, 'new-token'],
    [11.8, 13.6, 'purpose'],
    [14.4, 15, 'date'],
    [15.6, 16.2, 'day'],
    [16.6, 18, 'max-note'],
    [18.4, 19.3, 'generate'],
    [20.3, 22.6, 'token'],
    [24.2, 25.9, 'lumora-field'],
    [26.8, 27.6, 'lumora-connect'],
    [28.6, 31.6, 'lumora-status'],
  ],
  cam: [
    [0, 1, 'centre'],
    [2.3, 1.5, 'avatar', 1.7],
    [4, 1.4, 'tray:0.5,0.4', 1],
    [6.2, 1, 'centre', 1.1],
    [10, 1.4, 'new-token', 1.2],
    [12, 1.5, 'modal', 1],
    [15, 1.55, 'picker', 0.9],
    [18.6, 1.4, 'modal:0.5,0.56', 1],
    [20.6, 1.45, 'modal:0.5,0.48', 1],
    [23.6, 1, 'centre', 0.9],
    [25, 1.35, 'lumora-card', 1.2],
    [29, 1.4, 'lumora-card:0.5,0.62', 1],
    [33.2, 1, 'centre', 2.6],
  ],
  flags: {
    tray: [[2.55, 4.85]],
    settings: [[4.8, untilEnd]],
    modal: [[10.6, untilEnd]],
    'purpose.is-focus': [[12.1, 14.8]],
    picker: [[14.9, 16.2]],
    'date.is-focus': [[14.8, 16.3]],
    'day.is-on': [[16, untilEnd]],
    details: [[19.25, untilEnd]],
    'token.is-sel': [[21.2, untilEnd]],
    lumora: [[23, untilEnd]],
    'lumora-field.is-focus': [[24.6, 27.3]],
    checking: [[27.4, 28.4]],
    done: [[28.4, untilEnd]],
  },
  scroll: {
    page: [
      [0, 0],
      [8, 252, 2.3],
    ],
  },
  type: (ctx) => [
    [4.8, 'url', `${ctx.host}/profile/settings`, 0],
    [12.3, 'purpose-text', 'Lumora', 9],
    [16.1, 'date-text', ctx.expText, 0],
    [16.3, 'time-text', '11:59 pm', 0],
    [25.2, 'lumora-field-text', demoToken, 0],
  ],
  keys: [
    [21.6, keyHint('Mod+C')],
    [25, keyHint('Mod+V')],
  ],
};
