// A private session bus with a throw-away keyring for the real app (scripts/with-keyring.sh).
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

/** Resolves with the bus address and a stop function. */
export function startKeyring() {
  const child = spawn(
    'bash',
    ['scripts/with-keyring.sh', 'sh', '-c', 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat'],
    { stdio: ['pipe', 'pipe', 'ignore'] },
  );
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    createInterface({ input: child.stdout }).once('line', (address) =>
      resolve({
        address,
        stop: () =>
          new Promise((done) => {
            child.once('exit', done);
            child.stdin.end();
          }),
      }),
    );
  });
}
