'use strict';
// Socket.IO sessions that open and never sign in, all from one address:
// what they cost the server and everyone else.
//
//   node bench/halfopen.js [--sessions 2000] [--watch 15] [--server-dir DIR]
//
// Starts the server with an empty data folder, polls /health for 3 s, then
// opens --sessions Engine.IO sessions (the polling handshake, 50 at a time,
// each then holding its long poll open) that never send their CONNECT packet,
// and keeps polling /health for --watch
// seconds. Reports how many sessions the server took, its memory, and how long
// /health took before and after.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('../src/cli/args');
const { startServer, rssMb, percentile, poller } = require('./common');

const args = parseArgs(process.argv.slice(2));
const SESSIONS = Number(args.sessions || 2000);
const WATCH_S = Number(args.watch || 15);
const SERVER_DIR = path.resolve(String(args['server-dir'] || path.join(__dirname, '..')));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const line = (name, ms) => `${name}: ${ms.length} answers, p50 ${percentile(ms, 0.5).toFixed(1)} ms, `
  + `p95 ${percentile(ms, 0.95).toFixed(1)} ms, max ${ms[ms.length - 1].toFixed(1)} ms`;

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-halfopen-'));
  const srv = await startServer(SERVER_DIR, dataDir);
  try {
    const health = `${srv.url}/health`;
    let p = poller(health);
    await sleep(3000);
    const quiet = await p.stop();
    const rss0 = rssMb(srv.child.pid);

    p = poller(health);
    const statuses = {};
    let next = 0;
    await Promise.all(Array.from({ length: 50 }, async () => {
      while (next < SESSIONS) {
        next += 1;
        let status;
        try {
          const r = await fetch(`${srv.url}/socket.io/?EIO=4&transport=polling`, { signal: AbortSignal.timeout(30000) });
          const text = await r.text();
          status = r.status;
          // Then the long poll a client keeps open, left hanging (no CONNECT ever follows).
          const sid = /"sid":"([^"]+)"/.exec(text);
          if (sid) {
            fetch(`${srv.url}/socket.io/?EIO=4&transport=polling&sid=${sid[1]}`, { signal: AbortSignal.timeout(120000) })
              .then((x) => x.text(), () => {}).catch(() => {});
          }
        } catch {
          status = 'error';
        }
        statuses[status] = (statuses[status] || 0) + 1;
      }
    }));
    const rss1 = rssMb(srv.child.pid);
    await sleep(WATCH_S * 1000);
    const busy = await p.stop();
    const rss2 = rssMb(srv.child.pid);

    console.log(`server: ${SERVER_DIR}  node ${process.version}  load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
    console.log(`${SESSIONS} handshakes from one address: ${Object.entries(statuses).map(([k, v]) => `${k}:${v}`).join(' ')}`);
    console.log(`server memory: ${rss0.toFixed(0)} MB before, ${rss1.toFixed(0)} MB after the handshakes, ${rss2.toFixed(0)} MB ${WATCH_S} s later`);
    console.log(line('/health before', quiet));
    console.log(line(`/health during and ${WATCH_S} s after`, busy));
  } finally {
    await srv.stop();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
