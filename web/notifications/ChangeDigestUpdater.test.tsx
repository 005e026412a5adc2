import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, expect, test } from 'vitest';
import { ChangeDigestUpdater, refreshNotices } from './ChangeDigestUpdater';
import { clearCanvasCache } from '../platform/canvasSync';
import { readChangeDigest, resetChangeDigestForTests, useChangeDigest } from './digestStore';
import { readFeed, resetNoticesForTests } from './noticesStore';
import { resetStudySettingsForTests } from '../study/data/studySettings';
import { installFakeCanvas, ok } from '../platform/testing/fakeCanvas';
import { useZaz, ZazProvider } from '../study/data/ZazProvider';

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  resetChangeDigestForTests();
  resetNoticesForTests();
});

function platform() {
  const state = {
    mark: null as number | null,
    files: [{ type: 'File', content_id: 501, title: 'Week 1 slides' }],
  };
  const fake = installFakeCanvas()
    .route('/api/v1/users/self', ok({ name: 'Ada' }))
    .route(
      '/api/v1/courses',
      ok([
        {
          id: 10,
          name: 'COMP1000 Programming',
          course_code: 'COMP1000',
          apply_assignment_group_weights: true,
        },
      ]),
    )
    .route('/api/v1/courses/10/assignment_groups', () =>
      ok([
        {
          name: 'Tasks',
          group_weight: 40,
          assignments: [
            {
              id: 1,
              name: 'Essay',
              points_possible: 10,
              submission: state.mark === null ? {} : { workflow_state: 'graded', score: state.mark },
            },
          ],
        },
      ]),
    )
    .route('/api/v1/courses/10/modules', () => ok([{ name: 'Week 1', items: state.files }]))
    .route(
      '/api/v1/announcements',
      ok([{ title: 'Welcome', posted_at: '2026-04-10T00:00:00Z', message: 'Hi' }]),
    )
    .route(
      '/api/v1/conversations',
      ok([{ id: 7, subject: 'Hello', workflow_state: 'unread', last_message_at: '2026-04-11T00:00:00Z' }]),
    );
  return { fake, state };
}

const wrapper = ({ children }: { children: ReactNode }) => (
  <ZazProvider>
    <ChangeDigestUpdater />
    {children}
  </ZazProvider>
);

test('the first sync stores a baseline; a change on the platform shows in the digest after the next', async () => {
  const { state } = platform();
  const { result } = renderHook(() => ({ zaz: useZaz(), digest: useChangeDigest() }), { wrapper });
  await waitFor(() => expect(result.current.digest.baseline).not.toBeNull());
  expect(result.current.digest.items).toEqual([]);
  await waitFor(() => expect(readFeed().state).toBe('ready'));
  expect(readFeed().posts.map((p) => p.title)).toEqual(['Welcome']);
  expect(readFeed().conversations.map((c) => c.id)).toEqual([7]);

  state.mark = 7;
  state.files = [...state.files, { type: 'File', content_id: 502, title: 'Week 2 slides' }];
  await new Promise((r) => setTimeout(r, 2));
  await act(() => result.current.zaz.refresh());
  await waitFor(() =>
    expect(result.current.digest.items.map((i) => i.id)).toEqual(['mark:10:1', 'file:COMP1000:502']),
  );
  expect(result.current.digest.items[0]).toMatchObject({ kind: 'mark', mark: 70, title: 'Essay' });
  expect(JSON.parse(localStorage.getItem('lumora-digest')!).items).toHaveLength(2);
});

test('a failing unit is listed as failed and the inbox failure is recorded, without stopping the digest', async () => {
  const { fake } = platform();
  fake.route('/api/v1/announcements', { status: 500, body: 'x', link: null });
  fake.route('/api/v1/conversations', { status: 500, body: 'x', link: null });
  renderHook(() => useZaz(), { wrapper });
  await waitFor(() => expect(readFeed().state).toBe('ready'));
  expect(readFeed()).toMatchObject({ postsFailed: ['COMP1000'], inboxFailed: true });
  await waitFor(() => expect(readChangeDigest().baseline).not.toBeNull());
});

test('“Try again” reads the announcements and the inbox again', async () => {
  platform();
  await refreshNotices(['COMP1000']);
  expect(readFeed()).toMatchObject({ state: 'ready', postsFailed: [], inboxFailed: false });
  expect(readFeed().posts).toHaveLength(1);
});
