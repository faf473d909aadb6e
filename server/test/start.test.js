'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { freshStore } = require('./helpers');

// The way the client's end-to-end tests start us: free port, fresh folder,
// wait for the ready line, then sign in with the written demo credentials.
test('npm start prints the ready line after seeding the demo shop', { timeout: 60000 }, async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-start-'));
  const store = freshStore();
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'src', 'index.js')], {
    env: { ...process.env, PORT: '0', HOST: '127.0.0.1', QUIVO_DATA_DIR: dataDir, QUIVO_SEED: 'demo', ...store.env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  try {
    const url = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const m = /^QUIVO_SERVER_READY (http:\/\/127\.0\.0\.1:\d+)$/m.exec(out);
        if (m) resolve(m[1]);
      });
      child.on('exit', (code) => reject(new Error(`exited ${code}`)));
    });
    const creds = fs.readFileSync(path.join(dataDir, 'demo-credentials.txt'), 'utf8');
    const [, email, password] = /^owner: (\S+) \/ (\S+)$/m.exec(creds);
    const login = await fetch(`${url}/api/auth/login`, {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ email, password }),
    }).then((r) => r.json());
    const headers = { authorization: `Bearer ${login.token}` };
    const products = await fetch(`${url}/api/products?page=1&limit=20`, { headers }).then((r) => r.json());
    assert.equal(products.length, 20);
    const img = await fetch(url + products[0].image);
    assert.equal(img.headers.get('content-type'), 'image/png');
    const daily = await fetch(`${url}/api/analytics/sales?startDate=${new Date(Date.now() - 7 * 864e5).toISOString()}&endDate=${new Date().toISOString()}`, { headers }).then((r) => r.json());
    assert.ok(daily.dailySales.some((d) => d.sales > 0));
    const inactive = /^inactive cashier[^:]*: (\S+) \/ (\S+)$/m.exec(creds);
    const refused = await fetch(`${url}/api/auth/login`, {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ email: inactive[1], password: inactive[2] }),
    });
    assert.equal(refused.status, 403);
    assert.equal((await fetch(`${url}/privacy-policy`)).status, 200);
  } finally {
    if (child.exitCode === null) {
      const exited = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      await exited;
    }
    store.drop();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
});
