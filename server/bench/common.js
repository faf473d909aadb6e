'use strict';
// What the benches share: seeding a large shop, starting a server checkout on
// a free loopback port, timed calls and the server's CPU time.
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

// Seeds a shop with `serverDir`'s own seed command; answers its owner's sign-in.
function seedShop(serverDir, dataDir, { products, customers, days = 90, ordersPerDay = 20, env = {} }) {
  const out = execFileSync(process.execPath, [path.join(serverDir, 'src', 'cli', 'seed.js'),
    '--products', String(products), '--customers', String(customers), '--days', String(days),
    '--orders-per-day', String(ordersPerDay)],
  { cwd: serverDir, env: { ...process.env, QUIVO_DATA_DIR: dataDir, ...env }, encoding: 'utf8' });
  process.stderr.write(out.split('\n')[0] + '\n');
  return ownerOf(dataDir, out);
}

// The last perf owner written to a data folder (or to the seed's output).
function ownerOf(dataDir, text = fs.readFileSync(path.join(dataDir, 'demo-credentials.txt'), 'utf8')) {
  const all = [...text.matchAll(/perf owner: (\S+) \/ (\S+)/g)];
  if (!all.length) throw new Error(`no perf owner in ${dataDir}`);
  const [, email, password] = all[all.length - 1];
  return { email, password };
}

function startServer(serverDir, dataDir, { env = {}, profileDir } = {}) {
  const profile = profileDir ? ['--cpu-prof', '--cpu-prof-dir', path.resolve(profileDir)] : [];
  const child = spawn(process.execPath, [...profile, path.join(serverDir, 'src', 'index.js')], {
    cwd: serverDir,
    env: { ...process.env, HOST: '127.0.0.1', PORT: '0', QUIVO_DATA_DIR: dataDir, QUIVO_SEED: 'none', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /QUIVO_SERVER_READY (\S+)/.exec(out);
      if (m) {
        resolve({
          child,
          url: m[1],
          stderr: () => err,
          stop: () => new Promise((r) => {
            if (child.exitCode !== null || child.signalCode !== null) return r();
            child.once('exit', r);
            child.kill('SIGTERM');
          }),
        });
      }
    });
    child.on('exit', (code) => reject(new Error(`server exited ${code}: ${err}`)));
  });
}

async function call(base, method, p, { token, body, key, timeoutMs = 60000 } = {}) {
  const headers = {};
  if (key) headers['idempotency-key'] = key;
  if (token) headers.authorization = `Bearer ${token}`;
  if (body !== undefined) headers['content-type'] = 'application/json';
  const res = await fetch(base + p, {
    method, headers, body: body === undefined ? undefined : JSON.stringify(body), signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await res.text();
  let json;
  try { json = JSON.parse(text); } catch { json = undefined; }
  return { status: res.status, body: json, bytes: Buffer.byteLength(text) };
}

// CPU seconds the server process has used (all its threads); Linux only.
function cpuSeconds(pid) {
  try {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100; // utime + stime, in clock ticks of 1/100 s
  } catch {
    return NaN;
  }
}

// CPU seconds of every process named `name` (e.g. PostgreSQL's backends), by pid; Linux only.
function cpuSecondsOf(name) {
  const byPid = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      if (stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) !== name) continue;
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      byPid.set(pid, (Number(fields[11]) + Number(fields[12])) / 100);
    } catch { /* gone meanwhile */ }
  }
  return byPid;
}

// CPU used by processes named `name` from now on, sampled each second so
// that processes ending meanwhile (a killed server's backend) still count.
function cpuMeter(name) {
  const first = cpuSecondsOf(name);
  const last = new Map(first);
  const sample = () => { for (const [pid, s] of cpuSecondsOf(name)) last.set(pid, s); };
  const timer = setInterval(sample, 1000);
  return () => {
    clearInterval(timer);
    sample();
    let total = 0;
    for (const [pid, s] of last) total += s - (first.get(pid) || 0);
    return total;
  };
}

// Resident memory of a process in MB; Linux only.
function rssMb(pid) {
  try {
    const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return Number(m[1]) / 1024;
  } catch {
    return NaN;
  }
}

function percentile(sorted, q) {
  if (!sorted.length) return 0;
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}

// Polls `url` one request after another until stopped; answers the latencies in ms.
function poller(url, gapMs = 10) {
  const ms = [];
  let running = true;
  const done = (async () => {
    while (running) {
      const t0 = performance.now();
      try { await (await fetch(url, { signal: AbortSignal.timeout(60000) })).text(); } catch { /* counted by its time */ }
      ms.push(performance.now() - t0);
      await new Promise((r) => setTimeout(r, gapMs));
    }
  })();
  return { stop: async () => { running = false; await done; return ms.sort((a, b) => a - b); } };
}

// A copy of a seeded data folder, so each run starts from the same books.
function copyData(from, to) {
  fs.cpSync(from, to, { recursive: true });
  return to;
}

module.exports = { seedShop, ownerOf, startServer, call, cpuSeconds, cpuMeter, rssMb, percentile, poller, copyData };
