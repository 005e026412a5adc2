import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { beforeEach, describe, expect, test } from 'vitest';
import { clearAnnouncementsCache } from '../platform/announcements';
import { clearCanvasCache } from '../platform/canvasSync';
import { installFakeCanvas, ok, type CanvasCall } from '../platform/testing/fakeCanvas';
import { uninstallFakeBridges } from '../testing/fakeBridge';
import type { ZazValue } from '../study/data/ZazProvider';
import { AnnouncementsDrawer, postedText } from './AnnouncementsDrawer';

const now = new Date(2026, 2, 4, 12);
const posted = new Date(2026, 2, 3, 9, 5);

const data = (over: Partial<ZazValue['live']> = {}, units = ['COMP1000', 'MATH1001']) =>
  ({
    units: units.map((code, i) => ({ code, name: code, courseId: String(10 + i) })),
    live: { canvasConfigured: true, ...over },
    unitTone: {},
  }) as unknown as ZazValue;

const base = () =>
  installFakeCanvas()
    .route('/api/v1/users/self', ok({ name: 'Ada' }))
    .route(/assignment_groups$/, ok([]));

function platform(failing: string[] = []) {
  return base()
    .route(
      '/api/v1/courses',
      ok([
        { id: 10, name: 'COMP1000 P', course_code: 'COMP1000' },
        { id: 11, name: 'MATH1001 Q', course_code: 'MATH1001' },
      ]),
    )
    .route('/api/v1/announcements', (call: CanvasCall) => {
      const context = call.query.find(([k]) => k === 'context_codes[]')?.[1] ?? '';
      if (failing.includes(context)) return { status: 500, body: {}, link: null };
      return context === 'course_10'
        ? ok([
            {
              title: 'Room change',
              posted_at: posted.toISOString(),
              message: 'Now in Hall B.\n\nBring a pen.',
            },
            { title: '  ', posted_at: null, message: '' },
          ])
        : ok([]);
    });
}

const show = (id: string | null, value = data()) =>
  render(
    <MemoryRouter>
      <AnnouncementsDrawer id={id} now={now} data={value} onClose={() => {}} />
    </MemoryRouter>,
  );

beforeEach(() => {
  uninstallFakeBridges();
  clearCanvasCache();
  clearAnnouncementsCache();
});

describe('the announcements drawer', () => {
  test('closed without an id; not connected or without units it says why', () => {
    const { container, unmount } = show(null);
    expect(container.querySelector('[data-slot=drawer]')).toBeNull();
    unmount();
    show('all', data({ canvasConfigured: false })).unmount();
    show('all', data({ canvasConfigured: false }));
    expect(screen.getByText(/Announcements come from Canvas\. Connect it to read them here\./)).toBeTruthy();
    expect(screen.getByText('Canvas')).toBeTruthy();
  });

  test('without units there is nothing to read', () => {
    show('all', data({}, []));
    expect(screen.getByText('No units yet, so there are no announcements to read.')).toBeTruthy();
  });

  test('lists the posts of every unit, names a unit that failed, and highlights the one opened', async () => {
    platform(['course_11']);
    show(`COMP1000:${posted.toISOString()}|Room change`);
    await screen.findByText('Room change');
    expect(screen.getByText('Could not read MATH1001.')).toBeTruthy();
    expect(screen.getByText('2 from 1 unit')).toBeTruthy();
    const posts = [...document.querySelectorAll('[data-slot=announcement]')];
    expect(posts.map((p) => p.getAttribute('data-current'))).toEqual(['true', null]);
    expect(posts[0]!.textContent).toContain('Now in Hall B.Bring a pen.');
    expect(posts[1]!.textContent).toContain('Untitled announcement');
    expect(posts[1]!.textContent).toContain('Date not given');
    expect(posts[1]!.textContent).toContain('No text in this one.');
    await waitFor(() => expect(screen.getByRole('button', { name: 'Open in Canvas' })).toBeTruthy());
  });

  test('a total failure is a callout with Retry, which reads again', async () => {
    const canvas = platform(['course_10', 'course_11']);
    show('all');
    expect(await screen.findByText('Announcements did not load')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toContain(
      'Check your Canvas token in Settings, then retry.',
    );
    const before = canvas.requests().length;
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(canvas.requests().length).toBeGreaterThan(before));
  });

  test('no posts and no failures', async () => {
    base()
      .route('/api/v1/courses', ok([{ id: 11, name: 'MATH1001 Q', course_code: 'MATH1001' }]))
      .route('/api/v1/announcements', ok([]));
    show('all', data({}, ['MATH1001']));
    expect(await screen.findByText('Your units have not posted any announcements.')).toBeTruthy();
  });

  test.each([
    [posted, '2026', 'Tue 3 Mar, 09:05'],
    [new Date(2025, 11, 24, 18, 30), '2026', 'Wed 24 Dec 2025, 18:30'],
    [null, '2026', 'Date not given'],
  ])('posted %s reads %s', (when, _year, text) => {
    expect(postedText(when, now)).toBe(text);
  });
});
