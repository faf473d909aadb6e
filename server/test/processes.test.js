'use strict';
// Several server processes on one database, joined through Redis.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { io } = require('socket.io-client');
const { freshStore, engine, sale } = require('./helpers');

const redisUrl = process.env.QUIVO_TEST_REDIS_URL || '';
const skip = redisUrl ? false : 'needs a Redis: set QUIVO_TEST_REDIS_URL (./test starts one)';

function startProcess(env) {
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'src', 'index.js')], {
    env: { ...process.env, ...env, PORT: '0', HOST: '127.0.0.1', QUIVO_SEED: 'none' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const url = new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^QUIVO_SERVER_READY (\S+)$/m.exec(out);
      if (m) resolve(m[1]);
    });
    child.once('exit', (code) => reject(new Error(`server exited ${code}: ${err}`)));
  });
  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise((r) => child.once('exit', r));
    child.kill('SIGTERM');
    await exited;
  };
  return { child, url, stop };
}

async function call(base, method, p, { body, token, headers = {} } = {}) {
  const h = { ...headers };
  if (token) h.authorization = `Bearer ${token}`;
  if (body !== undefined) h['content-type'] = 'application/json';
  const res = await fetch(`${base}/api${p}`, { method, headers: h, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await res.text();
  let json;
  try { json = JSON.parse(text); } catch { json = undefined; }
  return { status: res.status, body: json, text };
}

let dataDir;
let store;
let procs = [];
let A;
let B;
before(async () => {
  if (skip) return;
  dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-procs-'));
  store = freshStore();
  const env = {
    ...store.env, QUIVO_DATA_DIR: dataDir, REDIS_URL: redisUrl,
    QUIVO_TOKEN_SECRET: crypto.randomBytes(32).toString('hex'), QUIVO_LOGIN_FAILURES_PER_ACCOUNT: '3',
  };
  // One after the other: the first creates the tables.
  procs = [startProcess(env)];
  A = await procs[0].url;
  procs.push(startProcess(env));
  B = await procs[1].url;
});
after(async () => {
  if (skip) return;
  await Promise.all(procs.map((p) => p.stop()));
  store.drop();
  fs.rmSync(dataDir, { recursive: true, force: true });
});

let shops = 0;
async function shop(base) {
  shops += 1;
  const email = `procs${shops}-${crypto.randomBytes(4).toString('hex')}@test.quivo`;
  const reg = await call(base, 'POST', '/auth/register', { body: { name: 'Owner', email, password: 'secret1', shopType: 'Grocery' } });
  assert.equal(reg.status, 201, reg.text);
  return { token: reg.body.token, email };
}

function listen(base, token, names) {
  const socket = io(base, { transports: ['websocket'], auth: { token }, reconnection: false, forceNew: true });
  const events = [];
  for (const name of names) socket.on(name, (payload) => events.push([name, payload]));
  socket.on('disconnect', (reason) => events.push(['disconnect', reason]));
  const ready = new Promise((resolve, reject) => { socket.on('connect', resolve); socket.on('connect_error', reject); });
  const waitFor = async (name) => {
    for (let i = 0; i < 100; i += 1) {
      const e = events.find((x) => x[0] === name);
      if (e) return e[1];
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error(`no ${name} within 5 s`);
  };
  return { socket, events, ready, waitFor };
}

test('a push raised on one process reaches the shop\'s sockets on the other, and only that shop\'s', { skip }, async () => {
  const s = await shop(A);
  const other = await shop(A);
  const p = (await call(A, 'POST', '/products', { token: s.token, body: { name: 'Milk', price: 10, stock: 5, lowStockAlert: 3 } })).body;
  const onB = listen(B, s.token, ['notifications:upsert']);
  const otherOnB = listen(B, other.token, ['notifications:upsert']);
  await Promise.all([onB.ready, otherOnB.ready]);
  assert.equal((await call(A, 'POST', '/orders', { token: s.token, body: sale(p, 2) })).status, 201);
  const up = await onB.waitFor('notifications:upsert');
  assert.deepEqual(up.notification.summary.products.map((x) => [x.name, x.stock]), [['Milk', 3]]);
  assert.deepEqual(otherOnB.events, []);
  onB.socket.close();
  otherOnB.socket.close();
});

test('a cashier deactivated on one process loses the socket held on the other', { skip }, async () => {
  const s = await shop(A);
  const email = `cashier-${crypto.randomBytes(4).toString('hex')}@test.quivo`;
  const made = await call(A, 'POST', '/auth/cashiers', { token: s.token, body: { name: 'Cash', email, phone: '', password: 'secret2' } });
  assert.equal(made.status, 201, made.text);
  const login = await call(B, 'POST', '/auth/login', { body: { email, password: 'secret2' } });
  const onB = listen(B, login.body.token, []);
  await onB.ready;
  const off = await call(A, 'PUT', `/auth/cashiers/${made.body._id}`, { token: s.token, body: { isActive: false } });
  assert.equal(off.status, 200, off.text);
  assert.equal(await onB.waitFor('disconnect'), 'io server disconnect');
});

test('failed sign-ins are counted across processes', { skip }, async () => {
  const s = await shop(A);
  const wrong = (base) => call(base, 'POST', '/auth/login', { body: { email: s.email, password: 'wrong-one' } });
  assert.deepEqual([(await wrong(A)).status, (await wrong(B)).status, (await wrong(A)).status], [401, 401, 401]);
  assert.equal((await wrong(B)).status, 429);
  assert.equal((await call(A, 'POST', '/auth/login', { body: { email: s.email, password: 'secret1' } })).status, 429);
});

// Requests split over both processes at once: what SQLite's single writer
// guaranteed must hold on PostgreSQL with two writers.
test('racing requests on both processes keep stock, wallets, keys, returns, customer numbers and receiving right', {
  skip: skip || (engine !== 'postgres' && 'two writing processes need PostgreSQL; SQLite is one process'),
}, async () => {
  const s = await shop(A);
  const bases = [A, B];
  const race = (n, fn) => Promise.all(Array.from({ length: n }, (_, i) => fn(bases[i % 2], i)));
  const product = async (fields) => (await call(A, 'POST', '/products', { token: s.token, body: { name: 'Tea', price: 10, lowStockAlert: 0, ...fields } })).body;
  const stockOf = async (p) => (await call(B, 'GET', `/products/${p._id}`, { token: s.token })).body.stock;

  // Stock: 16 single sales of the last 7 units.
  const last = await product({ stock: 7 });
  const sold = await race(16, (base) => call(base, 'POST', '/orders', { token: s.token, body: sale(last, 1) }));
  assert.equal(sold.filter((r) => r.status === 201).length, 7, sold.map((r) => r.status).join());
  assert.ok(sold.every((r) => r.status === 201 || r.status === 400));
  assert.equal(await stockOf(last), 0);

  // One key sent six times at once: booked once, every answer the same order.
  const p = await product({ stock: 100 });
  const key = crypto.randomUUID();
  const keyed = await race(6, (base) => call(base, 'POST', '/orders', { token: s.token, body: sale(p, 1), headers: { 'idempotency-key': key } }));
  assert.deepEqual([...new Set(keyed.map((r) => r.status))], [201]);
  assert.equal(new Set(keyed.map((r) => r.body._id)).size, 1);
  assert.equal(await stockOf(p), 99);

  // A wallet of ₹30 spent ₹10 at a time by eight sales at once: three go through.
  const c = (await call(A, 'POST', '/customers', { token: s.token, body: { name: 'Ravi', mobile: '9876500001' } })).body;
  const who = { name: c.name, phone: c.mobile };
  assert.equal((await call(A, 'POST', '/orders', { token: s.token, body: sale(p, 1, { payedAmount: 40, customerInfo: who }) })).status, 201);
  const spent = await race(8, (base) => call(base, 'POST', '/orders', { token: s.token, body: sale(p, 1, { payedAmount: 0, creditUsed: 10, customerInfo: who }) }));
  assert.equal(spent.filter((r) => r.status === 201).length, 3, spent.map((r) => r.text).join('\n'));
  const txns = (await call(B, 'GET', `/customers/${c._id}/transactions`, { token: s.token })).body;
  assert.equal((await call(B, 'GET', `/customers/${c._id}`, { token: s.token })).body.creditBalance, 0);
  assert.equal(txns.length, 4);

  // One order returned six times at once: once.
  const o = (await call(A, 'POST', '/orders', { token: s.token, body: sale(p, 5) })).body;
  const before = await stockOf(p);
  const returned = await race(6, (base) => call(base, 'PUT', `/orders/${o._id}/return`, { token: s.token, body: {} }));
  assert.equal(returned.filter((r) => r.status === 200).length, 1);
  assert.equal(await stockOf(p), before + 5);

  // A held order completed on both processes at once: booked once.
  const held = (await call(A, 'POST', '/orders', { token: s.token, body: sale(p, 2, { status: 'hold' }) })).body;
  const done = await race(4, (base) => call(base, 'PUT', `/orders/${held._id}`, { token: s.token, body: sale(p, 2) }));
  // Those after the first find it completed and change nothing (or lose the race inside and answer 400).
  assert.ok(done.every((r) => r.status === 200 || r.status === 400), done.map((r) => r.text).join('\n'));
  assert.equal(await stockOf(p), before + 3);

  // One number registered on both processes at once: one customer, the rest 409.
  const same = await race(6, (base) => call(base, 'POST', '/customers', { token: s.token, body: { name: 'Asha', mobile: '9876500002' } }));
  assert.deepEqual(same.map((x) => x.status).sort(), [201, 409, 409, 409, 409, 409]);

  // Deleting customers while a sale puts debt on them: never deleted owing.
  const debtors = await Promise.all([3, 4, 5, 6, 7].map(async (n) => (await call(A, 'POST', '/customers', { token: s.token, body: { name: 'D', mobile: `987650001${n}` } })).body));
  await Promise.all(debtors.flatMap((d) => [
    call(A, 'POST', '/orders', { token: s.token, body: sale(p, 1, { payedAmount: 0, customerInfo: { name: d.name, phone: d.mobile } }) }),
    call(B, 'DELETE', `/customers/${d._id}`, { token: s.token }),
  ]));
  for (const d of debtors) {
    const now = (await call(A, 'GET', `/customers/${d._id}`, { token: s.token })).body;
    assert.ok(!(now.deletedAt && now.creditBalance !== 0), `${d.mobile} deleted with a balance of ${now.creditBalance}`);
  }

  // Receiving 4 of an order for 10, six times at once: 8 arrive, never 12.
  const r = await product({ stock: 0 });
  const sup = (await call(A, 'POST', '/supplier', { token: s.token, body: { company: 'Metro', name: 'Ajay', phone: '98', email: '' } })).body;
  const po = (await call(A, 'POST', '/purchaseOrders', { token: s.token, body: { supplierId: sup._id, orderItems: [{ product_id: r._id, unit_price: 1, ordered_qty: 10 }] } })).body;
  const got = await race(6, (base) => call(base, 'PUT', `/purchaseOrders/${po._id}/receive`, { token: s.token, body: { items: [{ product_id: r._id, received_qty: 4 }] } }));
  assert.equal(got.filter((x) => x.status === 200).length, 2, got.map((x) => x.text).join('\n'));
  assert.equal(await stockOf(r), 8);
});
