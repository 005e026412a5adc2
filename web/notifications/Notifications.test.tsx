import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { beforeEach, expect, test } from 'vitest';
import { clearCanvasCache } from '../platform/canvasSync';
import { readChangeDigest, resetChangeDigestForTests } from './digestStore';
import { InboxMessageDrawer } from './InboxMessageDrawer';
import { NotificationsBell, NotificationsList } from './Notifications';
import { feedActions, readSeen, resetNoticesForTests } from './noticesStore';
import { resetStudySettingsForTests } from '../study/data/studySettings';
import { installFakeCanvas, ok } from '../platform/testing/fakeCanvas';
import { ZazProvider } from '../study/data/ZazProvider';

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  resetChangeDigestForTests();
  resetNoticesForTests();
});

const recent = new Date(Date.now() - 3_600_000).toISOString();

function platform() {
  return installFakeCanvas()
    .route('/api/v1/users/self', ok({ name: 'Ada' }))
    .route('/api/v1/courses', ok([{ id: 10, name: 'COMP1000 P', course_code: 'COMP1000' }]))
    .route(/assignment_groups$/, ok([]))
    .route(
      '/api/v1/conversations/7',
      ok({
        subject: 'Hello',
        participants: [{ id: 3, name: 'Dr Reed' }],
        messages: [
          {
            id: 1,
            author_id: 3,
            created_at: recent,
            body: '<p>See you</p>',
            attachments: [{ display_name: 'notes.pdf' }],
          },
        ],
      }),
    );
}

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.search}</output>;
}

function show(ui: React.ReactNode) {
  return render(
    <MemoryRouter initialEntries={['/today']}>
      <ZazProvider>
        {ui}
        <Where />
      </ZazProvider>
    </MemoryRouter>,
  );
}

function seedNotices() {
  localStorage.setItem(
    'lumora-digest',
    JSON.stringify({
      v: 1,
      baseline: null,
      since: recent,
      revealed: [],
      items: [
        {
          id: 'mark:10:1',
          kind: 'mark',
          unit: 'COMP1000',
          title: 'Essay',
          at: recent,
          assessmentId: '10:1',
          mark: 70,
        },
      ],
    }),
  );
  act(() => {
    feedActions.begin();
    feedActions.announcements(
      [
        {
          id: 'COMP1000-0',
          unit: 'COMP1000',
          title: 'Room change',
          posted: new Date(recent),
          body: ['Now in room 4'],
        },
      ],
      ['MATH1001'],
    );
    feedActions.inbox([
      {
        id: 7,
        subject: 'Hello',
        preview: 'See you',
        lastAt: recent,
        unread: true,
        messageCount: 1,
        people: ['Dr Reed'],
        courseId: '10',
        contextName: null,
      },
    ]);
    feedActions.done();
  });
}

test('without the platform the list says where notices come from', async () => {
  installFakeCanvas({ token: false });
  show(<NotificationsList />);
  expect(
    await screen.findByText('Announcements, messages and released marks show here once Canvas is connected.'),
  ).toBeInTheDocument();
});

test('notices: a held mark opens to see, an announcement opens the reader, mark all read clears the unread', async () => {
  platform();
  seedNotices();
  show(
    <>
      <NotificationsBell />
      <NotificationsList />
    </>,
  );
  await screen.findByText('Mark released: Essay');
  expect(screen.getByRole('button', { name: 'Notifications, 2 unread' })).toBeInTheDocument();
  expect(screen.getByText('Could not read announcements for MATH1001.')).toBeInTheDocument();
  expect(screen.getByText('Dr Reed: See you')).toBeInTheDocument();
  expect(screen.getByText('Announcement · Now in room 4')).toBeInTheDocument();

  fireEvent.click(screen.getByRole('button', { name: 'Open to see' }));
  expect(screen.getByRole('link', { name: '70' })).toHaveAttribute('href', '/deadlines?id=10%3A1');

  fireEvent.click(screen.getByRole('button', { name: /Room change/ }));
  expect(new URLSearchParams(screen.getByTestId('where').textContent!).get('read')).toMatch(
    /^COMP1000:.*\|Room change$/,
  );

  fireEvent.click(screen.getByRole('button', { name: /Hello/ }));
  const where = new URLSearchParams(screen.getByTestId('where').textContent!);
  expect([where.get('message'), where.get('read')]).toEqual(['7', null]);

  fireEvent.click(screen.getByRole('button', { name: 'Mark all read' }));
  expect(readChangeDigest().items).toEqual([]);
  expect(readSeen()).toEqual({ '7': recent });
  expect(screen.getByRole('button', { name: 'Notifications' })).toBeInTheDocument();
});

test('the inbox drawer reads the conversation and marks it seen', async () => {
  platform();
  seedNotices();
  render(
    <MemoryRouter initialEntries={['/today?message=7']}>
      <ZazProvider>
        <InboxMessageDrawer />
      </ZazProvider>
    </MemoryRouter>,
  );
  const drawer = await screen.findByRole('dialog');
  await within(drawer).findByText('See you');
  expect(within(drawer).getByText('Dr Reed')).toBeInTheDocument();
  expect(within(drawer).getByText('Attached in Canvas: notes.pdf')).toBeInTheDocument();
  expect(within(drawer).getByText('COMP1000')).toBeInTheDocument();
  expect(within(drawer).getByRole('link', { name: 'Open in Canvas' })).toHaveAttribute(
    'href',
    'https://canvas.quenby.edu.au/conversations/7',
  );
  await waitFor(() => expect(readSeen()['7']).toBeDefined());
});

test('a conversation that fails to load says so and can be tried again', async () => {
  const fake = platform();
  fake.route('/api/v1/conversations/7', { status: 500, body: 'x', link: null });
  render(
    <MemoryRouter initialEntries={['/today?message=7']}>
      <ZazProvider>
        <InboxMessageDrawer />
      </ZazProvider>
    </MemoryRouter>,
  );
  expect(
    await screen.findByText('Canvas returned 500 for conversations/7. It is still in your Canvas Inbox.'),
  ).toBeInTheDocument();
  fake.route('/api/v1/conversations/7', ok({ messages: [] }));
  fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
  expect(await screen.findByText('No messages in this conversation.')).toBeInTheDocument();
});
