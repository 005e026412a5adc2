// In-app links a model writes: only known pages with typed parameters, rebuilt as the router's
// canonical path. Anything else is shown as its label, so model text cannot steer the app.
import { isSettingsSection, paths, redirectLegacyPath, teachingWeek } from '../../shell/paths';

const allowedCharacters = /^[A-Za-z0-9._~\-/%:+@,?&=]*$/;
const unitCode = /^(?:[A-Za-z]{4}\d{4}|\d{5})$/;
// Control, zero-width and direction-control characters, and the backslash.
const unsafeInValue = /[\u0000-\u001f\u007f-\u009f\u200b-\u200f\u202a-\u202e\u2060-\u2069\ufeff\u061c\\]/;

type Kind = 'token' | 'unit' | 'week' | 'stream' | 'notesPath';

function valueOf(kind: Kind, raw: string): string | null {
  if (raw.length > 300 || unsafeInValue.test(raw)) return null;
  switch (kind) {
    case 'token':
      return /^[A-Za-z0-9._~:@+,-]+$/.test(raw) ? raw : null;
    case 'unit':
      return unitCode.test(raw) ? raw.toUpperCase() : null;
    case 'week':
      return /^\d{1,2}$/.test(raw) && teachingWeek(raw) !== null ? String(teachingWeek(raw)) : null;
    case 'stream':
      return raw === 'lecture' || raw === 'tutorial' ? raw : null;
    case 'notesPath':
      return raw !== '' &&
        !raw.startsWith('/') &&
        !raw.startsWith('~') &&
        raw.split('/').every((s) => s !== '' && !s.startsWith('.'))
        ? raw
        : null;
  }
}

/** The query read against the keys a page takes; null on a repeated, unknown or bad value. */
function readQuery(query: string, allowed: Record<string, Kind>): Record<string, string> | null {
  const out: Record<string, string> = {};
  for (const [key, raw] of new URLSearchParams(query)) {
    if (!(key in allowed) || key in out) return null;
    const value = valueOf(allowed[key], raw);
    if (value === null) return null;
    out[key] = value;
  }
  return out;
}

function decodedId(raw: string): string | null {
  let id: string;
  try {
    id = decodeURIComponent(raw);
  } catch {
    return null;
  }
  if (id === '' || id.length > 300 || /[\u0000-\u001f\u007f\\]/.test(id)) return null;
  // A decoded id may hold "/", and it becomes a workspace folder: no segment may climb.
  if (id.split('/').some((s) => s === '.' || s === '..')) return null;
  return id;
}

/** The canonical in-app path of a link target the model wrote, or null when it is not one. */
export function safeAppLink(target: unknown): string | null {
  if (typeof target !== 'string' || !target.startsWith('/') || target.startsWith('//')) return null;
  if (target.length > 480 || !allowedCharacters.test(target)) return null;
  // An unknown settings section would resolve to the first one; the model named no such page.
  const resolved = target.startsWith('/settings/') ? target : redirectLegacyPath(target);
  if (!resolved.startsWith('/') || resolved.startsWith('//')) return null;
  const at = resolved.indexOf('?');
  const path = (at < 0 ? resolved : resolved.slice(0, at)).replace(/\/+$/, '');
  const query = at < 0 ? '' : resolved.slice(at + 1);
  const q = (allowed: Record<string, Kind>) => readQuery(query, allowed);

  switch (path) {
    case '/today':
    case '/calendar':
    case '/study':
    case '/units':
      return q({}) && path;
    case '/deadlines': {
      const p = q({ id: 'token' });
      return p && paths.deadlines(p.id);
    }
    case '/revise': {
      const p = q({ unit: 'unit', tab: 'token' });
      return p && paths.revise(p.unit, p.tab);
    }
    case '/brain': {
      const p = q({ tab: 'token', note: 'notesPath' });
      return p && paths.brain(p.note, p.tab);
    }
    case '/vessa': {
      const p = q({ project: 'token' });
      return p && paths.vessa(p.project);
    }
  }
  const parts = path.split('/').slice(1);
  if (parts[0] === 'settings' && parts.length === 2)
    return isSettingsSection(parts[1]) && q({}) ? paths.settings(parts[1]) : null;
  if (parts.length < 2 || !unitCode.test(parts[1])) return null;
  const unit = parts[1];
  if (parts[0] === 'study' && parts.length === 2) {
    const p = q({ week: 'week', mode: 'token' });
    return p && paths.studyUnit(unit, p.week, p.mode);
  }
  if (parts[0] !== 'units') return null;
  const [, , section, item, ...more] = parts;
  if (more.length > 0) return null;
  if (section === undefined) return q({}) && paths.unit(unit);
  if (section === 'weeks') {
    if (item === undefined) return q({}) && paths.unitWeeks(unit);
    const week = valueOf('week', item);
    const p = q({ stream: 'stream' });
    return week && p && paths.unitWeeks(unit, Number(week), p.stream);
  }
  if (section === 'assessments') {
    if (item === undefined) return q({}) && paths.unitAssessments(unit);
    const id = decodedId(item);
    return id && q({}) && paths.unitAssessments(unit, id);
  }
  if (item !== undefined) return null;
  if (section === 'files') return q({}) && paths.unitFiles(unit);
  if (section === 'notes') {
    const p = q({ note: 'notesPath', week: 'week' });
    return p && paths.unitNotes(unit, p.note, p.week);
  }
  return null;
}
