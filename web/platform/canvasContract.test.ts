// The back end's request command and this client must agree on the names and forms of the
// command's arguments and answer. The back end's own test run writes the same file from a real
// request, so a rename on either side fails one of the two.

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { expect, test } from 'vitest';
import { canvasGetAll, nextPage, queryPairs, type CanvasResponse } from './canvasClient';
import { coursesOfTerm } from './canvasSync';
import { installFakeCanvas } from './testing/fakeCanvas';

const recorded = JSON.parse(
  readFileSync(resolve(process.cwd(), 'tests/contract/canvas_request_answer.json'), 'utf8'),
) as {
  request: { method: string; path: string; query: [string, string][] };
  answer: CanvasResponse;
};

test('the command takes method, path and query pairs, and answers status, body and link in that order', () => {
  expect(Object.keys(recorded.request)).toEqual(['method', 'path', 'query']);
  expect(recorded.request.query.every((p) => p.length === 2 && p.every((x) => typeof x === 'string'))).toBe(
    true,
  );
  expect(Object.keys(recorded.answer)).toEqual(['status', 'body', 'link']);
  expect(
    Number.isInteger(recorded.answer.status) &&
      recorded.answer.status >= 0 &&
      recorded.answer.status <= 65535,
  ).toBe(true);
  expect(recorded.answer.link === null || typeof recorded.answer.link === 'string').toBe(true);
});

test('the client sends what the back end recorded and reads its answer', async () => {
  const fake = installFakeCanvas().route(recorded.request.path, () => ({ ...recorded.answer, link: null }));
  const list = await canvasGetAll('courses', {
    enrollment_state: 'active',
    'include[]': ['term', 'total_scores'],
    per_page: 100,
  });
  const [sent] = fake.bridge.callsTo('canvas_request');
  expect(sent).toEqual(recorded.request);
  expect(
    queryPairs({ enrollment_state: 'active', 'include[]': ['term', 'total_scores'], per_page: 100 }),
  ).toEqual(recorded.request.query);
  expect(coursesOfTerm(list).map((c) => [c.id, c.code, c.name, c.score])).toEqual([
    ['4101', 'COMP1000', 'Programming Basics', 81.5],
  ]);
  expect(nextPage(recorded.answer.link)?.path).toBe('/api/v1/courses');
});
