import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  process.env.TZ = 'Australia/Sydney';
});

import { CalendarError } from './ics';
import type { Timetable, TimetableActions } from './timetable';
import { TimetableImportDialog } from './TimetableImportDialog';
import { TimetableSummaryRow } from './TimetableSummaryRow';

const ics = [
  'BEGIN:VCALENDAR',
  'BEGIN:VEVENT',
  'UID:l',
  'SUMMARY:COMP1000 Lecture',
  'DTSTART:20260302T090000',
  'RRULE:FREQ=WEEKLY;COUNT=2',
  'END:VEVENT',
  'BEGIN:VEVENT',
  'SUMMARY:Census date',
  'DTSTART;VALUE=DATE:20260331',
  'END:VEVENT',
  'END:VCALENDAR',
].join('\r\n');

function fakeActions(subscribe?: TimetableActions['subscribeTimetable']) {
  return {
    setTimetable: vi.fn<TimetableActions['setTimetable']>(),
    subscribeTimetable: vi.fn<TimetableActions['subscribeTimetable']>(
      subscribe ?? (() => Promise.reject(new Error('unused'))),
    ),
    toast: vi.fn<TimetableActions['toast']>(),
  };
}

function inDesktop() {
  (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__ = { invoke: vi.fn() };
}

function chooseFile(file: File) {
  fireEvent.change(screen.getByLabelText('Choose .ics file'), { target: { files: [file] } });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-01T23:00:00.000Z'));
});

afterEach(() => {
  cleanup();
  delete (window as unknown as { __LUMORA_IPC__?: unknown }).__LUMORA_IPC__;
  vi.useRealTimers();
});

describe('import dialog in a browser', () => {
  it('starts on the file and only notes that subscribing needs the app', () => {
    render(<TimetableImportDialog open onClose={() => {}} actions={fakeActions()} />);
    expect(screen.getByRole('dialog', { name: 'Import your timetable' })).toBeInTheDocument();
    expect(screen.getByRole('group', { name: 'Import method' })).toBeInTheDocument();
    expect(screen.getByRole('radio', { name: 'Upload .ics file' })).toBeChecked();
    expect(screen.getByText(/It is read on this computer and not uploaded\./)).toBeInTheDocument();
    expect(screen.getByLabelText('Choose .ics file')).toHaveAttribute('accept', '.ics,text/calendar');

    fireEvent.click(screen.getByRole('radio', { name: 'Subscription link' }));
    expect(
      screen.getByText('Subscribing needs the Lumora desktop app. You can upload the .ics file instead.'),
    ).toBeInTheDocument();
    expect(screen.queryByRole('textbox')).not.toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Open Connections' })).toHaveAttribute(
      'href',
      '#/settings/connections',
    );
  });

  it('imports a chosen file and toasts its classes', async () => {
    const actions = fakeActions();
    const onClose = vi.fn();
    render(<TimetableImportDialog open onClose={onClose} actions={actions} />);
    chooseFile(new File([ics], 'Semester 1.ics', { type: 'text/calendar' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const stored = actions.setTimetable.mock.calls[0][0] as Timetable;
    expect(stored.source).toEqual({
      kind: 'file',
      label: 'Semester 1.ics',
      importedAt: '2026-03-01T23:00:00.000Z',
    });
    expect(stored.events.map((e) => e.uid)).toEqual(['l#0', 'l#1', 'Census date-20260331#0']);
    expect(actions.toast).toHaveBeenCalledWith('Timetable imported: 2 classes');
  });

  it.each([
    ['a file over 5 MB', 5_242_881, ics, 'That file is larger than 5 MB. Export one semester at a time.'],
    [
      'a file of to-dos',
      0,
      'BEGIN:VCALENDAR\nBEGIN:VTODO\nEND:VTODO\nEND:VCALENDAR',
      'No events found in that file. Export it again from Quenby Timetable.',
    ],
    ['a file that is no calendar', 0, 'Name,Date\nEssay,2026-03-02', "That isn't a calendar (.ics) file"],
  ])('shows the refusal of %s under the form', async (_, size, text, message) => {
    const actions = fakeActions();
    const onClose = vi.fn();
    render(<TimetableImportDialog open onClose={onClose} actions={actions} />);
    const file = new File([text], 'export.ics');
    if (size) Object.defineProperty(file, 'size', { value: size });
    chooseFile(file);
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(actions.setTimetable).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('closes on Escape, the close button and the scrim', () => {
    const onClose = vi.fn();
    const { container } = render(<TimetableImportDialog open onClose={onClose} actions={fakeActions()} />);
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.click(screen.getByRole('dialog'));
    expect(onClose).toHaveBeenCalledTimes(2);
    fireEvent.click(container.querySelector('[data-slot="dialog-scrim"]')!);
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it('renders nothing while closed', () => {
    render(<TimetableImportDialog open={false} onClose={() => {}} actions={fakeActions()} />);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('import dialog in the desktop app', () => {
  beforeEach(inDesktop);

  it('starts on the link with its steps', () => {
    render(<TimetableImportDialog open onClose={() => {}} actions={fakeActions()} />);
    expect(screen.getByRole('radio', { name: 'Subscription link' })).toBeChecked();
    expect(screen.getByRole('link', { name: 'Quenby Timetable' })).toHaveAttribute('target', '_blank');
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual([
      'Log in to Quenby Timetable.',
      'Choose the option to sync your timetable with a calendar, and copy the link (it starts with webcal:// or https://).',
      'Paste it here. Lumora reads it again each time you open the app, so class changes come through.',
    ]);
    expect(screen.getByRole('textbox', { name: 'Calendar subscription link' })).toHaveAttribute(
      'placeholder',
      'webcal:// or https:// link',
    );
  });

  it('refuses a link that is not webcal or https', () => {
    const actions = fakeActions();
    render(<TimetableImportDialog open onClose={() => {}} actions={actions} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'timetable.quenby.edu.au/me' } });
    fireEvent.click(screen.getByRole('button', { name: 'Subscribe' }));
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Paste a link that starts with webcal:// or https://',
    );
    expect(actions.subscribeTimetable).not.toHaveBeenCalled();
  });

  it('subscribes, showing that it is reading, then closes with a toast', async () => {
    let finish!: (t: Timetable) => void;
    const actions = fakeActions(() => new Promise<Timetable>((resolve) => (finish = resolve)));
    const onClose = vi.fn();
    render(<TimetableImportDialog open onClose={onClose} actions={actions} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: '  WEBCAL://t.example/me.ics ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Subscribe' }));
    expect(screen.getByRole('button', { name: 'Reading timetable' })).toBeDisabled();
    expect(actions.subscribeTimetable).toHaveBeenCalledWith(
      'WEBCAL://t.example/me.ics',
      'Quenby Timetable subscription',
    );
    await act(async () =>
      finish({
        events: [
          { uid: 'a#0', start: '2026-03-02T22:00:00.000Z', end: '2026-03-02T23:00:00.000Z', title: 'Lab' },
        ],
        source: { kind: 'subscription', label: 'Quenby Timetable subscription', url: 'x', importedAt: 'y' },
      }),
    );
    expect(actions.toast).toHaveBeenCalledWith('Timetable imported: 1 class');
    expect(onClose).toHaveBeenCalled();
  });

  it('shows the failure unchanged and stays open', async () => {
    const actions = fakeActions(() => Promise.reject(new CalendarError('That calendar has no events in it')));
    const onClose = vi.fn();
    render(<TimetableImportDialog open onClose={onClose} actions={actions} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'https://t.example/me.ics' } });
    fireEvent.click(screen.getByRole('button', { name: 'Subscribe' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('That calendar has no events in it');
    expect(screen.getByRole('button', { name: 'Subscribe' })).toBeEnabled();
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('timetable summary row', () => {
  const classes = [
    {
      uid: 'a#0',
      start: '2026-03-02T22:00:00.000Z',
      end: '2026-03-02T23:00:00.000Z',
      title: 'Lab',
      unit: 'COMP1000',
    },
    {
      uid: 'b#0',
      start: '2026-03-03T22:00:00.000Z',
      end: '2026-03-03T23:00:00.000Z',
      title: 'Tut',
      unit: 'MATH1013',
    },
  ];
  const subscription: Timetable = {
    events: classes,
    source: {
      kind: 'subscription',
      label: 'Quenby Timetable subscription',
      url: 'webcal://t.example/me.ics',
      importedAt: '2026-03-01T22:30:00.000Z',
    },
  };
  const file: Timetable = {
    events: classes,
    source: { kind: 'file', label: 'Semester 1.ics', importedAt: '2026-03-01T22:30:00.000Z' },
  };

  it('refreshes a subscription in the desktop app', async () => {
    inDesktop();
    let finish!: () => void;
    const actions = fakeActions(
      () => new Promise<Timetable>((resolve) => (finish = () => resolve(subscription))),
    );
    render(<TimetableSummaryRow timetable={subscription} actions={actions} />);
    expect(
      screen.getByText('Subscribed to your timetable · 2 classes across 2 units · updated Mon 2 Mar 09:30'),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    expect(screen.getByRole('button', { name: 'Refreshing' })).toBeDisabled();
    expect(actions.subscribeTimetable).toHaveBeenCalledWith(
      'webcal://t.example/me.ics',
      'Quenby Timetable subscription',
    );
    await act(async () => finish());
    expect(actions.toast).toHaveBeenCalledWith('Timetable refreshed');
    expect(screen.getByRole('button', { name: 'Refresh' })).toBeEnabled();
  });

  it('toasts a failed refresh and points to Connections when it needs attention', async () => {
    inDesktop();
    const actions = fakeActions(() =>
      Promise.reject(new CalendarError('The calendar server took too long to respond')),
    );
    render(<TimetableSummaryRow timetable={subscription} needsAttention actions={actions} />);
    expect(screen.getByRole('link', { name: 'Fix in Connections' })).toHaveAttribute(
      'href',
      '#/settings/connections',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() =>
      expect(actions.toast).toHaveBeenCalledWith(
        'The timetable did not refresh: The calendar server took too long to respond',
      ),
    );
  });

  it('offers no refresh for a file or outside the desktop app', () => {
    render(<TimetableSummaryRow timetable={subscription} actions={fakeActions()} />);
    expect(screen.queryByRole('button', { name: 'Refresh' })).not.toBeInTheDocument();
    cleanup();
    inDesktop();
    render(<TimetableSummaryRow timetable={file} actions={fakeActions()} />);
    expect(screen.getByText(/^Imported Semester 1\.ics · 2 classes/)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Refresh' })).not.toBeInTheDocument();
    expect(screen.queryByRole('link', { name: 'Fix in Connections' })).not.toBeInTheDocument();
  });

  it('replaces through the import dialog and removes with a toast', () => {
    const actions = fakeActions();
    render(<TimetableSummaryRow timetable={file} actions={actions} />);
    fireEvent.click(screen.getByRole('button', { name: 'Replace' }));
    expect(screen.getByRole('dialog', { name: 'Import your timetable' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    expect(actions.setTimetable).toHaveBeenCalledWith(null);
    expect(actions.toast).toHaveBeenCalledWith('Timetable removed');
  });
});
