import { beforeEach, describe, expect, test } from 'vitest';
import { announcementsUrl, conversationUrl, loadAnnouncements } from '../platform/announcements';
import type { InboxConversation } from '../platform/canvasReads';
import { clearCanvasCache } from '../platform/canvasSync';
import type { DigestItem } from './changeDigest';
import {
  buildNotices,
  cleanSeen,
  peopleText,
  seeAllMessagesIn,
  seeConversationIn,
  unreadCount,
  type Post,
} from './notices';
import { countNoticeSent, noticeSpendToday } from './noticesStore';
import type { Unit } from '../study/data/studyMerge';
import { installFakeCanvas, ok } from '../platform/testing/fakeCanvas';

beforeEach(() => clearCanvasCache());

const now = new Date('2026-04-15T02:00:00Z');
const units: Unit[] = [
  { code: 'COMP1000', name: 'P', score: null, courseId: '10', campus: '', captured: 0, cards: 0 },
];
const post = (title: string, posted: string | null, body = ['First para', 'Second']): Post => ({
  id: `COMP1000-${title}`,
  unit: 'COMP1000',
  title,
  posted: posted ? new Date(posted) : null,
  body,
});
const conversation = (id: number, extra: Partial<InboxConversation> = {}): InboxConversation => ({
  id,
  subject: 'Question',
  preview: 'Hello',
  lastAt: '2026-04-14T00:00:00.000Z',
  unread: true,
  messageCount: 1,
  people: ['Dr Reed'],
  courseId: null,
  contextName: null,
  ...extra,
});

describe('noticesNow', () => {
  test('announcements: unread when the digest has them, old read ones dropped, duplicates once, previews cut', () => {
    const fresh = post('Room change', '2026-04-14T00:00:00Z', ['x'.repeat(199) + ' tail']);
    const old = post('Welcome', '2026-02-01T00:00:00Z');
    const oldButNew = post('Reading list', '2026-02-02T00:00:00Z');
    const items: DigestItem[] = [
      {
        id: 'ann:COMP1000:2026-02-02T00:00:00.000Z|Reading list',
        kind: 'announcement',
        unit: 'COMP1000',
        title: 'Reading list',
        at: '2026-02-02T00:00:00.000Z',
      },
      {
        id: 'ann:COMP1000:|Only in digest',
        kind: 'announcement',
        unit: 'COMP1000',
        title: 'Only in digest',
        at: '2026-04-13T00:00:00Z',
      },
      {
        id: 'mark:10:1',
        kind: 'mark',
        unit: 'COMP1000',
        title: 'Essay',
        at: '2026-04-12T00:00:00Z',
        assessmentId: '10:1',
        mark: 70,
      },
    ];
    const notices = buildNotices({
      items,
      units,
      now,
      posts: [fresh, fresh, old, oldButNew],
      conversations: [],
      seen: {},
    });
    expect(notices.map((n) => [n.id, n.unread])).toEqual([
      ['ann:COMP1000:|Only in digest', true],
      ['mark:10:1', true],
      ['ann:COMP1000:2026-02-02T00:00:00.000Z|Reading list', true],
      ['ann:COMP1000:2026-04-14T00:00:00.000Z|Room change', false],
    ]);
    expect(notices[3].preview).toBe(`${'x'.repeat(199)}…`);
    expect(notices[3].ref).toBe('COMP1000:2026-04-14T00:00:00.000Z|Room change');
    expect(notices[1].ref).toBe('10:1');
    expect(unreadCount(notices)).toBe(3);
  });

  test('conversations: seen at their last message they stay read; units come from the course or the context name', () => {
    const list = [
      conversation(1, { courseId: '10' }),
      conversation(2, { contextName: 'COMP1000 Programming', people: ['A', 'B'], subject: '' }),
      conversation(3, { unread: false, lastAt: '2026-01-01T00:00:00.000Z' }),
      conversation(4, { contextName: 'HIST1000', people: ['A', 'B', 'C'] }),
    ];
    const notices = buildNotices({
      items: [],
      units,
      now,
      posts: [],
      conversations: list,
      seen: { '1': '2026-04-14T00:00:00.000Z' },
    });
    expect(notices.map((n) => [n.id, n.unread, n.unit, n.title, n.from])).toEqual([
      ['msg:2', true, 'COMP1000', 'No subject', 'A and B'],
      ['msg:4', true, null, 'Question', 'A and 2 others'],
      ['msg:1', false, 'COMP1000', 'Question', 'Dr Reed'],
    ]);
  });
});

test('seen conversations keep the later time, only digit ids, and the 200 most recent', () => {
  const c = conversation(5);
  expect(seeConversationIn({}, c, '2026-04-01T00:00:00.000Z')).toEqual({ '5': '2026-04-14T00:00:00.000Z' });
  expect(seeConversationIn({}, c, '2026-04-20T00:00:00.000Z')).toEqual({ '5': '2026-04-20T00:00:00.000Z' });
  expect(seeAllMessagesIn({}, [c, conversation(6, { unread: false })])).toEqual({
    '5': '2026-04-14T00:00:00.000Z',
  });
  const many = Object.fromEntries(
    Array.from({ length: 205 }, (_, i) => [String(i), new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString()]),
  );
  const kept = cleanSeen({ ...many, abc: '2027-01-01T00:00:00Z', '7': 7 });
  expect(Object.keys(kept)).toHaveLength(200);
  expect(kept['0']).toBeUndefined();
  expect(kept['204']).toBeDefined();
});

test.each([
  [[], null],
  [['A'], 'A'],
  [['A', 'B'], 'A and B'],
  [['A', 'B', 'C', 'D'], 'A and 3 others'],
])('people %j read %j', (people, text) => {
  expect(peopleText(people)).toBe(text);
});

test('the day’s notice count starts at 0 each day', () => {
  expect(noticeSpendToday('2026-04-15')).toBe(0);
  countNoticeSent('2026-04-15');
  countNoticeSent('2026-04-15');
  expect(noticeSpendToday('2026-04-15')).toBe(2);
  expect(noticeSpendToday('2026-04-16')).toBe(0);
  localStorage.setItem('lumora-notice-spend', JSON.stringify({ day: '2026-04-16', count: 2.7 }));
  expect(noticeSpendToday('2026-04-16')).toBe(2);
});

describe('the announcement loader', () => {
  function platform() {
    return installFakeCanvas()
      .route('/api/v1/users/self', ok({ name: 'Ada' }))
      .route(
        '/api/v1/courses',
        ok([
          { id: 10, name: 'COMP1000', course_code: 'COMP1000' },
          { id: 11, name: 'MATH1001', course_code: 'MATH1001' },
        ]),
      )
      .route(/assignment_groups$/, ok([]))
      .route('/api/v1/announcements', (call) =>
        new Map(call.query).get('context_codes[]') === 'course_10'
          ? ok([
              {
                title: '  ',
                posted_at: '2026-04-10T00:00:00Z',
                message: '<p>Hello</p><p> </p><p>Second &amp; last</p>',
              },
              { title: 'Exam room', posted_at: '2026-04-12T00:00:00Z', message: 'Room 4' },
              { title: 'Undated', posted_at: null, message: '' },
            ])
          : { status: 403, body: { errors: [] }, link: null },
      );
  }

  test('posts come newest first, untitled ones named, failed units listed', async () => {
    const fake = platform();
    const { posts, failed } = await loadAnnouncements(['COMP1000', 'MATH1001'], 20);
    expect(posts.map((p) => [p.id, p.title, p.body])).toEqual([
      ['COMP1000-1', 'Exam room', ['Room 4']],
      ['COMP1000-0', 'Untitled announcement', ['Hello', 'Second & last']],
      ['COMP1000-2', 'Undated', []],
    ]);
    expect(failed).toEqual(['MATH1001']);
    const query = new Map(fake.requests().find((r) => r.path === '/api/v1/announcements')!.query);
    expect(query.get('per_page')).toBe('20');
  });

  test('when every unit fails, the first failure is thrown', async () => {
    platform();
    await expect(loadAnnouncements(['MATH1001', 'NOPE1000'])).rejects.toThrow(
      'Canvas returned 403 for announcements',
    );
  });

  test('No-AI mode and units turned off for AI do not hold back the student’s own announcements', async () => {
    platform();
    localStorage.setItem(
      'lumora-ai-policy',
      JSON.stringify({ v: 1, noAi: true, unitsOff: ['COMP1000'], rules: {} }),
    );
    const { posts, failed } = await loadAnnouncements(['COMP1000']);
    expect(posts).toHaveLength(3);
    expect(failed).toEqual([]);
  });
});

test.each([
  ['https://canvas.quenby.edu.au/', '10', 'https://canvas.quenby.edu.au/courses/10/announcements'],
  ['http://canvas.quenby.edu.au', '10', null],
  ['https://me:pw@canvas.quenby.edu.au', '10', null],
  ['https://canvas.quenby.edu.au', '10a', null],
])('announcements of %s course %s are at %j', (base, id, url) => {
  expect(announcementsUrl(base, id)).toBe(url);
});

test('a conversation address needs digits', () => {
  expect(conversationUrl('https://canvas.quenby.edu.au', 42)).toBe(
    'https://canvas.quenby.edu.au/conversations/42',
  );
  expect(conversationUrl('https://canvas.quenby.edu.au', '4/2')).toBeNull();
});
