'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot, sale } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

test('one shop never sees or changes another shop\'s data, by id or by userId parameter', async () => {
  const a = await t.shop({ cashier: true });
  const b = await t.shop();
  const p = await t.product(a.token, { stock: 50 });
  const c = await t.customer(a.token);
  await t.api('POST', '/categories', { token: a.token, body: { name: 'Drinks' } });
  const sup = (await t.api('POST', '/supplier', { token: a.token, body: { company: 'Acme', name: 'A', phone: '', email: '' } })).body;
  const o = (await t.api('POST', '/orders', { token: a.token, body: sale(p, 1) })).body;
  const po = (await t.api('POST', '/purchaseOrders', { token: a.token, body: { supplierId: sup._id, orderItems: [{ product_id: p._id, unit_price: 5, ordered_qty: 2 }] } })).body;

  // Lists asked for with A's user id (or A's cashier) still answer B's own, empty data.
  const lists = [
    `/products?page=1&limit=20&userId=${a.owner._id}`, `/categories?userId=${a.owner._id}`, `/customers?keyword=&userId=${a.owner._id}`,
    `/supplier?userId=${a.owner._id}`, '/orders?', '/orders/held', '/notifications',
  ];
  for (const path of lists) {
    const res = await t.api('GET', path, { token: b.token });
    assert.equal(res.status, 200, path);
    assert.deepEqual(res.body, [], path);
  }
  const pos = await t.api('GET', '/purchaseOrders?page=1&limit=10', { token: b.token });
  assert.deepEqual(pos.body.purchaseOrders, []);

  // A's records by id are unknown to B, for reading and for writing.
  const byId = [
    ['GET', `/products/${p._id}`], ['PUT', `/products/${p._id}`, { stock: 0 }], ['GET', `/orders/${o._id}`],
    ['PUT', `/orders/${o._id}`, { customerInfo: { name: 'x', phone: '' } }], ['PUT', `/orders/${o._id}/return`, {}],
    ['GET', `/customers/${c._id}/detail`], ['GET', `/customers/${c._id}/transactions`], ['DELETE', `/customers/${c._id}`],
    ['PUT', `/supplier/${sup._id}`, { company: 'Mine' }], ['GET', `/purchaseOrders/${po._id}`],
    ['PUT', `/purchaseOrders/${po._id}/receive`, { items: [{ product_id: p._id, received_qty: 1 }] }],
  ];
  for (const [method, path, body] of byId) {
    const res = await t.api(method, path, { token: b.token, body });
    assert.equal(res.status, 404, `${method} ${path}`);
  }
  // B cannot sell A's product either.
  assert.equal((await t.api('POST', '/orders', { token: b.token, body: sale(p, 1) })).status, 400);
  assert.equal((await t.api('GET', `/products/${p._id}`, { token: a.token })).body.stock, 49);

  // A's cashier works in A's shop.
  const seen = await t.api('GET', `/products?page=1&limit=20&userId=${a.cashier._id}`, { token: a.cashierToken });
  assert.deepEqual(seen.body.map((x) => x._id), [p._id]);
});

test('role refusals: cashiers are kept out of owner work, everyone but operators out of the console', async () => {
  const s = await t.shop({ cashier: true });
  const p = await t.product(s.token);
  const ownerOnly = [
    ['POST', '/products', { name: 'X', price: 1 }], ['PUT', `/products/${p._id}`, { price: 2 }], ['POST', '/categories', { name: 'C' }],
    ['GET', '/supplier'], ['GET', '/purchaseOrders?page=1&limit=10'], ['GET', '/auth/cashiers'],
  ];
  for (const [method, path, body] of ownerOnly) {
    const res = await t.api(method, path, { token: s.cashierToken, body });
    assert.equal(res.status, 403, `${method} ${path}`);
    assert.ok(res.body.message);
  }
  // What the till and the dashboard need stays open to cashiers.
  for (const path of ['/products?page=1&limit=20', '/categories', '/customers?keyword=', '/orders/held', '/notifications']) {
    assert.equal((await t.api('GET', path, { token: s.cashierToken })).status, 200, path);
  }
  assert.equal((await t.api('POST', '/analytics/profit', { token: s.cashierToken, body: {} })).status, 200);

  for (const token of [s.token, s.cashierToken]) {
    assert.equal((await t.api('GET', '/super-admin/stats', { token })).status, 403);
  }
});

test('platform console: stats with six months of registrations and a paged owners directory', async () => {
  const { db } = t.srv;
  const s = await t.shop({ cashier: true });
  const p = await t.product(s.token, { stock: 5 });
  await t.api('POST', '/orders', { token: s.token, body: s && sale(p, 2) });
  const op = t.srv.ctx.auth.newUser({ name: 'Op', email: `op${Date.now()}@x.in`, password: 'secret9', role: 'super_admin' });
  const token = t.srv.ctx.auth.sign(op);

  const stats = await t.api('GET', '/super-admin/stats', { token });
  assert.equal(stats.status, 200);
  const shops = db.prepare("SELECT COUNT(*) n FROM users WHERE role='admin'").get().n;
  assert.equal(stats.body.totalShops, shops);
  assert.equal(stats.body.registrationStats.length, 6);
  assert.equal(stats.body.registrationStats.at(-1).count, shops);

  const page = await t.api('GET', '/super-admin/admins?page=1&limit=20', { token });
  const row = page.body.users.find((u) => u._id === s.owner._id);
  assert.equal(row.cashiersCount, 1);
  assert.equal(row.productsCount, 1);
  assert.equal(row.totalSales, 200);
  const small = await t.api('GET', '/super-admin/admins?page=2&limit=1', { token });
  assert.equal(small.body.page, 2);
  assert.equal(small.body.pages, shops);
  assert.equal(small.body.users.length, 1);
});
