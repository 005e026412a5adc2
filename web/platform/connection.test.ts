import { beforeEach, describe, expect, test } from 'vitest';
import {
  calendarLinkFix,
  canvasTokenFix,
  FeedError,
  isTokenRejected,
  TokenError,
  type LinkKind,
} from './canvasAdvice';
import { connectCanvasToken } from './canvasConnect';
import {
  checkFeedLink,
  clearCanvasFeed,
  feedDeadlines,
  refreshCanvasFeed,
  resetCanvasFeedForTests,
  subscribeCanvasFeed,
} from './canvasFeed';
import { clearCanvasCache } from './canvasSync';
import { resetStudySettingsForTests } from '../study/data/studySettings';
import { installFakeCanvas, ok } from './testing/fakeCanvas';
import {
  parseIsoDay,
  resetTokenExpiryForTests,
  saveTokenExpiry,
  tokenExpiryNotification,
  tokenExpiryProblem,
  tokenExpiryState,
  tokenExpiryText,
} from './tokenExpiry';
import { setUniversitySource } from '../study/terms/universityInForce';

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  resetTokenExpiryForTests();
  resetCanvasFeedForTests();
  setUniversitySource(null);
});

const now = new Date(2026, 3, 15, 10, 0);

describe('token expiry', () => {
  test.each([
    ['2026-04-15', 'soon', 0, 'token expires today'],
    ['2026-04-16', 'soon', 1, 'token expires tomorrow'],
    ['2026-04-22', 'soon', 7, 'token expires in 7 days'],
    ['2026-04-23', 'ok', 8, 'token expires Thu 23 Apr'],
    ['2027-01-05', 'ok', 265, 'token expires Tue 5 Jan 2027'],
    ['2026-04-14', 'expired', -1, 'token expired Tue 14 Apr'],
  ])('%s is %s, %d days away: %j', (text, kind, days, line) => {
    const state = tokenExpiryState(text, now);
    expect(state).toMatchObject({ kind, days });
    expect(tokenExpiryText(state, now)).toBe(line);
  });

  test.each(['', '2026-02-31', '15/04/2026', '2026-4-15', null])('%j is unknown', (text) => {
    expect(tokenExpiryState(text, now)).toEqual({ kind: 'unknown' });
  });

  test.each([
    ['', null],
    ['  ', null],
    ['soon', "That isn't a date."],
    ['2026-07-14', null],
    ['2026-07-15', "Canvas allows 90 days at most, so it can't be later than Tue 14 Jul."],
  ])('typing %j gives %j', (text, problem) => {
    expect(tokenExpiryProblem(text, now)).toBe(problem);
  });

  test('a notification only when enabled and soon', () => {
    expect(tokenExpiryNotification('2026-04-17', now, true)).toEqual({
      id: 'canvas-token:2026-04-17',
      title: 'Your Canvas token expires in 2 days',
      body: 'Make a new one in Lumora before then and Canvas keeps syncing. It takes about a minute.',
    });
    expect(tokenExpiryNotification('2026-04-17', now, false)).toBeNull();
    expect(tokenExpiryNotification('2026-05-30', now, true)).toBeNull();
  });

  test('saving stores a valid date and removes anything else', async () => {
    const fake = installFakeCanvas();
    await saveTokenExpiry('2026-07-01');
    expect(fake.settings.get('canvasTokenExpires')).toBe('2026-07-01');
    await saveTokenExpiry('2026-02-30');
    expect(fake.settings.has('canvasTokenExpires')).toBe(false);
    expect(parseIsoDay('2024-02-29')).not.toBeNull();
  });
});

describe('advice', () => {
  test.each([
    [
      'Canvas rejected the token (401). Check it in Settings or make a new one.',
      'saved',
      'Your Canvas token has expired.',
      undefined,
    ],
    ['Canvas returned 401 for users/self', 'pasted', "Canvas didn't accept this token.", undefined],
    ['Add your Canvas token in Settings', 'saved', 'No Canvas token is saved.', undefined],
    ["Couldn't reach canvas.quenby.edu.au (timed out)", 'saved', "Couldn't reach Canvas.", 'retry'],
    ['Canvas returned 503 for courses', 'saved', 'Canvas is having trouble right now.', 'retry'],
    ['Canvas returned 5031 for courses', 'saved', "Canvas sync didn't finish.", 'both'],
    ['Canvas returned non-JSON for courses', 'saved', "Canvas sync didn't finish.", 'both'],
  ] as const)('%j (%s) is %j', (error, source, title, next) => {
    const fix = canvasTokenFix(new Error(error), source);
    expect(fix.title).toBe(title);
    expect(fix.next).toBe(next);
  });

  test('a rejected token is a 401 as a whole word or the word rejected', () => {
    expect(isTokenRejected('HTTP 401')).toBe(true);
    expect(isTokenRejected('Token REJECTED')).toBe(true);
    expect(isTokenRejected('error 4010')).toBe(false);
  });

  test.each([
    [
      'The calendar server returned 404',
      'feed',
      'The link stopped working.',
      'In Canvas open Calendar, then Calendar Feed, copy the link it shows, and paste it here.',
      undefined,
    ],
    [
      "That link didn't return a calendar (.ics) file",
      'google',
      "That link isn't a calendar.",
      'Copy the Secret address in iCal format, not the public URL or the embed code.',
      undefined,
    ],
    [
      "That link didn't return a calendar (.ics) file",
      'timetable',
      "That link isn't a calendar.",
      'In Quenby Timetable, select Subscribe to your timetable and copy the link it gives you, not the page address.',
      undefined,
    ],
    [
      'That calendar has no events in it',
      'feed',
      'That calendar is empty.',
      'Canvas lists nothing due on it yet. Check the link is your own feed.',
      undefined,
    ],
    [
      'That calendar has no events in it',
      'icloud',
      'That calendar is empty.',
      'Check the calendar you shared has events in it.',
      undefined,
    ],
    [
      'Use an https:// or webcal:// calendar link',
      'calendar',
      "That isn't a calendar link.",
      "Copy the calendar's subscription link again (it starts with webcal:// or https://) and paste it here.",
      undefined,
    ],
    [
      "You didn't allow that calendar",
      'timetable',
      "The download wasn't allowed.",
      'Try again and choose Allow when your computer asks.',
      'retry',
    ],
    [
      'That calendar is larger than 5 MB',
      'outlook',
      'That calendar is too big to be a timetable.',
      'In Outlook on the web open Calendar, then Settings, then Shared calendars. Publish the calendar again, copy the ICS link, and paste it here.',
      undefined,
    ],
    [
      'Subscribing needs the Lumora desktop app. You can upload the .ics file instead.',
      'timetable',
      'This needs the Lumora desktop app.',
      'Upload the .ics file instead.',
      undefined,
    ],
    [
      'The calendar server returned 500',
      'feed',
      'The calendar server answered with an error.',
      'Refresh again in a few minutes. If it keeps failing, paste a fresh link.',
      'both',
    ],
    [
      'Something odd',
      'timetable',
      'Something odd.',
      'In Quenby Timetable open your timetable, copy the calendar link again, and paste it here.',
      undefined,
    ],
    [
      '',
      'calendar',
      "The calendar didn't load.",
      "Copy the calendar's subscription link again (it starts with webcal:// or https://) and paste it here.",
      undefined,
    ],
  ] as const)('%j for a %s link is %j', (error, kind, title, body, next) => {
    expect(calendarLinkFix(error, kind as LinkKind)).toEqual(next ? { title, body, next } : { title, body });
  });

  test('another university’s timetable service is named; without one the text is plain', () => {
    setUniversitySource({
      getUniversityId: () => 'uts',
      findUniversity: (id) =>
        id === 'uts'
          ? { id, name: 'UTS', short: 'UTS', campus: null, timetable: { name: 'MyTimetable' } }
          : id === 'anu'
            ? { id, name: 'ANU', short: 'ANU', campus: null }
            : null,
      subscribe: () => () => {},
    });
    expect(calendarLinkFix("isn't a calendar", 'timetable').body).toBe(
      'In MyTimetable, copy the calendar link it gives you, not the page address.',
    );
    setUniversitySource({
      getUniversityId: () => 'anu',
      findUniversity: (id) => ({ id, name: 'ANU', short: 'ANU', campus: null }),
      subscribe: () => () => {},
    });
    expect(calendarLinkFix('gone', 'timetable').body).toBe(
      "Copy your timetable's calendar link again and paste it here.",
    );
  });
});

describe('connecting a token', () => {
  const platform = () =>
    installFakeCanvas({ token: false })
      .route('/api/v1/users/self', ok({ name: 'Ada Lovelace', short_name: 'Ada' }))
      .route('/api/v1/courses', ok([{ id: 10, name: 'COMP1000 P', course_code: 'COMP1000' }]))
      .route(
        /assignment_groups$/,
        ok([
          {
            name: 'T',
            assignments: [
              { id: 1, name: 'A' },
              { id: 2, name: 'B' },
            ],
          },
        ]),
      );

  test('a good token is saved with its expiry, and the study data refreshes', async () => {
    const fake = platform();
    let refreshed = 0;
    let saved = 0;
    const line = await connectCanvasToken('  tok  ', {
      now,
      refresh: () => refreshed++,
      onSaved: () => saved++,
    });
    expect(line).toBe('Connected as Ada. 1 unit · 2 deadlines.');
    expect(fake.secrets.get('canvas_token')).toBe('tok');
    expect(fake.settings.get('canvasTokenExpires')).toBe('2026-07-14');
    expect([refreshed, saved]).toEqual([1, 1]);
  });

  test('a rejected token is removed again; one that fails offline stays', async () => {
    const fake = platform();
    fake.route('/api/v1/users/self', { status: 401, body: {}, link: null });
    const rejected = await connectCanvasToken('bad').catch((e) => e);
    expect(rejected).toBeInstanceOf(TokenError);
    expect(rejected.fix.title).toBe("Canvas didn't accept this token.");
    expect(fake.secrets.has('canvas_token')).toBe(false);

    fake.bridge.handle('canvas_request', () => {
      throw "Couldn't reach canvas.quenby.edu.au (connection failed)";
    });
    const offline = await connectCanvasToken('good').catch((e) => e);
    expect(offline.fix).toMatchObject({ title: "Couldn't reach Canvas.", next: 'retry' });
    expect(fake.secrets.get('canvas_token')).toBe('good');
  });

  test('a working token is replaced only by one the platform accepts', async () => {
    const fake = platform();
    fake.secrets.set('canvas_token', 'working');
    const checked: string[] = [];
    let verdict = 401;
    fake.bridge.handle('canvas_token_check', (args) => {
      checked.push((args as { token: string }).token);
      return { status: verdict };
    });
    const rejected = await connectCanvasToken(' typo ').catch((e) => e);
    expect(rejected.fix.title).toBe("Canvas didn't accept this token.");
    expect(fake.secrets.get('canvas_token')).toBe('working');

    fake.bridge.handle('canvas_token_check', () => {
      throw "Couldn't reach canvas.quenby.edu.au (connection failed)";
    });
    const offline = await connectCanvasToken('other').catch((e) => e);
    expect(offline.fix.title).toBe("Couldn't reach Canvas.");
    expect(fake.secrets.get('canvas_token')).toBe('working');

    verdict = 200;
    fake.bridge.handle('canvas_token_check', (args) => {
      checked.push((args as { token: string }).token);
      return { status: verdict };
    });
    await expect(connectCanvasToken('fresh', { now })).resolves.toBe(
      'Connected as Ada. 1 unit · 2 deadlines.',
    );
    expect(fake.secrets.get('canvas_token')).toBe('fresh');
    expect(checked).toEqual(['typo', 'fresh']);
  });

  test('an empty token or a keychain failure is advice too', async () => {
    const fake = platform();
    await expect(connectCanvasToken('   ')).rejects.toMatchObject({
      fix: { title: 'Paste your token first.' },
    });
    fake.bridge.handle('secret_set', () => {
      throw 'The keychain is locked';
    });
    await expect(connectCanvasToken('tok')).rejects.toMatchObject({
      fix: { title: "Lumora couldn't save that to your keyring." },
    });
  });
});

describe('the platform calendar feed', () => {
  const site = 'https://canvas.quenby.edu.au';
  test.each([
    [
      'webcal://canvas.quenby.edu.au/feeds/calendars/user_abc.ics',
      { url: 'https://canvas.quenby.edu.au/feeds/calendars/user_abc.ics' },
    ],
    [
      'https://canvas.quenby.edu.au/feeds/calendars/user_abc.ICS',
      { url: 'https://canvas.quenby.edu.au/feeds/calendars/user_abc.ICS' },
    ],
    ['', 'Paste the feed link first.'],
    ['not a link', "That isn't a link."],
    ['https://canvas.uts.edu.au/feeds/calendars/user_abc.ics', "That link isn't from your Canvas."],
    ['http://canvas.quenby.edu.au/feeds/calendars/user_abc.ics', "That link isn't from your Canvas."],
    ['https://canvas.quenby.edu.au/calendar', "That's a Canvas link, but not the calendar feed."],
    [
      'https://canvas.quenby.edu.au/feeds/calendars/a/b.ics',
      "That's a Canvas link, but not the calendar feed.",
    ],
  ])('%j checks as %j', (link, expected) => {
    const result = checkFeedLink(link, site);
    if (typeof expected === 'string')
      expect(result).toEqual({
        fix: {
          title: expected,
          body: 'In Canvas open Calendar, then Calendar Feed, copy the link it shows, and paste it here.',
        },
      });
    else expect(result).toEqual(expected);
  });

  const ics = (uid: string, title: string, start: string) =>
    `BEGIN:VEVENT\r\nUID:${uid}\r\nDTSTART:${start}\r\nSUMMARY:${title}\r\nEND:VEVENT\r\n`;
  const calendar = (...events: string[]) => `BEGIN:VCALENDAR\r\n${events.join('')}END:VCALENDAR\r\n`;

  test('repeated occurrences of one assignment give one deadline; other events are dropped', () => {
    const deadlines = feedDeadlines([
      {
        uid: 'event-assignment-9#r1',
        title: 'Essay [COMP1000]',
        start: '2026-05-02T00:00:00.000Z',
        end: '',
        unit: 'COMP1000',
      },
      { uid: 'event-assignment-9#r2', title: 'Essay [COMP1000]', start: '2026-05-09T00:00:00.000Z', end: '' },
      { uid: 'event-assignment-3', title: 'Quiz', start: '2026-04-20T00:00:00.000Z', end: '' },
      { uid: 'event-calendar-event-4', title: 'Lecture', start: '2026-04-21T00:00:00.000Z', end: '' },
    ]);
    expect(deadlines).toEqual([
      { id: 'feed:event-assignment-3', title: 'Quiz', due: '2026-04-20T00:00:00.000Z' },
      { id: 'feed:event-assignment-9', title: 'Essay', unit: 'COMP1000', due: '2026-05-02T00:00:00.000Z' },
    ]);
  });

  test('a refresh that fails keeps the old deadlines and records the advice', async () => {
    const fake = installFakeCanvas();
    fake.bridge.handle('ics_fetch', () => ({
      text: calendar(ics('event-assignment-1', 'Essay', '20260502T000000Z')),
    }));
    const feed = await subscribeCanvasFeed('webcal://canvas.quenby.edu.au/feeds/calendars/user_x.ics', site);
    expect(feed.deadlines.map((d) => d.title)).toEqual(['Essay']);
    fake.bridge.handle('ics_fetch', () => {
      throw 'The calendar server returned 410';
    });
    const after = await refreshCanvasFeed();
    expect(after).toMatchObject({ deadlines: feed.deadlines, error: { title: 'The link stopped working.' } });
    expect(JSON.parse(localStorage.getItem('lumora-canvas-feed')!).error.title).toBe(
      'The link stopped working.',
    );
    await expect(
      subscribeCanvasFeed('https://elsewhere.example/feeds/calendars/x.ics', site),
    ).rejects.toBeInstanceOf(FeedError);
    clearCanvasFeed();
    expect(localStorage.getItem('lumora-canvas-feed')).toBeNull();
    expect(await refreshCanvasFeed()).toBeNull();
  });
});
