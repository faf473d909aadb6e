'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { boot, sale } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

const stockOf = async (s, p) => (await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock;
const orderCount = async (s) => (await t.api('GET', '/orders?', { token: s.token })).body.length;

// The two requests that book a sale: creating it completed, and completing a held one.
const routes = [
  { name: 'create', prepare: async () => ({ method: 'POST', path: '/orders', status: 201 }) },
  {
    name: 'complete held',
    prepare: async (s, p) => {
      const held = await t.api('POST', '/orders', { token: s.token, body: { ...sale(p, 2), status: 'hold' } });
      return { method: 'PUT', path: `/orders/${held.body._id}`, status: 200 };
    },
  },
];

test('a repeated Idempotency-Key answers the first result and books once', async () => {
  for (const r of routes) {
    const s = await t.shop();
    const p = await t.product(s.token, { stock: 10 });
    const { method, path, status } = await r.prepare(s, p);
    const before = await orderCount(s);
    const headers = { 'idempotency-key': crypto.randomUUID() };
    const body = sale(p, 2, { payedAmount: 250 });

    const first = await t.api(method, path, { token: s.token, body, headers });
    assert.equal(first.status, status, `${r.name}: ${first.text}`);
    // Same cart, members in another order: still the same request.
    const reordered = Object.fromEntries(Object.entries(body).reverse());
    for (const again of [body, reordered]) {
      const retry = await t.api(method, path, { token: s.token, body: again, headers });
      assert.equal(retry.status, status, r.name);
      assert.equal(retry.text, first.text, `${r.name}: the stored answer, byte for byte`);
      assert.equal(retry.headers.get('idempotent-replayed'), 'true', r.name);
    }
    assert.equal(await stockOf(s, p), 8, `${r.name}: stock moved once`);
    assert.equal(await orderCount(s), before + (method === 'POST' ? 1 : 0), `${r.name}: one order`);

    const other = await t.api(method, path, { token: s.token, body: sale(p, 1), headers });
    assert.equal(other.status, 422, `${r.name}: key reused for another cart`);
    assert.equal(other.body.message, 'This Idempotency-Key was already used for a different request');
    // The till can show what was booked under the key as the sale's result.
    assert.deepEqual(other.body.order, first.body, `${r.name}: the order booked under the key`);
    assert.equal(await stockOf(s, p), 8, r.name);
  }
});

test('concurrent requests with one key book one sale', async () => {
  const s = await t.shop({ cashier: true });
  const p = await t.product(s.token, { stock: 100 });
  const headers = { 'idempotency-key': crypto.randomUUID() };
  const answers = await Promise.all(Array.from({ length: 8 }, () => t.api('POST', '/orders', { token: s.cashierToken, body: sale(p, 3), headers })));
  assert.deepEqual(answers.map((a) => a.status), Array(8).fill(201));
  assert.equal(new Set(answers.map((a) => a.body._id)).size, 1);
  assert.equal(await orderCount(s), 1);
  assert.equal(await stockOf(s, p), 97);
});

test('keys are per shop, failures are not stored, and no header books every time', async () => {
  const a = await t.shop({ cashier: true });
  const b = await t.shop();
  const pa = await t.product(a.token, { stock: 5 });
  const pb = await t.product(b.token, { stock: 5 });
  const key = crypto.randomUUID();
  const headers = { 'idempotency-key': key };

  // The owner and the cashier share the shop's keys; another shop has its own.
  const owner = await t.api('POST', '/orders', { token: a.token, body: sale(pa, 1), headers });
  const cashier = await t.api('POST', '/orders', { token: a.cashierToken, body: sale(pa, 1), headers });
  assert.equal(cashier.body._id, owner.body._id);
  const otherShop = await t.api('POST', '/orders', { token: b.token, body: sale(pb, 1), headers });
  assert.equal(otherShop.status, 201);
  assert.notEqual(otherShop.body._id, owner.body._id);

  // A refused sale books nothing, so its key stays free for the corrected retry.
  const retryKey = { 'idempotency-key': crypto.randomUUID() };
  assert.equal((await t.api('POST', '/orders', { token: a.token, body: sale(pa, 9), headers: retryKey })).status, 400);
  assert.equal((await t.api('POST', '/orders', { token: a.token, body: sale(pa, 2), headers: retryKey })).status, 201);

  for (let i = 0; i < 2; i += 1) assert.equal((await t.api('POST', '/orders', { token: a.token, body: sale(pa, 1) })).status, 201);
  assert.equal(await stockOf(a, pa), 0);

  for (const bad of ['', 'x'.repeat(201), 'has space']) {
    const res = await t.api('POST', '/orders', { token: b.token, body: sale(pb, 1), headers: { 'idempotency-key': bad } });
    assert.equal(res.status, 400, JSON.stringify(bad));
  }
  assert.equal(await stockOf(b, pb), 4);
});

test('stored keys expire after the retention period', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 5 });
  const headers = { 'idempotency-key': crypto.randomUUID() };
  await t.api('POST', '/orders', { token: s.token, body: sale(p, 1), headers });
  assert.equal(t.srv.ctx.idempotency.prune(Date.now() + 8 * 24 * 3600e3) >= 1, true);
  await t.api('POST', '/orders', { token: s.token, body: sale(p, 1), headers });
  assert.equal(await stockOf(s, p), 3);
});
