import { describe, expect, test } from 'vitest';
import {
  canvasDesktopOnly,
  canvasGetAll,
  CanvasError,
  nextPage,
  queryPairs,
  roundHalfEven,
  toCanvasError,
  tokenRejected,
} from './canvasClient';
import { htmlToPlainText } from '../lib/html';
import { installFakeCanvas, ok, type CanvasCall } from './testing/fakeCanvas';

const site = 'https://canvas.quenby.edu.au';

/** 250 courses at 100 a page, each page linking the next. */
function pagedCourses(call: CanvasCall) {
  const page = Number(new Map(call.query).get('page') ?? 1);
  const all = Array.from({ length: 250 }, (_, i) => ({ id: i + 1 }));
  const body = all.slice((page - 1) * 100, page * 100);
  const link = page < 3 ? `<${site}/api/v1/courses?page=${page + 1}&per_page=100>; rel="next"` : null;
  return ok(body, link);
}

describe('canvasGetAll', () => {
  test('follows next links: 250 courses in three requests, or one page with maxPages 1', async () => {
    const fake = installFakeCanvas().route('/api/v1/courses', pagedCourses);
    expect(await canvasGetAll('courses', { per_page: 100 })).toHaveLength(250);
    expect(fake.requests().map((r) => r.query)).toEqual([
      [['per_page', '100']],
      [
        ['page', '2'],
        ['per_page', '100'],
      ],
      [
        ['page', '3'],
        ['per_page', '100'],
      ],
    ]);
    expect(await canvasGetAll('/courses', { per_page: 100 }, { maxPages: 1 })).toHaveLength(100);
  });

  test.each([
    ['another host', '<https://evil.example.com/api/v1/courses?page=2>; rel="next"'],
    ['plain http', '<http://canvas.quenby.edu.au/api/v1/courses?page=2>; rel="next"'],
    ['a user name', '<https://me@canvas.quenby.edu.au/api/v1/courses?page=2>; rel="next"'],
    ['a path outside the API', '<https://canvas.quenby.edu.au/login?page=2>; rel="next"'],
    ['no next relation', '<https://canvas.quenby.edu.au/api/v1/courses?page=2>; rel="last"'],
  ])('a next link with %s ends paging after the current page', async (_, link) => {
    const fake = installFakeCanvas().route('/api/v1/courses', ok([{ id: 1 }], link));
    expect(await canvasGetAll('courses')).toEqual([{ id: 1 }]);
    expect(fake.requests()).toHaveLength(1);
  });

  test('a 401 on page 2 throws the token sentence although page 1 succeeded', async () => {
    installFakeCanvas().route('/api/v1/courses', (call) =>
      call.query.length === 0
        ? ok([{ id: 1 }], `<${site}/api/v1/courses?page=2>; rel="next"`)
        : { status: 401, body: { errors: [{ message: 'Invalid access token.' }] }, link: null },
    );
    await expect(canvasGetAll('courses')).rejects.toThrow(tokenRejected);
  });

  test('other statuses name the path as given; a single object comes back as it is', async () => {
    const fake = installFakeCanvas().route('/api/v1/users/self', ok({ id: 7, name: 'Ada' }));
    await expect(canvasGetAll('courses/9/modules')).rejects.toThrow(
      'Canvas returned 404 for courses/9/modules',
    );
    expect(await canvasGetAll('users/self')).toEqual({ id: 7, name: 'Ada' });
    fake.bridge.handle('canvas_request', () => {
      throw 'Invalid Canvas base URL in Settings';
    });
    const failure = await canvasGetAll('courses').catch((e) => e);
    expect(failure).toBeInstanceOf(CanvasError);
    expect(failure.message).toBe('Invalid Canvas base URL in Settings');
  });

  test('in a plain browser every read throws the desktop sentence', async () => {
    await expect(canvasGetAll('courses')).rejects.toThrow(canvasDesktopOnly);
  });
});

test('query parameters keep their order and repeat array keys', () => {
  expect(queryPairs({ 'include[]': ['term', 'total_scores'], per_page: 100, only: true })).toEqual([
    ['include[]', 'term'],
    ['include[]', 'total_scores'],
    ['per_page', '100'],
    ['only', 'true'],
  ]);
  expect(nextPage('<https://uni.instructure.com/api/v1/x?a=1&b=%20>; rel="next"')).toEqual({
    path: '/api/v1/x',
    query: [
      ['a', '1'],
      ['b', ' '],
    ],
  });
  expect(nextPage('<https://instructure.com/api/v1/x>; rel="next"')).toBeNull();
});

test.each([
  [87.5, 0, 88],
  [86.5, 0, 86],
  [65, 0, 65],
  [7.5, 1, 7.5],
  [6.25, 1, 6.2],
  [6.35, 1, 6.4],
  [33.333, 1, 33.3],
  [2.675, 2, 2.68],
])('roundHalfEven(%d, %d) is %d', (value, decimals, expected) => {
  expect(roundHalfEven(value, decimals)).toBe(expected);
});

test('failures become CanvasErrors with their sentence', () => {
  const existing = new CanvasError('kept');
  expect(toCanvasError(existing)).toBe(existing);
  expect(toCanvasError('text').message).toBe('text');
  expect(toCanvasError({ message: 'from object' }).message).toBe('from object');
  expect(toCanvasError(42).message).toBe('42');
});

describe('htmlToPlainText', () => {
  test.each([
    ['<p>One</p><p>Two</p>', 'One\nTwo'],
    ['Line<br>next<br/>last<BR class="x">', 'Line\nnext\nlast'],
    ['<h2>Title</h2>\n\n\n<div>Body &amp; more &lt;b&gt;</div>', 'Title\n\nBody & more <b>'],
    ['<ul><li>a</li><li>b</li></ul>', 'a\nb'],
    ['  <span>x</span>  ', 'x'],
    ['<img src=x onerror="alert(1)">Hi &#x1F600;', 'Hi 😀'],
    ['a <b &amp; c', 'a <b & c'],
    ['&lt;script&gt;x&lt;/script&gt;', '<script>x</script>'],
  ])('%j reads as %j', (html, text) => {
    expect(htmlToPlainText(html)).toBe(text);
  });

  test('a long text is cut with an ellipsis', () => {
    expect(htmlToPlainText('<p>abcdefgh</p>', 5)).toBe('abcde…');
  });
});

test('in a plain browser every public read throws the desktop sentence', async () => {
  const reads = await import('./canvasReads');
  const sync = await import('./canvasSync');
  const calls: (() => Promise<unknown>)[] = [
    () => sync.canvasSync(),
    () => sync.canvasCourses(),
    () => sync.canvasCourseId('COMP1000'),
    () => reads.canvasModules('1'),
    () => reads.moduleFiles('1'),
    () => reads.canvasInbox(),
    () => reads.canvasConversations('1'),
    () => reads.canvasAssignment('1', '2'),
    () => reads.canvasOwnSubmission('1', '2'),
    () => reads.canvasPage('1', 'week-1'),
    () => reads.canvasAnnouncements('COMP1000'),
  ];
  for (const call of calls) await expect(call()).rejects.toThrow(canvasDesktopOnly);
});
