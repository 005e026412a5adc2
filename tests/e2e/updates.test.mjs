// The updater in the real app against an update site on the loopback: a test key signs the
// release, and the host trusts that key and the site's certificate in place of the product's.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { mkdtempSync, readFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { freshHome, Session } from './webdriver.mjs';

/** A throwaway minisign key: its public-key file in base64, and signature files in base64. */
function minisignKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
  const id = randomBytes(8);
  const line = Buffer.concat([Buffer.from('Ed'), id, raw]).toString('base64');
  return {
    pubkey: Buffer.from(`untrusted comment: minisign public key for a test\n${line}\n`).toString('base64'),
    sign(data, trusted) {
      const signature = sign(null, createHash('blake2b512').update(data).digest(), privateKey);
      const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), privateKey);
      const sigLine = Buffer.concat([Buffer.from('ED'), id, signature]).toString('base64');
      const file =
        `untrusted comment: signature from minisign secret key\n${sigLine}\n` +
        `trusted comment: ${trusted}\n${global.toString('base64')}\n`;
      return Buffer.from(file).toString('base64');
    },
  };
}

const archive = Buffer.from('not an archive: the test never downloads it');
const bodyText = () => document.body.innerText;

describe('updates in the real app', () => {
  let s;
  let site;
  let address;
  const requests = [];
  const key = minisignKey();
  const stranger = minisignKey();
  let manifest = null;
  let siteEnv;

  const release = (version, { signer = key, signedFor = version } = {}) => ({
    version,
    notes: 'Faster sync with Canvas.',
    pub_date: '2026-12-01T00:00:00Z',
    platforms: {
      'linux-x86_64': {
        url: `${address}/lumora.tar.gz`,
        signature: signer.sign(archive, `timestamp:1764547200\tfile:lumora.tar.gz\tversion:${signedFor}`),
      },
    },
  });

  before(async () => {
    const dir = mkdtempSync(join(tmpdir(), 'lumora-e2e-updates-'));
    execFileSync(
      'openssl',
      [
        'req',
        '-x509',
        '-newkey',
        'ec',
        '-pkeyopt',
        'ec_paramgen_curve:prime256v1',
        '-nodes',
        '-keyout',
        join(dir, 'key.pem'),
        '-out',
        join(dir, 'cert.pem'),
        '-days',
        '1',
        '-subj',
        '/CN=127.0.0.1',
        '-addext',
        'subjectAltName=IP:127.0.0.1',
      ],
      { stdio: 'ignore' },
    );
    site = createServer(
      { cert: readFileSync(join(dir, 'cert.pem')), key: readFileSync(join(dir, 'key.pem')) },
      (req, res) => {
        requests.push({ path: req.url, agent: req.headers['user-agent'] });
        if (req.url === '/latest.json' && manifest) {
          res.writeHead(200, { 'Content-Type': 'application/json' });
          return res.end(JSON.stringify(manifest));
        }
        res.writeHead(404);
        res.end();
      },
    );
    await new Promise((r) => site.listen(0, '127.0.0.1', r));
    address = `https://127.0.0.1:${site.address().port}`;
    manifest = release('9.9.9');
    siteEnv = {
      LUMORA_E2E_UPDATE_ENDPOINT: `${address}/latest.json`,
      LUMORA_E2E_UPDATE_PUBKEY: key.pubkey,
      LUMORA_E2E_UPDATE_AUTHORITY: join(dir, 'cert.pem'),
    };
    s = await Session.start({ home: { ...freshHome(), ...siteEnv } });
  });
  after(async () => {
    await s?.stop();
    await new Promise((r) => site?.close(r) ?? r());
  });

  test('the check at start finds the signed release and the banner offers it', async () => {
    await s.waitFor(`(${bodyText})().includes('Lumora 9.9.9 is available')`, 20000);
    const text = await s.eval(`(${bodyText})()`);
    assert.match(text, /Faster sync with Canvas\./);
    assert.equal(
      await s.eval(
        `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Download and install')`,
      ),
      true,
    );
    assert.deepEqual(
      requests.filter((r) => r.path === '/latest.json').map((r) => r.agent),
      ['Lumora-updater'],
    );
    assert.equal(
      requests.some((r) => r.path === '/lumora.tar.gz'),
      false,
    );
  });

  // Each case is a manual check from Settings, after the site changed its manifest.
  const cases = [
    [
      'a release signed with another key is refused',
      () => release('9.9.10', { signer: stranger }),
      'That update was not signed by Lumora',
    ],
    [
      'a manifest promising more than its signature names is refused',
      () => release('9.9.11', { signedFor: '9.9.1' }),
      'That update was not signed by Lumora',
    ],
    [
      'a manifest without this platform cannot be read',
      () => ({ ...release('9.9.12'), platforms: {} }),
      'The update server answered with something Lumora could not read',
    ],
    ['a release no newer than the running version is no update', () => release('0.9.4'), 'Up to date'],
  ];
  for (const [name, make, expected] of cases) {
    test(name, async () => {
      manifest = make();
      await s.run(`window.location.hash = '/settings/general'; return true;`);
      await s.waitFor(
        `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Check for updates' && !b.disabled)`,
      );
      const before = requests.length;
      await s.run(
        `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Check for updates' && !b.disabled).click(); return true;`,
      );
      // The old outcome leaves the page once the check is under way, that is once the site is asked.
      for (let i = 0; requests.length === before; i++) {
        assert.ok(i < 400, 'the site was never asked');
        await new Promise((r) => setTimeout(r, 50));
      }
      await s.waitFor(`(${bodyText})().includes(${JSON.stringify(expected)})`, 25000);
      assert.ok(requests.slice(before).some((r) => r.path === '/latest.json'));
      assert.equal(
        requests.some((r) => r.path === '/lumora.tar.gz'),
        false,
      );
    });
  }

  test('a first run checks by itself while the full-screen setup is open', async () => {
    await s.stop();
    s = null;
    manifest = release('9.9.9');
    const before = requests.length;
    const first = await Session.start({ home: { ...freshHome({ firstRun: true }), ...siteEnv } });
    try {
      await first.waitFor("location.hash.startsWith('#/wizard')");
      for (let i = 0; !requests.slice(before).some((r) => r.path === '/latest.json'); i++) {
        assert.ok(i < 400, 'the automatic check never asked the site');
        await new Promise((r) => setTimeout(r, 50));
      }
      assert.equal(await first.eval("location.hash.startsWith('#/wizard')"), true);
    } finally {
      await first.stop();
    }
  });
});
