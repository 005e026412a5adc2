import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { test } from 'node:test';

import { freshHome, hostBinary } from './webdriver.mjs';

test('a terminate signal is an ordinary exit request and the app ends with code 0', async () => {
  const app = spawn(hostBinary, [], { env: { ...process.env, ...freshHome() }, stdio: 'ignore' });
  await new Promise((r) => setTimeout(r, 1500));
  const exited = new Promise((r) => app.once('exit', (code, signal) => r({ code, signal })));
  app.kill('SIGTERM');
  const result = await Promise.race([exited, new Promise((r) => setTimeout(() => r('hung'), 5000))]);
  if (result === 'hung') app.kill('SIGKILL');
  assert.deepEqual(result, { code: 0, signal: null });
});
