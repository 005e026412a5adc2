// Vessa's reminders in the real app over the fixture semester, for a student in Sydney: a first
// run takes in what was already due while the data arrives in stages (stored timetable first, the
// learning platform later); afterwards a released mark, a new deadline, a new announcement and a
// class about to start each reach the desktop once, at their times, and never again.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startKeyring } from './keyring.mjs';
import { platformAnswer } from './services.mjs';
import { appDataDir, freshHome, Session } from './webdriver.mjs';

const root = join(import.meta.dirname, '..', '..');
const build = process.env.LUMORA_BUILD_DIR ?? join(root, 'build');
const site = 'canvas.quenby.edu.au';
const zone = 'Australia/Sydney';
const minute = 60_000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, check, ms = 30_000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

/** The local date in Sydney, as YYYY-MM-DD. */
const sydneyDay = (ms) => new Intl.DateTimeFormat('en-CA', { timeZone: zone }).format(new Date(ms));

// The fixture semester moved so that its Weekly quiz 2 falls due two hours from now.
function semesterAt(now) {
  const fixture = JSON.parse(
    readFileSync(join(root, 'web/study/testing/fixtures/platform-s1-2026.json'), 'utf8'),
  );
  const shift = now + 120 * minute - Date.parse('2026-03-19T06:59:00Z');
  return JSON.parse(
    JSON.stringify(fixture.canvas).replace(/"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:\.\d+)?Z)"/g, (_, iso) =>
      JSON.stringify(new Date(Date.parse(iso) + shift).toISOString().replace('.000Z', 'Z')),
    ),
  );
}

describe("Vessa's reminders in the real app", () => {
  const home = freshHome();
  const started = Date.now();
  const canvas = semesterAt(started);
  const scratch = join(home.HOME, 'scratch');
  const notesFile = join(scratch, 'shown.json');
  const shown = () => (existsSync(notesFile) ? JSON.parse(readFileSync(notesFile, 'utf8')) : null);
  const summaries = () => (shown() ?? []).map((n) => n.summary).sort();
  const state = () => {
    const file = join(appDataDir(home), 'vessa.json');
    return existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : null;
  };
  const tokenDay = sydneyDay(started + 5 * 86_400_000);
  let keyring;
  let notifications;
  let platform;
  let s;

  before(async () => {
    mkdirSync(scratch, { recursive: true });
    platform = createServer((req, res) => {
      const { path, status, body } = platformAnswer(canvas, req.url);
      // The platform answers a little after the stored timetable is read, as over a real network.
      setTimeout(
        () => {
          res.writeHead(status, { 'Content-Type': 'application/json' });
          res.end(JSON.stringify(body));
        },
        path === 'courses' ? 2500 : 0,
      );
    });
    await new Promise((r) => platform.listen(0, '127.0.0.1', r));

    keyring = await startKeyring();
    notifications = spawn(join(build, 'tests', 'lumora_fake_notification_server'), [notesFile], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: keyring.address },
      stdio: 'inherit',
    });
    await until('the notification server', () => shown());

    mkdirSync(appDataDir(home), { recursive: true });
    writeFileSync(
      join(appDataDir(home), 'settings.json'),
      JSON.stringify({
        canvasBaseUrl: `https://${site}:${platform.address().port}`,
        canvasTokenExpires: tokenDay,
        // No quiet hours, whenever the test runs.
        vessaQuietFrom: '0:00',
        vessaQuietTo: '0:00',
      }),
    );
    s = await Session.start({ home: { ...home, DBUS_SESSION_BUS_ADDRESS: keyring.address, TZ: zone } });
    const identity = await s.invoke('test_canvas_platform', { port: platform.address().port, hosts: [site] });
    platform.setSecureContext(identity.ok);
    await s.waitFor('!!document.querySelector("[data-slot=app-shell]")', 20_000);
  });
  after(async () => {
    await s?.stop();
    notifications?.kill();
    await keyring?.stop();
    platform?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  // Stores the timetable's classes and opens the page again, a new page lifetime over the same install.
  async function reopen(classes) {
    await s.reload(
      `localStorage.setItem('lumora-timetable', ${JSON.stringify(
        JSON.stringify({
          events: classes,
          source: {
            kind: 'file',
            label: 'week.ics',
            importedAt: new Date(started - 86_400_000).toISOString(),
          },
        }),
      )});
    `,
    );
  }

  const lecture = {
    uid: 'merq-lec',
    start: new Date(started + 5 * minute).toISOString(),
    end: new Date(started + 65 * minute).toISOString(),
    title: 'MERQ3243 Lecture',
    unit: 'MERQ3243',
    where: 'Room 101',
  };

  test('a first run takes in what is already due as the semester arrives, and announces none of it', async () => {
    assert.equal(state()?.seeded ?? false, false);
    assert.equal((await s.invoke('secret_set', { key: 'canvas_token', value: '7~e2e' })).err, undefined);
    await reopen([lecture]);
    const taken = await until('the first run to be taken in', () => state()?.seeded && state());
    assert.ok(
      taken.notified.includes(`class:merq-lec:${sydneyDay(Date.parse(lecture.start))}`),
      taken.notified,
    );
    assert.ok(taken.notified.includes('due:101:1012'), taken.notified);
    // The old mark of Weekly quiz 1 is no news, now or later.
    assert.ok(!taken.notified.some((id) => id.startsWith('mark:')), taken.notified);
    await sleep(4000);
    // Only the token's own reminder, which came the one way every notice comes.
    assert.deepEqual(summaries(), ['Your Canvas token expires in 5 days']);
  });

  test('later news reaches the desktop once each, at its time, and is never said again', async () => {
    const now = Date.now();
    // The platform releases Lab report 1's mark, posts an announcement and sets a new task.
    const stat = canvas['courses/103/assignment_groups'];
    const lab = stat.flatMap((g) => g.assignments).find((a) => a.id === 1031);
    lab.submission = { workflow_state: 'graded', score: 17, submitted_at: lab.due_at };
    canvas['announcements course_101'].unshift({
      id: 3,
      title: 'Exam room released',
      posted_at: new Date(now - 5 * minute).toISOString(),
      message: '<p>Hall B.</p>',
    });
    const due = now + 5 * 60 * minute;
    canvas['courses/102/assignment_groups'][0].assignments.push({
      id: 1024,
      name: 'Reading reflection',
      due_at: new Date(due).toISOString(),
      points_possible: 10,
      published: true,
      submission: { workflow_state: 'unsubmitted' },
      group_category_id: null,
    });
    // A tutorial that comes into its fifteen minutes a minute or two from now.
    const tutorial = {
      uid: 'stat-tut',
      start: new Date(now + 15 * minute + 75_000).toISOString(),
      end: new Date(now + 75 * minute).toISOString(),
      title: 'STAT2010 Tutorial',
      unit: 'STAT2010',
    };
    await reopen([lecture, tutorial]);

    const dueWord = sydneyDay(due) === sydneyDay(now) ? 'today' : 'tomorrow';
    const news = [
      'ACCT1101 due ' + dueWord,
      'MERQ3243 announcement',
      'STAT2010 mark released',
      'Your Canvas token expires in 5 days',
    ].sort();
    await until('the new items', () => summaries().length >= 4, 40_000);
    assert.deepEqual(summaries(), news);
    const bodies = Object.fromEntries(shown().map((n) => [n.summary, n.body]));
    assert.equal(bodies['ACCT1101 due ' + dueWord], 'Reading reflection');
    assert.equal(bodies['MERQ3243 announcement'], 'Exam room released');
    assert.equal(bodies['STAT2010 mark released'], 'A mark is out for STAT2010. Open Lumora to see it.');

    // The tutorial is announced when its fifteen minutes begin, not before.
    assert.ok(Date.now() < Date.parse(tutorial.start) - 15 * minute, 'the tutorial was not yet due');
    const withClass = await until('the tutorial', () => summaries().length >= 5 && summaries(), 150_000);
    assert.ok(Date.now() >= Date.parse(tutorial.start) - 15 * minute - 1000);
    // Said on the minute tick that found it inside its window: 15 minutes ahead or a little less.
    const said = withClass.find((t) => t.startsWith('STAT2010 in '));
    assert.match(said, /^STAT2010 in 1[45] minutes$/);
    assert.deepEqual(
      withClass.filter((t) => t !== said),
      news,
    );
    assert.equal(shown().find((n) => n.summary === said).body, 'STAT2010 Tutorial');

    // The minute ticks since offered the others again; another page offers all of them again.
    await reopen([lecture, tutorial]);
    await sleep(6000);
    assert.deepEqual(summaries(), withClass);
  });
});
