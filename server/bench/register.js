'use strict';
// The sales register of a busy shop: what `GET /orders?limit=5000` over 90
// days costs, and what it costs every other till meanwhile.
//
//   node bench/register.js [--runs 10] [--data DIR | --keep DIR] [--server-dir DIR]
//                          [--products 20000] [--customers 2000] [--orders-per-day 200]
//
// Seeds a shop (90 days at --orders-per-day, about 17,800 sales at 200), or
// copies the data folder --data (one kept earlier with --keep), starts the
// server, then asks for the 90-day register --runs times, one after another,
// while /health is polled. Reports the register's answer time and size, the
// server's CPU time per register, and how long /health answers took meanwhile
// (a register that holds the event loop shows there).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('../src/cli/args');
const { seedShop, ownerOf, startServer, call, cpuSeconds, percentile, poller, copyData } = require('./common');

const args = parseArgs(process.argv.slice(2));
const num = (k, d) => (args[k] === undefined ? d : Number(args[k]));
const RUNS = num('runs', 10);
const SERVER_DIR = path.resolve(String(args['server-dir'] || path.join(__dirname, '..')));

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-register-'));
  let owner;
  if (args.data) {
    copyData(path.resolve(String(args.data)), dataDir);
    owner = ownerOf(dataDir);
  } else {
    process.stderr.write('seeding …\n');
    owner = seedShop(SERVER_DIR, dataDir, {
      products: num('products', 20000), customers: num('customers', 2000), ordersPerDay: num('orders-per-day', 200),
    });
    if (args.keep) copyData(dataDir, path.resolve(String(args.keep)));
  }
  const srv = await startServer(SERVER_DIR, dataDir);
  const base = `${srv.url}/api`;
  try {
    const { token } = (await call(base, 'POST', '/auth/login', { body: owner })).body;
    const now = Date.now();
    const query = `/orders?startDate=${encodeURIComponent(new Date(now - 90 * 864e5).toISOString())}`
      + `&endDate=${encodeURIComponent(new Date(now).toISOString())}&limit=5000`;
    const first = await call(base, 'GET', query, { token }); // warms the caches
    const health = poller(`${srv.url}/health`);
    const cpu0 = cpuSeconds(srv.child.pid);
    const times = [];
    for (let i = 0; i < RUNS; i += 1) {
      const t0 = performance.now();
      const r = await call(base, 'GET', query, { token });
      times.push(performance.now() - t0);
      if (r.status !== 200) throw new Error(`register answered ${r.status}`);
    }
    const cpu = cpuSeconds(srv.child.pid) - cpu0;
    const h = await health.stop();
    times.sort((a, b) => a - b);
    console.log(`server: ${SERVER_DIR}  node ${process.version}  load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
    console.log(`register: ${first.body.length} orders, ${(first.bytes / 1e6).toFixed(2)} MB`);
    console.log(`GET /orders?limit=5000 × ${RUNS}: median ${percentile(times, 0.5).toFixed(0)} ms, max ${times[times.length - 1].toFixed(0)} ms, server CPU ${(cpu * 1000 / RUNS).toFixed(0)} ms each`);
    console.log(`/health meanwhile (${h.length} answers): p50 ${percentile(h, 0.5).toFixed(1)} ms, p95 ${percentile(h, 0.95).toFixed(1)} ms, max ${h[h.length - 1].toFixed(1)} ms`);
  } finally {
    await srv.stop();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
