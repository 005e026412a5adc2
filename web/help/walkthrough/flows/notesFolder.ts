// The film of choosing a notes folder that syncs, in the words of the desktop it plays on.
import { untilEnd, type WalkthroughFlow } from '../timeline';
import { desk, esc, goButton, productWindow, status } from './parts';
import { desktop, words } from '../../../platform/words';

const folderIcon =
  '<svg width="15" height="15" viewBox="0 0 24 24" aria-hidden="true"><path d="M3 6.5A1.5 1.5 0 0 1 4.5 5h5l2 2h8A1.5 1.5 0 0 1 21 8.5v9a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 17.5z" fill="#5aa7f0"/></svg>';
const fileIcon =
  '<svg width="15" height="15" viewBox="0 0 24 24" aria-hidden="true"><path d="M6 3h8l4 4v14H6z" fill="#e2e4ea" stroke="#b8bbc6"/></svg>';
const cloudIcon =
  '<svg width="15" height="15" viewBox="0 0 24 24" aria-hidden="true"><path d="M7 18a4 4 0 0 1-.6-7.96A6 6 0 0 1 18 9.5a4.25 4.25 0 0 1-.5 8.5z" fill="none" stroke="currentColor" stroke-width="2"/></svg>';
const lockIcon =
  '<svg width="15" height="15" viewBox="0 0 24 24" aria-hidden="true"><rect x="5" y="11" width="14" height="10" rx="2" fill="none" stroke="currentColor" stroke-width="2"/><path d="M8 11V8a4 4 0 0 1 8 0v3" fill="none" stroke="currentColor" stroke-width="2"/></svg>';

function option(key: string, name: string, line: string, tag = '') {
  return `<div class="nf-option" data-k="${key}"><span class="nf-radio"></span><span class="nf-option-text"><b>${esc(name)}${tag ? ` <em>${esc(tag)}</em>` : ''}</b><span>${esc(line)}</span></span></div>`;
}

const row = (name: string, icon = folderIcon, extra = '') =>
  `<div class="nf-file"${extra}>${icon}<span>${esc(name)}</span></div>`;

function scene(): string {
  const card = `<div class="wt-card nf-card" data-k="f-card"><h3>Where your notes live</h3><p class="wt-sub">Lumora keeps your notes as files in one folder. Put it somewhere that syncs and they follow you.</p>
${option('f-icloud', words.filmCloud, words.filmCloudLine, words.filmCloudTag)}
${option('f-onedrive', words.filmSecond, words.filmSecondLine)}
${desktop === 'macos' ? option('f-mac', `${words.ThisComputer} only`, 'No syncing') : ''}
<div class="wt-row">${goButton('f-choose', 'Choose folder')}${status('f-status', `Syncs through ${words.filmCloud}`)}</div>
<div class="nf-how wt-later" data-k="f-how"><div>${folderIcon}Lumora writes your notes here as plain files.</div><div>${cloudIcon}${esc(words.filmCloud)} copies them to your other devices.</div><div>${lockIcon}Lumora's own server never stores them.</div></div></div>`;
  const picker = `<div class="nf-picker" data-k="p-panel">
<div class="nf-tool"><span class="wt-arrows">‹ ›</span><b class="nf-where"><span class="nf-docs">Documents</span><span class="nf-icl">${esc(words.filmCloud)}</span></b><span class="nf-search">⌕</span></div>
<div class="nf-split"><div class="nf-side">
<small>Favourites</small><div>Desktop</div><div>Documents</div><div>Downloads</div>
<small>${esc(words.filmSideGroup)}</small><div class="nf-side-item" data-k="p-icloud">${esc(words.filmCloud)}</div>
${desktop === 'macos' ? '<small>Locations</small><div>OneDrive, personal</div><div>OneDrive, zaz</div>' : ''}
</div><div class="nf-list">
<div class="nf-list-docs">${row('Assignments')}${row('Lecture slides')}${row('Zoom')}${row('Timetable.pdf', fileIcon)}</div>
<div class="nf-list-icl">${row('Desktop')}${row('Documents')}${row('Pages')}<div class="nf-file nf-newrow" data-k="p-newrow">${folderIcon}<span class="nf-name" data-k="p-name-text" data-placeholder="untitled folder"></span></div></div>
</div></div>
<div class="nf-foot"><span class="wt-btn is-ghost" data-k="p-new">New Folder</span><span class="nf-grow"></span><span class="wt-btn is-ghost">Cancel</span><span class="wt-btn nf-open" data-k="p-open">Open</span></div>
</div>`;
  return `<div class="wt-scene nf">${desk()}${productWindow(4, card, true)}${picker}</div>`;
}

export const notesFolder: WalkthroughFlow = {
  title: words.filmTitle,
  end: 24,
  scene,
  chapters: [
    [0, 1.8, 'Lumora keeps your notes as files in one folder. Choose where it lives.'],
    [2.8, 4.8, words.filmPick],
    [5.8, 9.2, words.filmPicker],
    [9.8, 12.6, 'Make a new folder called Lumora and choose Open.'],
    [13.6, 16.6, words.filmSyncs],
    [18.2, 21.6, words.filmSecondPick],
  ],
  cursor: [
    [0, [760, 540]],
    [3.4, 'f-icloud:0.12,0.5', 1],
    [6.4, 'f-choose', 0.9],
    [8, 'p-icloud:0.4,0.5', 0.9],
    [9.9, 'p-new', 0.8],
    [12, 'p-open', 1],
    [15, [800, 560], 1.2],
    [19, 'f-onedrive:0.12,0.5', 1.2],
  ],
  clicks: [4.4, 7, 8.8, 10.5, 12.9],
  rings: [
    [3.2, 4.6, 'f-icloud'],
    [6.2, 7.2, 'f-choose'],
    [7.8, 9, 'p-icloud'],
    [9.7, 10.7, 'p-new'],
    [12, 13.1, 'p-open'],
    [14.4, 17.4, 'f-how'],
    [19, 22.6, 'f-onedrive'],
  ],
  cam: [
    [0, 1, 'centre'],
    [2.6, 1.2, 'f-card:0.5,0.42', 1.2],
    [6.2, 1, 'centre', 0.8],
    [7.6, 1.18, 'p-panel:0.42,0.5', 1],
    [13.2, 1, 'centre', 0.8],
    [14.2, 1.25, 'f-card:0.5,0.78', 0.9],
    [18.4, 1.25, 'f-card:0.5,0.45', 0.9],
  ],
  flags: {
    lumora: [[0, untilEnd]],
    'f-icloud.is-sel': [[4.4, untilEnd]],
    picker: [[7, 13.2]],
    icl: [[8.8, untilEnd]],
    'p-icloud.is-sel': [[8.8, 13.2]],
    newfolder: [[10.5, untilEnd]],
    'p-newrow.is-sel': [[10.5, 13.2]],
    done: [[13.6, untilEnd]],
    'f-onedrive.is-hi': [[19, 22.6]],
  },
  type: () => [[10.9, 'p-name-text', 'Lumora', 9]],
  keys: [[12.2, 'Return']],
};
