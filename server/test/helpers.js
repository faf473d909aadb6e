'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startServer } = require('../src/server');

// With QUIVO_TEST_DATABASE_URL the suite runs on PostgreSQL: each server
// gets a schema of its own in that database, dropped when it closes.
const testDatabaseUrl = process.env.QUIVO_TEST_DATABASE_URL || '';
const engine = testDatabaseUrl ? 'postgres' : 'sqlite';

let schemas = 0;
function freshStore() {
  if (!testDatabaseUrl) return { config: {}, env: {}, drop() {} };
  schemas += 1;
  const schema = `t${process.pid}_${schemas}_${crypto.randomBytes(3).toString('hex')}`;
  return {
    config: { databaseUrl: testDatabaseUrl, databaseSchema: schema },
    env: { DATABASE_URL: testDatabaseUrl, QUIVO_DATABASE_SCHEMA: schema },
    drop() {
      const { connect } = require('../src/pg');
      const { query, end } = connect(testDatabaseUrl);
      try { query(`DROP SCHEMA IF EXISTS "${schema}" CASCADE`); } finally { end(); }
    },
  };
}

// Starts a server on a free port with an empty, throw-away data folder (and database).
async function boot(overrides = {}) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-test-'));
  const store = freshStore();
  const srv = await startServer({ host: '127.0.0.1', port: 0, dataDir, seed: 'none', log: false, ...store.config, ...overrides });
  const base = `${srv.url}/api`;

  async function api(method, p, { body, token, raw, headers = {} } = {}) {
    const h = { ...headers };
    if (token) h.authorization = `Bearer ${token}`;
    let payload = raw;
    if (body !== undefined) { h['content-type'] = 'application/json'; payload = JSON.stringify(body); }
    const res = await fetch(base + p, { method, headers: h, body: payload });
    const text = await res.text();
    let json;
    try { json = JSON.parse(text); } catch { json = undefined; }
    return { status: res.status, body: json, text, headers: res.headers };
  }

  let n = 0;
  // A fresh shop: owner, optionally a cashier, both signed in.
  async function shop({ cashier = false } = {}) {
    n += 1;
    const email = `owner${n}-${Date.now()}@test.quivo`;
    const reg = await api('POST', '/auth/register', { body: { name: `Owner ${n}`, email, password: 'secret1', shopType: 'Grocery' } });
    if (reg.status !== 201) throw new Error(`register failed: ${reg.text}`);
    const s = { owner: reg.body, token: reg.body.token };
    if (cashier) {
      const cEmail = `cashier${n}-${Date.now()}@test.quivo`;
      await api('POST', '/auth/cashiers', { token: s.token, body: { name: 'Cash', email: cEmail, phone: '', password: 'secret2' } });
      const login = await api('POST', '/auth/login', { body: { email: cEmail, password: 'secret2' } });
      s.cashier = login.body;
      s.cashierToken = login.body.token;
    }
    return s;
  }

  async function product(token, fields = {}) {
    const res = await api('POST', '/products', { token, body: { name: 'Tea', price: 100, costPrice: 60, gstRate: 0, stock: 10, lowStockAlert: 2, category: 'Drinks', ...fields } });
    if (res.status !== 201) throw new Error(`product failed: ${res.text}`);
    return res.body;
  }

  // A customer; `creditBalance` becomes an opening-balance transaction, since
  // the API books balances only through sales.
  async function customer(token, { creditBalance, ...fields } = {}) {
    const res = await api('POST', '/customers', { token, body: { name: 'Ravi', mobile: '9876543210', ...fields } });
    if (res.status !== 201) throw new Error(`customer failed: ${res.text}`);
    if (!creditBalance) return res.body;
    srv.ctx.sales.openingBalance(res.body.user, res.body._id, Math.round(creditBalance * 100));
    return (await api('GET', `/customers/${res.body._id}`, { token })).body;
  }

  const close = async () => {
    await srv.close();
    store.drop();
    fs.rmSync(dataDir, { recursive: true, force: true });
  };
  return { srv, url: srv.url, dataDir, api, shop, product, customer, close };
}

// A sale body for one product line; money fields override.
function sale(p, qty, money = {}) {
  const total = p.price * qty;
  return {
    orderItems: [{ product: p._id, name: p.name, qty, price: p.price }],
    itemsPrice: total, taxPrice: 0, discountPrice: 0, totalPrice: total,
    paymentMethod: 'Cash', payedAmount: total, creditUsed: 0, status: 'completed',
    customerInfo: { name: 'Customer', phone: '' }, ...money,
  };
}

module.exports = { boot, sale, freshStore, engine };
