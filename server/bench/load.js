'use strict';
// Bounded load run against a server on loopback, then a check of the books.
//
//   node bench/load.js [--clients 50] [--duration 30] [--products 20000] [--customers 2000]
//                      [--think 0] [--retry 0] [--low 0] [--server-dir DIR] [--seed 1] [--profile DIR]
//                      [--database-url postgres://…] [--processes 1] [--redis-url redis://…] [--kill-at S]
//
// Seeds a fresh shop with the server's own seed command, starts that server
// (node src/index.js) on a free loopback port, runs closed-loop clients for
// --duration seconds (each sends its next request when the last one answered,
// after --think ms), waits for the last answers and stops the server. Then it
// checks through the API that every 2xx sale exists exactly once, that stock
// fell by exactly what the 2xx sales sold, and that every customer's balance
// equals the sum of their transactions and moved by what the sales said.
// Every sale carries an Idempotency-Key, as the till sends it; --retry sends
// that fraction of sales a second time with the same key, as a till does
// after a time-out (a server that books the repeat fails the check).
// --low N raises the alert level of N products above their stock before the
// server starts, so that many are low from the first sale on (as after an
// import of products without stock counts).
// --server-dir points at another checkout's server/ to measure older code;
// --profile writes the server's CPU profile (.cpuprofile) into DIR.
// --database-url runs on PostgreSQL, in a schema of its own dropped afterwards.
// --processes N starts N servers on the one database (PostgreSQL and
// --redis-url needed past one); client i talks to server i mod N. --kill-at S
// kills the last server with SIGKILL S seconds in: its clients move to the
// next server and resend what got no answer (sales under the same key).
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('../src/cli/args');
const { seedShop, startServer, call: callWith, cpuSeconds, cpuMeter, percentile } = require('./common');

const args = parseArgs(process.argv.slice(2));
const num = (k, d) => (args[k] === undefined ? d : Number(args[k]));
const CLIENTS = num('clients', 50);
const DURATION_S = num('duration', 30);
const PRODUCTS = num('products', 20000);
const CUSTOMERS = num('customers', 2000);
const THINK_MS = num('think', 0);
const RETRY = num('retry', 0);
const LOW = num('low', 0);
const SERVER_DIR = path.resolve(String(args['server-dir'] || path.join(__dirname, '..')));
const DATABASE_URL = args['database-url'] ? String(args['database-url']) : '';
const PROCESSES = num('processes', 1);
const REDIS_URL = args['redis-url'] ? String(args['redis-url']) : '';
const KILL_AT_S = args['kill-at'] === undefined ? null : Number(args['kill-at']);
if (PROCESSES > 1 && (!DATABASE_URL || !REDIS_URL)) throw new Error('--processes above 1 needs --database-url and --redis-url');
if (LOW && DATABASE_URL) throw new Error('--low works on SQLite only');
const REQUEST_TIMEOUT_MS = 60000;
const MAX_REQUESTS = 2000000; // a hard stop besides the clock

let seed = num('seed', 1) >>> 0;
function rand() { // mulberry32: the same mix on every run
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const int = (a, b) => a + Math.floor(rand() * (b - a + 1));
const pick = (arr) => arr[Math.floor(rand() * arr.length)];
const paise = (rupees) => Math.round(rupees * 100);
const rupees = (p) => p / 100;

const call = (base, method, p, opts = {}) => callWith(base, method, p, { ...opts, timeoutMs: REQUEST_TIMEOUT_MS });

// Lifts the alert level of the shop's first `n` products above any stock they have.
function makeLow(dataDir, n) {
  if (!n) return;
  const Database = require(path.join(SERVER_DIR, 'node_modules', 'better-sqlite3'));
  const db = new Database(path.join(dataDir, 'quivo.db'));
  db.prepare(`UPDATE products SET low_stock_alert = 1000000000 WHERE seq IN (
    SELECT seq FROM products ORDER BY seq LIMIT ?)`).run(n);
  db.close();
}

// A cart as the till builds it: figures rounded to paise.
function cart(products, customer) {
  const lines = [];
  for (let k = int(1, 4); k > 0; k -= 1) {
    const p = pick(products);
    if (!lines.some((l) => l.p._id === p._id)) lines.push({ p, qty: int(1, 3) });
  }
  const itemsP = lines.reduce((s, l) => s + paise(l.p.price) * l.qty, 0);
  const taxP = Math.round(lines.reduce((s, l) => s + paise(l.p.price) * l.qty * l.p.gstRate, 0) / 100);
  const discountP = rand() < 0.15 ? Math.round((itemsP + taxP) * 0.05) : 0;
  const totalP = itemsP + taxP - discountP;
  let payedP = Math.ceil(totalP / 100) * 100;
  if (customer) {
    const roll = rand();
    if (roll < 0.4) payedP = Math.floor(totalP * 0.6 / 100) * 100; // part now, the rest as debt
    else if (roll < 0.6) payedP = (Math.ceil(totalP / 10000) + 1) * 10000; // change kept in the wallet
  }
  return {
    lines,
    body: {
      orderItems: lines.map((l) => ({ product: l.p._id, name: l.p.name, qty: l.qty, price: l.p.price })),
      itemsPrice: rupees(itemsP), taxPrice: rupees(taxP), discountPrice: rupees(discountP), totalPrice: rupees(totalP),
      paymentMethod: pick(['Cash', 'Cash', 'Online', 'Card']), payedAmount: rupees(payedP), creditUsed: 0, status: 'completed',
      customerInfo: customer ? { name: customer.name, phone: customer.mobile } : { name: 'Walk-in', phone: '' },
    },
  };
}

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-load-'));
  const schema = DATABASE_URL ? `bench_${crypto.randomBytes(4).toString('hex')}` : '';
  const openPg = () => require(path.join(SERVER_DIR, 'src', 'pg')).createPgDatabase(DATABASE_URL, { schema });
  const env = DATABASE_URL ? { DATABASE_URL, QUIVO_DATABASE_SCHEMA: schema } : {};
  if (REDIS_URL) env.REDIS_URL = REDIS_URL;
  env.QUIVO_TOKEN_SECRET = crypto.randomBytes(32).toString('hex');
  process.stderr.write(`seeding ${PRODUCTS} products, ${CUSTOMERS} customers into ${schema ? `schema ${schema}` : dataDir} …\n`);
  const { email, password } = seedShop(SERVER_DIR, dataDir, { products: PRODUCTS, customers: CUSTOMERS, env });
  makeLow(dataDir, LOW);

  const servers = [];
  for (let i = 0; i < PROCESSES; i += 1) {
    servers.push(await startServer(SERVER_DIR, dataDir, { env, profileDir: args.profile && String(args.profile) }));
  }
  const srv = servers[0];
  const bases = servers.map((x) => `${x.url}/api`);
  const base = bases[0];
  const alive = servers.map(() => true);
  let failed = false;
  try {
    const login = await call(base, 'POST', '/auth/login', { body: { email, password } });
    if (login.status !== 200) throw new Error(`login failed: ${JSON.stringify(login.body)}`);
    const token = login.body.token;

    const products = [];
    for (let page = 1; ; page += 1) {
      const r = await call(base, 'GET', `/products?page=${page}&limit=200`, { token });
      products.push(...r.body);
      if (r.body.length < 200) break;
    }
    const stockBefore = new Map(products.map((p) => [p._id, p.stock]));
    const sellable = products.filter((p) => p.trackStock && p.stock > 20);
    const customers = (await call(base, 'GET', '/customers?keyword=', { token })).body;
    const balanceBefore = new Map(customers.map((c) => [c._id, c.creditBalance]));

    // Every till signs in once, as the client does at start.
    const tokens = await Promise.all(Array.from({ length: CLIENTS }, async (_, i) => {
      const r = await call(bases[i % bases.length], 'POST', '/auth/login', { body: { email, password } });
      if (r.status !== 200) throw new Error(`login failed: ${r.status}`);
      return { token: r.body.token, server: i % bases.length };
    }));

    const samples = []; // [route, ms, status]
    const sold = new Map(); // product id -> qty sold by 2xx sales
    const booked = new Map(); // order id -> times answered 2xx
    const moved = new Map(); // customer id -> expected balance change in paise
    const rebooked = []; // orders a retry booked a second time
    const book = (order, lines, customer) => {
      booked.set(order._id, (booked.get(order._id) || 0) + 1);
      for (const l of lines) sold.set(l.p._id, (sold.get(l.p._id) || 0) + l.qty);
      if (customer) {
        const d = paise(order.walletCredit || 0) - paise(order.payLaterAmount || 0) - paise(order.creditUsed || 0);
        moved.set(customer._id, (moved.get(customer._id) || 0) + d);
      }
    };
    let sent = 0;
    const serverCpu = () => servers.reduce((t, x) => t + (cpuSeconds(x.child.pid) || 0), 0);
    const cpuBefore = serverCpu();
    const pgMeter = cpuMeter('postgres');
    const redisMeter = cpuMeter('redis-server');
    let killedCpu = 0;
    let moves = 0;
    const startedAt = new Date();
    const deadline = Date.now() + DURATION_S * 1000;

    // A request that finds its server gone is sent again to the next one that is up.
    async function timed(route, cl, method, p, body, key) {
      const t0 = performance.now();
      let r;
      for (let tries = 0; tries < servers.length; tries += 1) {
        try {
          r = await call(bases[cl.server], method, p, { token: cl.token, body, key });
          break;
        } catch (e) {
          r = { status: e.name === 'TimeoutError' ? 'timeout' : 'error', body: undefined };
          if (r.status === 'timeout' || alive[cl.server]) break;
          cl.server = alive.indexOf(true);
          moves += 1;
        }
      }
      samples.push([route, performance.now() - t0, r.status, t0]);
      return r;
    }

    // A sale, and sometimes its retry under the same key: a replay names the same order.
    async function sell(cl, cust) {
      const c = cart(sellable, cust);
      const key = crypto.randomUUID();
      const r = await timed('POST /orders', cl, 'POST', '/orders', c.body, key);
      if (r.status === 201) book(r.body, c.lines, cust);
      if (rand() >= RETRY) return;
      const again = await timed('POST /orders (retry)', cl, 'POST', '/orders', c.body, key);
      if (again.status === 201 && !(r.status === 201 && again.body._id === r.body._id)) {
        book(again.body, c.lines, cust);
        if (r.status === 201) rebooked.push(again.body._id);
      }
    }
    const actions = [
      [55, 'sale', (cl) => sell(cl, null)],
      [15, 'sale with customer', (cl) => sell(cl, pick(customers))],
      [5, 'hold and complete', async (cl) => {
        const c = cart(sellable, null);
        const held = await timed('POST /orders (hold)', cl, 'POST', '/orders', { ...c.body, status: 'hold' }, crypto.randomUUID());
        if (held.status !== 201) return;
        const r = await timed('PUT /orders/:id', cl, 'PUT', `/orders/${held.body._id}`, c.body, crypto.randomUUID());
        if (r.status === 200) book(r.body, c.lines, null);
        else booked.set(held.body._id, 0); // stays held
      }],
      [10, 'browse', (cl) => timed('GET /products', cl, 'GET', `/products?page=${int(1, Math.ceil(products.length / 50))}&limit=50`)],
      [6, 'find customer', (cl) => timed('GET /customers', cl, 'GET', `/customers?keyword=${encodeURIComponent(pick(customers).name.slice(0, 3))}`)],
      [4, 'held list', (cl) => timed('GET /orders/held', cl, 'GET', '/orders/held')],
      [3, 'notifications', (cl) => timed('GET /notifications', cl, 'GET', '/notifications')],
      [1.5, 'dashboard', (cl) => timed('GET /analytics/sales', cl, 'GET', `/analytics/sales?startDate=${new Date(Date.now() - 30 * 864e5).toISOString()}&endDate=${new Date().toISOString()}`)],
      [0.5, 'dead stock', (cl) => timed('POST /analytics/dead-stock', cl, 'POST', '/analytics/dead-stock', {})],
    ];
    const totalWeight = actions.reduce((s, a) => s + a[0], 0);
    const choose = () => {
      let x = rand() * totalWeight;
      for (const a of actions) { x -= a[0]; if (x < 0) return a; }
      return actions[0];
    };

    process.stderr.write(`${CLIENTS} clients for ${DURATION_S} s against ${srv.url} …\n`);
    let killer;
    if (KILL_AT_S !== null && servers.length > 1) {
      killer = setTimeout(() => {
        const victim = servers.length - 1;
        killedCpu = cpuSeconds(servers[victim].child.pid) || 0;
        alive[victim] = false;
        servers[victim].child.kill('SIGKILL');
        process.stderr.write(`killed server ${victim} (pid ${servers[victim].child.pid}) with SIGKILL at ${KILL_AT_S} s\n`);
      }, KILL_AT_S * 1000);
    }
    await Promise.all(tokens.map(async (cl) => {
      while (Date.now() < deadline && sent < MAX_REQUESTS) {
        sent += 1;
        await choose()[2](cl);
        if (THINK_MS) await new Promise((r) => setTimeout(r, THINK_MS));
      }
    }));
    const elapsed = (Date.now() - startedAt.getTime()) / 1000;
    clearTimeout(killer);
    const cpu = serverCpu() + killedCpu - cpuBefore;
    const pgCpu = pgMeter();
    const redisCpu = redisMeter();

    // ---- figures ----
    const byRoute = new Map();
    for (const [route, ms, status] of samples) {
      if (!byRoute.has(route)) byRoute.set(route, { ms: [], statuses: {} });
      const e = byRoute.get(route);
      e.ms.push(ms);
      e.statuses[status] = (e.statuses[status] || 0) + 1;
    }
    const row = (name, ms, statuses) => {
      ms.sort((a, b) => a - b);
      return `${name.padEnd(28)} ${String(ms.length).padStart(7)} ${percentile(ms, 0.5).toFixed(1).padStart(8)} ${percentile(ms, 0.95).toFixed(1).padStart(8)} ${ms[ms.length - 1].toFixed(1).padStart(9)}  ${Object.entries(statuses).map(([k, v]) => `${k}:${v}`).join(' ')}`;
    };
    const all = samples.map((s) => s[1]);
    const allStatuses = {};
    for (const s of samples) allStatuses[s[2]] = (allStatuses[s[2]] || 0) + 1;
    const lowNow = products.filter((p) => p.trackStock && p.stock <= p.lowStockAlert).length;
    console.log(`server: ${SERVER_DIR}  node ${process.version}  ${os.cpus().length} cpus  ${PRODUCTS} products (${lowNow} low)  ${CLIENTS} clients  ${DURATION_S} s  think ${THINK_MS} ms  load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
    console.log(`throughput: ${(samples.length / elapsed).toFixed(0)} requests/s, ${([...booked.values()].filter((n) => n > 0).length / elapsed).toFixed(0)} sales/s over ${elapsed.toFixed(1)} s`);
    console.log(`engine: ${DATABASE_URL ? 'PostgreSQL' : 'SQLite'}, ${servers.length} server process(es)${REDIS_URL ? ' + Redis' : ''}${KILL_AT_S !== null && servers.length > 1 ? `, one killed at ${KILL_AT_S} s (${moves} requests moved to another server)` : ''}`);
    console.log(`server CPU: ${cpu.toFixed(1)} s in ${elapsed.toFixed(1)} s (${(cpu / elapsed * 100).toFixed(0)} % of one core), ${(cpu * 1000 / samples.length).toFixed(2)} ms per request`);
    if (DATABASE_URL) console.log(`PostgreSQL CPU: ${pgCpu.toFixed(1)} s, ${(pgCpu * 1000 / samples.length).toFixed(2)} ms per request${REDIS_URL ? `; Redis CPU: ${redisCpu.toFixed(1)} s` : ''}`);
    console.log(`${'route'.padEnd(28)} ${'count'.padStart(7)} ${'p50 ms'.padStart(8)} ${'p95 ms'.padStart(8)} ${'max ms'.padStart(9)}  statuses`);
    for (const [route, e] of [...byRoute].sort((a, b) => b[1].ms.length - a[1].ms.length)) console.log(row(route, e.ms, e.statuses));
    console.log(row('all', all, allStatuses));
    console.log(`requests over 1 s: ${all.filter((ms) => ms > 1000).length}`);
    const t0 = samples.reduce((m, x) => Math.min(m, x[3]), Infinity);
    const slowest = [...samples].sort((a, b) => b[1] - a[1]).slice(0, 5);
    console.log(`slowest: ${slowest.map(([route, ms, , at]) => `${route} ${ms.toFixed(0)} ms sent at +${((at - t0) / 1000).toFixed(1)} s`).join('; ')}`);

    // ---- the books ---- (asked of a server still up)
    const booksBase = bases[alive.indexOf(true)];
    const problems = rebooked.map((id) => `a retry booked the sale again as order ${id}`);
    const listed = new Map();
    let endCursor = new Date(Date.now() + 1000).toISOString();
    for (;;) {
      const r = await call(booksBase, 'GET', `/orders?startDate=${encodeURIComponent(startedAt.toISOString())}&endDate=${encodeURIComponent(endCursor)}&limit=5000`, { token });
      let fresh = 0;
      for (const o of r.body) if (!listed.has(o._id)) { listed.set(o._id, o); fresh += 1; }
      if (r.body.length < 5000 || fresh === 0) break;
      endCursor = r.body[r.body.length - 1].createdAt;
    }
    for (const [id, n] of booked) {
      const o = listed.get(id);
      if (n > 1) problems.push(`order ${id} booked ${n} times`);
      if (!o) problems.push(`2xx order ${id} is missing`);
      else if (n > 0 && o.status !== 'completed') problems.push(`order ${id} is ${o.status}`);
    }
    for (const [id, o] of listed) if (!booked.has(id)) problems.push(`order ${id} (${o.status}) was never answered 2xx`);

    const stockAfter = new Map();
    for (let page = 1; ; page += 1) {
      const r = await call(booksBase, 'GET', `/products?page=${page}&limit=200`, { token });
      for (const p of r.body) stockAfter.set(p._id, p.stock);
      if (r.body.length < 200) break;
    }
    let stockOk = 0;
    for (const [id, before] of stockBefore) {
      const expected = before - (sold.get(id) || 0);
      if (stockAfter.get(id) !== expected) problems.push(`product ${id}: stock ${stockAfter.get(id)}, expected ${expected}`);
      else stockOk += 1;
    }

    const signs = { payment: 1, credit_used: -1, debt_added: -1, credit_restored: 1, payment_reversed: -1, debt_reversed: 1 };
    let balancesOk = 0;
    for (const c of customers) {
      const now = (await call(booksBase, 'GET', `/customers/${c._id}`, { token })).body;
      const txns = (await call(booksBase, 'GET', `/customers/${c._id}/transactions`, { token })).body;
      const sum = txns.reduce((s, x) => s + (signs[x.type] ?? NaN) * paise(x.amount), 0);
      const expected = paise(balanceBefore.get(c._id)) + (moved.get(c._id) || 0);
      if (paise(now.creditBalance) !== sum) problems.push(`customer ${c._id}: balance ${now.creditBalance} ≠ sum of transactions ${rupees(sum)}`);
      else if (paise(now.creditBalance) !== expected) problems.push(`customer ${c._id}: balance ${now.creditBalance}, expected ${rupees(expected)}`);
      else balancesOk += 1;
    }
    const orders2xx = [...booked.values()].filter((n) => n > 0).length;
    console.log(`books: ${orders2xx} sales answered 2xx, ${listed.size} orders made in the run; stock exact for ${stockOk}/${stockBefore.size} products; balances = transactions and as expected for ${balancesOk}/${customers.length} customers`);
    if (problems.length) {
      failed = true;
      console.log(`PROBLEMS (${problems.length}):\n  ${problems.slice(0, 20).join('\n  ')}`);
    } else {
      console.log('invariants held');
    }
  } finally {
    await Promise.all(servers.map((x) => x.stop()));
  }
  // Every customer in the data folder, not only those the API lists: balance = sum of transactions.
  try {
    const db = DATABASE_URL ? openPg()
      : new (require(path.join(SERVER_DIR, 'node_modules', 'better-sqlite3')))(path.join(dataDir, 'quivo.db'), { readonly: true });
    const { n } = db.prepare('SELECT COUNT(*) AS n FROM customers').get();
    const off = db.prepare(`SELECT c.id FROM customers c LEFT JOIN customer_transactions t ON t.customer_id = c.id
      GROUP BY c.id HAVING ABS(c.credit_balance - COALESCE(SUM(CASE WHEN t.type IN ('payment', 'credit_restored', 'debt_reversed')
        THEN t.amount ELSE -t.amount END), 0)) > 0.001`).all();
    db.close();
    console.log(`all ${n} customers in the database: ${off.length} whose balance is not the sum of their transactions`);
    if (off.length) failed = true;
  } finally {
    if (DATABASE_URL) {
      const { connect } = require(path.join(SERVER_DIR, 'src', 'pg'));
      const { query, end } = connect(DATABASE_URL);
      query(`DROP SCHEMA IF EXISTS "${schema}" CASCADE`);
      end();
    }
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
  if (failed) process.exitCode = 1;
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
