'use strict';
// What wrong sign-ins cost everyone else, and whether their timing tells
// known e-mails from unknown ones:
//
//   node bench/login.js [--burst 20] [--server-dir DIR]
//
// Starts the server on a free loopback port with an empty data folder (and
// sign-in limits high enough not to interfere), registers one owner, then
//  1. times 20 wrong sign-ins with the known e-mail and 20 with unknown ones;
//  2. sends --burst wrong sign-ins at once while /health is polled, and
//     reports how long /health answers took meanwhile.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('../src/cli/args');

const args = parseArgs(process.argv.slice(2));
const BURST = Number(args.burst || 20);
const SERVER_DIR = path.resolve(String(args['server-dir'] || path.join(__dirname, '..')));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-login-'));
  const child = spawn(process.execPath, [path.join(SERVER_DIR, 'src', 'index.js')], {
    cwd: SERVER_DIR,
    env: {
      ...process.env, HOST: '127.0.0.1', PORT: '0', QUIVO_DATA_DIR: dataDir, QUIVO_SEED: 'none',
      QUIVO_LOGIN_FAILURES_PER_ADDRESS: '100000', QUIVO_LOGIN_FAILURES_PER_ACCOUNT: '100000',
    },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  try {
    const url = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => { out += d; const m = /QUIVO_SERVER_READY (\S+)/.exec(out); if (m) resolve(m[1]); });
      child.on('exit', (code) => reject(new Error(`server exited ${code}`)));
    });
    const post = (p, body) => fetch(`${url}/api${p}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
    const email = 'owner@bench.quivo';
    await (await post('/auth/register', { name: 'Bench', email, password: 'secret1', shopType: 'Grocery' })).text();

    const timeLogin = async (e) => {
      const t0 = performance.now();
      await (await post('/auth/login', { email: e, password: 'wrong-password' })).text();
      return performance.now() - t0;
    };
    const known = [];
    const unknown = [];
    for (let i = 0; i < 20; i += 1) {
      known.push(await timeLogin(email));
      unknown.push(await timeLogin(`nobody${i}@bench.quivo`));
    }
    console.log(`wrong sign-in, median: known e-mail ${median(known).toFixed(1)} ms, unknown e-mail ${median(unknown).toFixed(1)} ms`);

    const health = [];
    let polling = true;
    const poller = (async () => {
      while (polling) {
        const t0 = performance.now();
        await (await fetch(`${url}/health`)).text();
        health.push(performance.now() - t0);
        await new Promise((r) => setTimeout(r, 10));
      }
    })();
    const t0 = performance.now();
    await Promise.all(Array.from({ length: BURST }, () => timeLogin(email)));
    const burstMs = performance.now() - t0;
    polling = false;
    await poller;
    console.log(`${BURST} wrong sign-ins at once took ${burstMs.toFixed(0)} ms; /health meanwhile: ${health.length} answers, median ${median(health).toFixed(1)} ms, slowest ${Math.max(...health).toFixed(1)} ms`);
  } finally {
    child.kill('SIGTERM');
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
