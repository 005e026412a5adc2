import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, test } from 'vitest';
import { clearCanvasCache } from '../platform/canvasSync';
import { addDays } from '../study/terms/dates';
import { resetCanvasFeedForTests } from '../platform/canvasFeed';
import { resetStudySettingsForTests } from '../study/data/studySettings';
import { installFakeCanvas, ok, type FakeCanvas } from '../platform/testing/fakeCanvas';
import { isoDay, resetTokenExpiryForTests } from '../platform/tokenExpiry';
import { setUniversitySource } from '../study/terms/universityInForce';
import { ZazProvider } from '../study/data/ZazProvider';
import {
  CanvasConnection,
  CanvasTokenExpiryField,
  CanvasTokenHelp,
  CanvasTokenExpiryNotice,
  expiryNotice,
  noticeHiddenKey,
} from './canvas';
import { ConnectionsBody } from './ConnectionsBody';
import { classSummary, TimetableConnection } from './timetable';

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  resetTokenExpiryForTests();
  resetCanvasFeedForTests();
  setUniversitySource(null);
  window.localStorage.clear();
});

const today = new Date();

function platform(options: Parameters<typeof installFakeCanvas>[0] = {}): FakeCanvas {
  return installFakeCanvas(options)
    .route('/api/v1/users/self', ok({ name: 'Ada Lovelace', short_name: 'Ada' }))
    .route('/api/v1/courses', ok([{ id: 10, name: 'COMP1000 P', course_code: 'COMP1000' }]))
    .route(/assignment_groups$/, ok([{ name: 'T', assignments: [{ id: 1, name: 'Essay' }] }]));
}

const inApp = (children: ReactNode) => render(<ZazProvider>{children}</ZazProvider>);
const row = (id: string) => document.getElementById(`connection-${id}`) as HTMLElement;

describe('the Canvas row', () => {
  test('a rejected first token leaves the row not connected, with the problem shown', async () => {
    const fake = platform({ token: false });
    fake.route('/api/v1/users/self', { status: 401, body: {}, link: null });
    inApp(<CanvasConnection />);
    await waitFor(() => expect(row('canvas')).toHaveAttribute('data-status', 'off'));
    await userEvent.click(within(row('canvas')).getByRole('button', { name: 'Connect' }));
    await userEvent.type(screen.getByLabelText('Canvas access token'), 'typo');
    await userEvent.click(screen.getByRole('button', { name: 'Connect' }));
    expect(await screen.findByText("Canvas didn't accept this token.")).toBeInTheDocument();
    expect(fake.secrets.has('canvas_token')).toBe(false);
    await waitFor(() => expect(row('canvas')).toHaveAttribute('data-status', 'off'));
  });

  test('an empty token asks for one before anything is sent', async () => {
    const fake = platform({ token: false });
    inApp(<CanvasConnection />);
    await userEvent.click(await within(row('canvas')).findByRole('button', { name: 'Connect' }));
    await userEvent.click(screen.getByRole('button', { name: 'Connect' }));
    expect(await screen.findByText('Paste your token first.')).toBeInTheDocument();
    expect(fake.bridge.callsTo('secret_set')).toHaveLength(0);
  });

  test('a token whose date was yesterday shows the expired problem and offers a new one', async () => {
    platform({ settings: { canvasTokenExpires: isoDay(addDays(today, -1)) } });
    inApp(<CanvasConnection />);
    expect(await screen.findByText('Your Canvas token has expired.')).toBeInTheDocument();
    await waitFor(() => expect(row('canvas')).toHaveAttribute('data-status', 'attention'));
    expect(within(row('canvas')).getByRole('button', { name: 'Make a new one' })).toBeInTheDocument();
  });

  test('a connect sets the date 90 days ahead and shows the expiry field', async () => {
    const fake = platform({ token: false });
    inApp(<CanvasConnection />);
    await userEvent.click(await within(row('canvas')).findByRole('button', { name: 'Connect' }));
    await userEvent.type(screen.getByLabelText('Canvas access token'), 'good{Enter}');
    expect(await screen.findByText('Connected as Ada. 1 unit · 1 deadline.')).toBeInTheDocument();
    const expected = isoDay(addDays(today, 90));
    expect(fake.settings.get('canvasTokenExpires')).toBe(expected);
    expect(screen.getByLabelText('When does it expire?')).toHaveValue(expected);
  });

  test('offline, a pasted token reads saved but not checked, never connected', async () => {
    const fake = platform({ token: false });
    fake.route(/./, () => {
      throw "Couldn't reach canvas.quenby.edu.au";
    });
    inApp(<CanvasConnection />);
    await userEvent.click(await within(row('canvas')).findByRole('button', { name: 'Connect' }));
    await userEvent.type(screen.getByLabelText('Canvas access token'), 'any-token{Enter}');
    await waitFor(() => expect(fake.secrets.get('canvas_token')).toBe('any-token'));
    await waitFor(() =>
      expect(within(row('canvas')).getByText('Saved, not checked yet')).toBeInTheDocument(),
    );
    expect(row('canvas')).toHaveAttribute('data-status', 'attention');
    expect(within(row('canvas')).queryByText(/^Connected/)).toBeNull();
  });

  test('disconnecting deletes the token after asking', async () => {
    const fake = platform();
    inApp(<CanvasConnection />);
    await userEvent.click(await within(row('canvas')).findByRole('button', { name: 'More for Canvas' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: 'Disconnect' }));
    expect(screen.getByText('Disconnect Canvas?')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Disconnect' }));
    await waitFor(() => expect(fake.secrets.has('canvas_token')).toBe(false));
    await waitFor(() => expect(row('canvas')).toHaveAttribute('data-status', 'off'));
  });
});

describe('the expiry field', () => {
  test('91 days ahead is refused and stored nowhere; clearing deletes the date', async () => {
    const stored = isoDay(addDays(today, 30));
    const fake = platform({ settings: { canvasTokenExpires: stored } });
    render(<CanvasTokenExpiryField />);
    const field = screen.getByLabelText('When does it expire?');
    await waitFor(() => expect(field).toHaveValue(stored));

    fireEvent.change(field, { target: { value: isoDay(addDays(today, 91)) } });
    expect(screen.getByRole('alert').textContent).toMatch(
      /^Canvas allows 90 days at most, so it can't be later than \w{3} \d{1,2} \w{3}( \d{4})?\.$/,
    );
    expect(fake.settings.get('canvasTokenExpires')).toBe(stored);

    fireEvent.change(field, { target: { value: '' } });
    expect(await screen.findByText("Cleared. Lumora won't remind you.")).toBeInTheDocument();
    expect(fake.settings.has('canvasTokenExpires')).toBe(false);

    fireEvent.change(field, { target: { value: isoDay(addDays(today, 20)) } });
    expect(await screen.findByText('Saved.')).toBeInTheDocument();
    expect(fake.settings.get('canvasTokenExpires')).toBe(isoDay(addDays(today, 20)));
  });
});

describe('the expiry notice', () => {
  const now = new Date(2026, 3, 15, 10, 0);
  test.each<[string, boolean, boolean, string | null, string | null, string | null]>([
    ['not configured', false, false, '2026-04-17', null, null],
    ['three days away', true, false, '2026-04-18', null, 'Your Canvas token expires in 3 days.'],
    ['tomorrow', true, false, '2026-04-16', null, 'Your Canvas token expires tomorrow.'],
    ['put off today', true, false, '2026-04-18', '2026-04-15', null],
    ['put off yesterday', true, false, '2026-04-18', '2026-04-14', 'Your Canvas token expires in 3 days.'],
    ['weeks away', true, false, '2026-05-30', null, null],
    [
      'expired, even when put off today',
      true,
      true,
      '2026-04-14',
      '2026-04-15',
      'Your Canvas token has expired.',
    ],
    ['rejected without a date', true, true, null, null, 'Your Canvas token has expired.'],
  ])('%s', (_, configured, expired, expiry, hidden, title) => {
    expect(expiryNotice(configured, expired, expiry, now, hidden)?.title ?? null).toBe(title);
  });

  test('"Not now" hides it for the rest of the day', async () => {
    platform({ settings: { canvasTokenExpires: isoDay(addDays(today, 2)) } });
    inApp(<CanvasTokenExpiryNotice />);
    await userEvent.click(await screen.findByRole('button', { name: 'Not now' }));
    expect(screen.queryByText(/Your Canvas token expires/)).not.toBeInTheDocument();
    expect(window.localStorage.getItem(noticeHiddenKey)).toBe(isoDay(new Date()));
  });
});

describe('the timetable row', () => {
  const calendar = [
    'BEGIN:VCALENDAR',
    'BEGIN:VEVENT',
    'UID:1',
    `DTSTART:${isoDay(addDays(today, 2)).replace(/-/g, '')}T090000`,
    `DTEND:${isoDay(addDays(today, 2)).replace(/-/g, '')}T100000`,
    'SUMMARY:COMP1000 Lecture',
    'END:VEVENT',
    'END:VCALENDAR',
  ].join('\r\n');

  async function openForm() {
    platform({ token: false });
    inApp(<TimetableConnection />);
    await userEvent.click(await within(row('timetable')).findByRole('button', { name: 'Connect' }));
  }

  test('an all-day date is neither counted as a class nor named as the next one', () => {
    const at = (days: number, hour: number) => {
      const d = addDays(today, days);
      d.setHours(hour, 0, 0, 0);
      return d.toISOString();
    };
    const events = [
      { uid: 'c', start: at(1, 0), end: at(2, 0), title: 'Census date', allDay: true as const },
      { uid: 'l', start: at(2, 9), end: at(2, 10), title: 'Lecture', unit: 'COMP1000' },
    ];
    expect(classSummary(events, today)).toMatch(/^1 class a week · next COMP1000 Lecture, /);
  });

  test('an empty link from Outlook asks for it with the first three Outlook steps', async () => {
    await openForm();
    await userEvent.click(screen.getByRole('radio', { name: 'Outlook' }));
    await userEvent.click(screen.getByRole('button', { name: 'Connect' }));
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Paste the calendar link first.');
    expect(alert).toHaveTextContent(
      'Open Outlook on the web, then Calendar. Open Settings, then Shared calendars. Under Publish a calendar, pick your calendar and press Publish.',
    );
  });

  test.each([
    ['week.ics', calendar, 'Added from the file. 1 class a week', 'week'],
    ['notes.txt', 'just some words', "Lumora couldn't read that file. Choose an .ics calendar file.", null],
  ])('uploading %s', async (name, text, line, label) => {
    await openForm();
    const input = screen.getByTestId('timetable-file') as HTMLInputElement;
    await act(async () => {
      fireEvent.change(input, { target: { files: [new File([text], name, { type: 'text/calendar' })] } });
    });
    await waitFor(() => expect(row('timetable')).toHaveTextContent(line));
    const stored = window.localStorage.getItem('lumora-timetable');
    expect(stored ? JSON.parse(stored).source.label : null).toBe(label);
    expect(input.value).toBe('');
  });
});

describe('the token help', () => {
  test.each([
    [true, "Lumora couldn't open it, so the link is copied. Paste it into your browser."],
    [false, "Lumora couldn't open it. Open Canvas in your browser and follow the steps above."],
  ])('when the settings page cannot be opened and copying works is %s', async (copies, line) => {
    const fake = platform({ settings: { canvasBaseUrl: 'https://canvas.quenby.edu.au/' } });
    fake.bridge.handle('plugin:opener|open_url', () => {
      throw 'Not allowed to open that address';
    });
    const copied: string[] = [];
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        writeText: async (text: string) => {
          if (!copies) throw new Error('denied');
          copied.push(text);
        },
      },
    });
    render(<CanvasTokenHelp />);
    await userEvent.click(screen.getByRole('button', { name: 'Open Canvas settings' }));
    expect(await screen.findByText(line)).toBeInTheDocument();
    expect(copied).toEqual(copies ? ['https://canvas.quenby.edu.au/profile/settings'] : []);
  });
});

describe('the walkthrough films', () => {
  const film = () => document.querySelector('[data-slot="walkthrough"]');

  test('the token help shows and hides its film, and opens it from the start when asked', async () => {
    platform({ settings: { canvasBaseUrl: 'https://canvas.quenby.edu.au/' } });
    const { unmount } = render(<CanvasTokenHelp />);
    expect(film()).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Show me how' }));
    expect(film()).not.toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Hide the walkthrough' }));
    expect(film()).toBeNull();
    unmount();
    render(<CanvasTokenHelp startOpen />);
    expect(film()).not.toBeNull();
  });

  test.each([
    [true, true],
    [false, false],
  ])(
    'the timetable form offers the film for the university timetable when the row allows it (%s)',
    async (allowed, offered) => {
      platform({ token: false });
      inApp(<TimetableConnection walkthrough={allowed} />);
      await userEvent.click(await within(row('timetable')).findByRole('button', { name: 'Connect' }));
      expect(screen.queryByRole('button', { name: 'Show me how' }) !== null).toBe(offered);
      await userEvent.click(screen.getByRole('radio', { name: 'Outlook' }));
      expect(screen.queryByRole('button', { name: 'Show me how' })).toBeNull();
    },
  );
});

describe('the Connections section', () => {
  test('with the timetable failing and Canvas fine, only the Timetable row shouts', async () => {
    const fake = platform();
    window.localStorage.setItem(
      'lumora-timetable',
      JSON.stringify({
        events: [],
        source: {
          kind: 'subscription',
          label: 'Calendar subscription',
          url: 'https://timetable.quenby.edu.au/x.ics',
          importedAt: '2026-01-01T00:00:00Z',
        },
      }),
    );
    fake.bridge.handle('ics_fetch', () => {
      throw 'The calendar server took too long to respond';
    });
    inApp(<ConnectionsBody />);
    await waitFor(() => expect(row('timetable')).toHaveAttribute('data-status', 'attention'));
    await waitFor(() => expect(row('canvas')).toHaveAttribute('data-status', 'connected'));
    const primaries = [...document.querySelectorAll('[data-slot="connection-row"] [data-variant="primary"]')];
    expect(primaries.length).toBeGreaterThan(0);
    for (const button of primaries) expect(row('timetable')).toContainElement(button as HTMLElement);
  });
});
