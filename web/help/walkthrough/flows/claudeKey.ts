// The film of making a Claude API key in the provider's console and adding it.
import { untilEnd, type WalkthroughFlow } from '../timeline';
import { browser, desk, field, goButton, productWindow, status, tick } from './parts';
import { keyHint } from '../../../platform/keys';

/** The console's host; the films show only host names. */
export const consoleHost = 'platform.claude.com';
export const demoKey = 'sk-ant-…DEMO';
const exampleEmail = 'alex.example@student.example.edu';

function scene(): string {
  const nav = ['Dashboard', 'Usage', 'Cost', 'Logs'].map((n) => `<div>${n}</div>`).join('');
  const page = `
<div class="wt-pane cc-signin-pane"><div class="cc-signin" data-k="c-signin">
  <h2>Log in to Claude Console</h2>
  <span class="wt-btn is-ghost cc-wide">Continue with Google</span>
  <div class="cc-or"><span>or</span></div>
  ${field('c-email', { placeholder: 'Enter your email', className: 'is-lg' })}
  <span class="wt-btn is-dark cc-wide" data-k="c-continue">Continue with email</span>
</div></div>
<div class="wt-pane cc-console">
  <div class="cc-side"><b>Claude Console</b>${nav}<small>Settings</small><div>Organization</div><div>Members</div><div>Workspaces</div><div class="cc-nav-keys" data-k="c-nav-keys">API keys</div><div class="cc-nav-billing" data-k="c-nav-billing">Billing</div></div>
  <div class="cc-main">
    <div class="cc-pane cc-home"><h2>Welcome, Alex</h2><div class="cc-tiles">
      <div><b>Get an API key</b><span>Create a key to call the API.</span></div>
      <div><b>Buy credits</b><span>The API is pay as you go.</span></div>
      <div><b>Read the docs</b><span>Guides and reference.</span></div>
    </div></div>
    <div class="cc-pane cc-billing"><div class="cc-scroll" data-scroll="bill">
      <h2>Billing</h2>
      <div class="cc-box" data-k="c-balance"><small>Credit balance</small><b class="cc-none">No credits yet</b><b class="cc-added">${tick(true)} Credits added</b><span class="wt-btn is-dark" data-k="c-buy">Buy credits</span></div>
      <div class="cc-line"><span>Auto-reload</span><span>Off</span><span class="cc-link">Edit</span></div>
      <h3>Spend limits</h3>
      <div class="cc-line" data-k="c-limit-row"><span><b>Monthly spend limit</b><br><small>Requests pause when you reach it.</small></span><span>Not set</span><span class="wt-btn is-ghost" data-k="c-limit">Set limit</span></div>
      <h3>Invoices</h3>
      <div class="cc-ph"></div><div class="cc-ph"></div><div class="cc-ph"></div>
    </div></div>
    <div class="cc-pane cc-keys"><div class="cc-keys-head"><h2>API keys</h2><span class="wt-btn is-dark" data-k="c-create">Create key</span></div>
      <table class="cc-table"><tr><th>Name</th><th>Key</th><th>Created</th><th>Linked account</th></tr>
      <tr class="cc-empty"><td colspan="4">No API keys yet</td></tr>
      <tr class="cc-keyrow"><td>Lumora</td><td class="cc-mono">${demoKey}</td><td>Today</td><td>You</td></tr></table>
    </div>
  </div>
</div>
<div class="wt-scrim cc-scrim"></div>
<div class="cc-modal" data-k="c-modal">
  <div class="cc-make"><h3>Create API key</h3><label>Name</label>${field('c-name', { placeholder: 'My key', className: 'is-lg' })}<label>Linked account</label><div class="wt-field is-lg cc-select">You<span>⌄</span></div>
  <div class="cc-modal-foot"><span class="wt-btn is-ghost">Cancel</span><span class="wt-btn is-dark" data-k="c-create2">Create key</span></div></div>
  <div class="cc-save"><h3>Save your API key</h3><p>Copy it now. You won't be able to see this key again.</p>
  <div class="cc-keybox" data-k="c-keybox"><span class="cc-mono">${demoKey}</span><span class="wt-btn is-ghost cc-copy" data-k="c-copy"><span class="cc-copy-label">Copy</span><span class="cc-copied">${tick(true)} Copied</span></span></div>
  <div class="cc-modal-foot"><span class="wt-btn is-dark">Done</span></div></div>
</div>`;
  const card = `<div class="wt-card" data-k="lumora-card"><h3>Use your own key</h3><p class="wt-sub">Choose your AI, then paste its key.</p>
<div class="cc-seg"><span class="cc-seg-claude" data-k="lumora-tab-claude">Claude</span><span>OpenAI</span><span>Gemini</span><span>Grok</span></div>
<span class="wt-label">Claude API key</span>${field('lumora-key', { placeholder: 'Paste your key' })}<div class="wt-row">${goButton('lumora-check', 'Check key')}${status('lumora-status', 'Key works')}</div></div>`;
  return `<div class="wt-scene cc">${desk()}${browser(`${consoleHost}/login`, page)}${productWindow(5, card)}</div>`;
}

export const claudeKey: WalkthroughFlow = {
  title: 'How to make a Claude API key and add it to Lumora',
  end: 31,
  scene,
  chapters: [
    [0, 3.5, `Sign in to the Claude Console at ${consoleHost}.`],
    [4.2, 8.2, 'In Settings, Billing, add a little credit. You pay as you go.'],
    [9, 11.4, 'Open API keys and choose Create key.'],
    [12, 14, 'Name it Lumora.'],
    [15.4, 17.25, "Copy the key. It's shown only once."],
    [17.8, 19.8, 'In Lumora, open AI and choose Claude.'],
    [20.2, 21.9, 'Paste the key.'],
    [22.6, 25.4, 'Check it. Key works.'],
    [26.2, 29.4, 'Tip: in Billing, set a monthly spend limit.'],
  ],
  cursor: [
    [0, [720, 450]],
    [1.3, 'c-email:0.3,0.5', 1.1],
    [3.4, 'c-continue', 0.9],
    [5.1, 'c-nav-billing', 1],
    [6.8, 'c-buy', 0.9],
    [9.8, 'c-nav-keys', 1.1],
    [11.2, 'c-create', 0.9],
    [12.7, 'c-name:0.3,0.5', 0.8],
    [14.6, 'c-create2', 0.8],
    [16.6, 'c-copy', 0.9],
    [19.3, 'lumora-tab-claude', 1.2],
    [20.9, 'lumora-key:0.3,0.5', 0.9],
    [23.2, 'lumora-check', 0.8],
    [25.4, [800, 500], 1],
    [28.4, 'c-limit', 1.2],
  ],
  clicks: [1.5, 3.7, 5.4, 7.1, 10, 11.5, 12.9, 14.9, 16.9, 19.5, 21.1, 23.5],
  rings: [
    [3.2, 4.1, 'c-continue'],
    [4.9, 5.8, 'c-nav-billing'],
    [6.6, 7.5, 'c-buy'],
    [7.7, 8.8, 'c-balance'],
    [9.6, 10.4, 'c-nav-keys'],
    [11, 11.9, 'c-create'],
    [12.6, 14.2, 'c-name'],
    [14.4, 15.3, 'c-create2'],
    [15.6, 16.4, 'c-keybox'],
    [16.5, 17.5, 'c-copy'],
    [19.1, 20, 'lumora-tab-claude'],
    [20.8, 22.3, 'lumora-key'],
    [23, 23.8, 'lumora-check'],
    [24.6, 26, 'lumora-status'],
    [28.2, 30.7, 'c-limit'],
  ],
  cam: [
    [0, 1, 'centre'],
    [2, 1.25, 'c-signin:0.5,0.15', 1.6],
    [4.6, 1, 'centre', 0.9],
    [6.6, 1.3, 'c-balance:0.35,0.6', 1.2],
    [9.9, 1, 'centre', 0.9],
    [11.3, 1.3, 'c-create', 0.9],
    [12.6, 1.5, 'c-modal', 0.9],
    [16, 1.6, 'c-keybox', 0.9],
    [18.6, 1, 'centre', 0.8],
    [20.2, 1.3, 'lumora-card', 1.2],
    [25, 1.4, 'lumora-card:0.5,0.62', 1],
    [26.9, 1, 'centre', 0.8],
    [29, 1.35, 'c-limit-row', 1.2],
  ],
  flags: {
    app: [[3.95, untilEnd]],
    home: [[3.95, 5.6]],
    billing: [
      [5.6, 10.2],
      [26.5, untilEnd],
    ],
    keys: [[10.2, 26.5]],
    'c-email.is-focus': [[1.5, 3.9]],
    credit: [[7.45, untilEnd]],
    cmodal: [[11.7, 18.2]],
    'c-name.is-focus': [[12.9, 15]],
    ckey: [[15.1, untilEnd]],
    copied: [[17, untilEnd]],
    lumora: [[18, 26.4]],
    claude: [[19.6, untilEnd]],
    'lumora-key.is-focus': [[21.1, 23.5]],
    checking: [[23.6, 24.5]],
    done: [[24.5, untilEnd]],
  },
  scroll: {
    bill: [
      [0, 0],
      [28, 236, 1.3],
    ],
  },
  type: () => [
    [1.7, 'c-email-text', exampleEmail, 14],
    [3.95, 'url', consoleHost, 0],
    [5.6, 'url', `${consoleHost}/settings/billing`, 0],
    [10.2, 'url', `${consoleHost}/settings/keys`, 0],
    [13.1, 'c-name-text', 'Lumora', 9],
    [21.6, 'lumora-key-text', demoKey, 0],
    [26.5, 'url', `${consoleHost}/settings/billing`, 0],
  ],
  keys: [[21.4, keyHint('Mod+V')]],
};
