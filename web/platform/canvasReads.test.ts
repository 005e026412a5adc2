import { expect, test } from 'vitest';
import {
  canvasAssignment,
  canvasConversations,
  canvasInbox,
  canvasOwnSubmission,
  canvasPage,
  fileIdsOfHtml,
  moduleFiles,
} from './canvasReads';
import { installFakeCanvas, ok } from './testing/fakeCanvas';

test('malformed ids are refused before anything is read', async () => {
  const fake = installFakeCanvas();
  await expect(canvasConversations('12a')).rejects.toThrow('Unknown message id');
  await expect(canvasAssignment('1', '../2')).rejects.toThrow('Unknown assessment id');
  await expect(canvasOwnSubmission('x', '2')).rejects.toThrow('Unknown assessment id');
  await expect(canvasPage('1x', 'week')).rejects.toThrow('Unknown course id');
  await expect(canvasPage('1', 'a/b')).rejects.toThrow('Unknown page');
  await expect(canvasPage('1', '  ')).rejects.toThrow('Unknown page');
  expect(fake.requests()).toEqual([]);
});

test('a single-object read answered with a list is the non-JSON sentence', async () => {
  installFakeCanvas().route('/api/v1/courses/1/assignments/2', ok([]));
  await expect(canvasAssignment('1', '2')).rejects.toThrow(
    'Canvas returned non-JSON for courses/1/assignments/2',
  );
});

test('the inbox is normalised and never marked read by reading it', async () => {
  const fake = installFakeCanvas()
    .route(
      '/api/v1/conversations',
      ok([
        {
          id: 5,
          subject: 'Re: <b>Quiz</b>',
          last_message: 'See\n\n  you   soon',
          last_message_at: '2026-04-14T01:00:00Z',
          workflow_state: 'unread',
          message_count: 0,
          audience: [3, 4],
          participants: [
            { id: 1, name: 'Me' },
            { id: 3, full_name: 'Dr Reed' },
            { id: 4, name: '' },
          ],
          audience_contexts: { courses: { '10': ['TeacherEnrollment'] } },
          context_name: 'COMP1000',
        },
        { id: 'x' },
      ]),
    )
    .route(
      '/api/v1/conversations/5',
      ok({
        subject: 'Re: Quiz',
        context_code: 'course_10',
        participants: [{ id: 3, name: 'Dr Reed' }],
        messages: [
          { id: 9, author_id: 3, created_at: 'bad', body: 'a<br>  <br>b ' },
          { id: 8, generated: true, author_id: 3, body: '' },
        ],
      }),
    );
  expect(await canvasInbox()).toEqual([
    {
      id: 5,
      subject: 'Re: Quiz',
      preview: 'See you soon',
      lastAt: '2026-04-14T01:00:00.000Z',
      unread: true,
      messageCount: 1,
      people: ['Dr Reed'],
      courseId: '10',
      contextName: 'COMP1000',
    },
  ]);
  const conversation = await canvasConversations('5');
  expect(conversation).toEqual({
    id: '5',
    subject: 'Re: Quiz',
    courseId: '10',
    messages: [
      { id: 9, at: null, from: 'Dr Reed', body: ['a', 'b'], attachments: [] },
      { id: 8, at: null, from: null, body: [], attachments: [] },
    ],
  });
  expect(fake.requests().at(-1)?.query).toEqual([['auto_mark_as_read', 'false']]);
});

test('module files and page links', async () => {
  installFakeCanvas().route(
    '/api/v1/courses/10/modules',
    ok([
      {
        name: 'Week 1',
        items: [
          { type: 'File', content_id: 55, title: 'Slides', html_url: 'https://x/55' },
          { type: 'Page', content_id: 3 },
          { type: 'File' },
        ],
      },
    ]),
  );
  expect(await moduleFiles('10')).toEqual([
    { fileId: '55', title: 'Slides', module: 'Week 1', itemUrl: 'https://x/55' },
  ]);
  expect(
    fileIdsOfHtml(
      '<a href="/courses/10/files/7/download">a</a> <img src="https://s/courses/10/files/8/preview"> /courses/10/files/7',
    ),
  ).toEqual(['7', '8']);
});
