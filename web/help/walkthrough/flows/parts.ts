// Markup pieces the films share: the desk, a browser window, the product window with its step
// marker, mock fields, buttons, the status tick and a month calendar.
import { monthNames } from '../../../study/terms/dates';

export const esc = (s: string) =>
  s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

export const desk = () => '<div class="wt-desk"></div>';

const lights = '<span class="wt-lights"><i></i><i></i><i></i></span>';
const lock =
  '<svg width="11" height="11" viewBox="0 0 24 24" aria-hidden="true"><rect x="5" y="11" width="14" height="10" rx="2" fill="currentColor"/><path d="M8 11V8a4 4 0 0 1 8 0v3" fill="none" stroke="currentColor" stroke-width="2.4"/></svg>';

/** A browser window showing an address (key `url`) over its page. */
export function browser(address: string, page: string): string {
  return `<div class="wt-browser"><div class="wt-bar">${lights}<span class="wt-arrows">‹ ›</span><span class="wt-addr">${lock}<span data-k="url">${esc(address)}</span></span></div><div class="wt-page">${page}</div></div>`;
}

/** The product window at a step of the six setup steps. */
export function productWindow(step: number, body: string, tall = false): string {
  const bars = Array.from(
    { length: 6 },
    (_, i) => `<i class="${i + 1 < step ? 'is-done' : i + 1 === step ? 'is-now' : ''}"></i>`,
  ).join('');
  return `<div class="wt-app${tall ? ' is-tall' : ''}"><div class="wt-app-band"></div><div class="wt-app-bar">${lights}<span class="wt-logo"></span>Lumora</div><div class="wt-app-body"><div class="wt-steps">${bars}<span>Step ${step} of 6</span></div>${body}</div></div>`;
}

export interface FieldOptions {
  placeholder?: string;
  icon?: string;
  className?: string;
  text?: string;
}

/** A mock field: its typed text carries the field's key followed by `-text`. */
export function field(
  key: string,
  { placeholder = '', icon = '', className = '', text = '' }: FieldOptions = {},
): string {
  return `<div class="wt-field ${className}" data-k="${key}"><span class="wt-text" data-k="${key}-text" data-placeholder="${esc(placeholder)}">${esc(text)}</span>${icon}</div>`;
}

export const tick = (drawn = false) =>
  `<svg class="wt-tick${drawn ? ' is-drawn' : ''}" width="16" height="16" viewBox="0 0 24 24" aria-hidden="true"><path d="M5 12.5l4.5 4.5L19 7.5" fill="none" stroke="currentColor" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/></svg>`;

/** The setup card's button, which shows a spinner while the film is checking. */
export const goButton = (key: string, label: string) =>
  `<span class="wt-btn wt-go" data-k="${key}"><span class="wt-spin"></span><span class="wt-go-label">${esc(label)}</span></span>`;

export const status = (key: string, text: string) =>
  `<span class="wt-status" data-k="${key}">${tick()}<span>${esc(text)}</span></span>`;

export const calendarIcon =
  '<svg width="14" height="14" viewBox="0 0 24 24" aria-hidden="true"><rect x="3.5" y="5" width="17" height="15" rx="2.5" fill="none" stroke="currentColor" stroke-width="2"/><path d="M3.5 10h17M8 3v4M16 3v4" stroke="currentColor" stroke-width="2"/></svg>';

/** The month of a day, weeks from Monday, with that day marked (key `day`) and every later day greyed. */
export function monthCalendar(day: Date, key = 'picker'): string {
  const first = new Date(day.getFullYear(), day.getMonth(), 1);
  const days = new Date(day.getFullYear(), day.getMonth() + 1, 0).getDate();
  const lead = (first.getDay() + 6) % 7;
  const cells: string[] = ['Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa', 'Su'].map((d) => `<b>${d}</b>`);
  for (let i = 0; i < lead; i++) cells.push('<span></span>');
  for (let d = 1; d <= days; d++) {
    if (d === day.getDate()) cells.push(`<span class="is-day" data-k="day">${d}</span>`);
    else cells.push(`<span${d > day.getDate() ? ' class="is-late"' : ''}>${d}</span>`);
  }
  return `<div class="wt-cal" data-k="${key}"><div class="wt-cal-head"><span>‹</span><span>${monthNames[day.getMonth()]} ${day.getFullYear()}</span><span>›</span></div><div class="wt-cal-grid">${cells.join('')}</div></div>`;
}
