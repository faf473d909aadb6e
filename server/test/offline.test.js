'use strict';
// Sales made while the till was offline, sent later with the moment they were made.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot, sale } = require('./helpers');
const { localDayKey } = require('../src/util');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

const stockOf = async (s, p) => (await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock;

// Noon, local time, `n` days back: the shop's day is a local day.
function daysAgoNoon(n) {
  const d = new Date();
  d.setDate(d.getDate() - n);
  d.setHours(12, 0, 0, 0);
  return d;
}

test("a sale with soldAt is booked on that day: its time, the day's figures, date filters and the customer's ledger", async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 100, stock: 20 });
  const c = await t.customer(s.token, { mobile: '9876500011' });
  const who = { name: c.name, phone: c.mobile };
  const then = daysAgoNoon(3);
  // Sent with an offset, as a till in India stamps it: the same instant.
  const ist = new Date(then.getTime() + 5.5 * 3600e3).toISOString().replace('Z', '+05:30');
  const debt = await t.api('POST', '/orders', { token: s.token, body: sale(p, 1, { payedAmount: 40, customerInfo: who, soldAt: ist }) });
  const change = await t.api('POST', '/orders', { token: s.token, body: sale(p, 1, { payedAmount: 150, customerInfo: who, soldAt: then.toISOString() }) });
  const today = await t.api('POST', '/orders', { token: s.token, body: sale(p, 1) });
  for (const r of [debt, change, today]) assert.equal(r.status, 201, r.text);
  assert.equal(debt.body.createdAt, then.toISOString());
  assert.equal(change.body.createdAt, then.toISOString());

  const ledger = (await t.api('GET', `/customers/${c._id}/transactions`, { token: s.token })).body;
  assert.deepEqual(ledger.map((x) => [x.type, x.amount, x.date]).sort(), [['debt_added', 60, then.toISOString()], ['payment', 50, then.toISOString()]]);

  const start = daysAgoNoon(5).toISOString();
  const figures = (await t.api('GET', `/analytics/sales?startDate=${start}&endDate=${new Date().toISOString()}`, { token: s.token })).body;
  const day = (d) => figures.dailySales.find((x) => x.date === localDayKey(d));
  assert.deepEqual([day(then).orders, day(then).sales], [2, 200]);
  assert.deepEqual([day(new Date()).orders, day(new Date()).sales], [1, 100]);

  const dayStart = new Date(then); dayStart.setHours(0, 0, 0, 0);
  const dayEnd = new Date(then); dayEnd.setHours(23, 59, 59, 999);
  const onThatDay = (await t.api('GET', `/orders?startDate=${dayStart.toISOString()}&endDate=${dayEnd.toISOString()}`, { token: s.token })).body;
  assert.deepEqual(onThatDay.map((o) => o._id).sort(), [debt.body._id, change.body._id].sort());
  assert.equal(await stockOf(s, p), 17);
});

test('stock may go below zero only for a sale made offline; the low-stock feed reports it', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { name: 'Milk', price: 30, stock: 2, lowStockAlert: 1 });
  const cases = [
    ['online sale beyond stock', {}, 400, 2],
    ['offline sale beyond stock', { soldAt: new Date(Date.now() - 3600e3).toISOString() }, 201, -1],
    ['offline sale on a negative stock', { soldAt: daysAgoNoon(1).toISOString() }, 201, -4],
    ['online sale on a negative stock', {}, 400, -4],
  ];
  for (const [name, fields, status, stock] of cases) {
    const res = await t.api('POST', '/orders', { token: s.token, body: sale(p, 3, fields) });
    assert.equal(res.status, status, `${name}: ${res.text}`);
    if (status === 400) assert.match(res.body.message, /Not enough stock for Milk/, name);
    assert.equal(await stockOf(s, p), stock, name);
  }
  const feed = (await t.api('GET', '/notifications', { token: s.token })).body;
  const card = feed.find((n) => n.productId === p._id);
  assert.equal(card.isActive, true);
  assert.equal(card.summary.products[0].stock, -4);
  // Returning an offline sale gives its stock back as any return does.
  const list = (await t.api('GET', '/orders', { token: s.token })).body;
  assert.equal((await t.api('PUT', `/orders/${list[0]._id}/return`, { token: s.token, body: {} })).status, 200);
  assert.equal(await stockOf(s, p), -1);
});

test('soldAt must be a date and time, not in the future beyond a till clock running a little fast', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 50 });
  const later = (min) => new Date(Date.now() + min * 60e3).toISOString();
  const cases = [
    ['two minutes ahead', later(2), 201],
    ['a year ago', new Date(Date.now() - 365 * 864e5).toISOString(), 201],
    ['without seconds or zone', '2025-11-03T09:30', 201],
    ['an hour ahead', later(60), 400, 'soldAt is in the future'],
    ['ten minutes ahead', later(10), 400, 'soldAt is in the future'],
    ['words', 'yesterday', 400, 'soldAt must be a date and time'],
    ['a date without a time', '2025-11-03', 400, 'soldAt must be a date and time'],
    ['30 February', '2025-02-30T10:00:00Z', 400, 'soldAt must be a date and time'],
    ['hour 24', '2025-03-01T24:00:00Z', 400, 'soldAt must be a date and time'],
    ['month 13', '2025-13-01T10:00:00Z', 400, 'soldAt must be a date and time'],
    ['milliseconds since 1970', Date.now(), 400, 'soldAt must be a date and time'],
  ];
  for (const [name, soldAt, status, message] of cases) {
    const res = await t.api('POST', '/orders', { token: s.token, body: sale(p, 1, { soldAt }) });
    assert.equal(res.status, status, `${name}: ${res.text}`);
    if (message) assert.equal(res.body.message, message, name);
  }
  assert.equal(await stockOf(s, p), 47, 'only the accepted ones booked');
});

test('a sale made offline and sent again under its reference is booked once', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 100, stock: 1 });
  const c = await t.customer(s.token, { mobile: '9876500022' });
  const body = sale(p, 2, { payedAmount: 0, customerInfo: { name: c.name, phone: c.mobile }, soldAt: daysAgoNoon(1).toISOString() });
  const key = { 'idempotency-key': 'till-A-offline-0001' };
  const first = await t.api('POST', '/orders', { token: s.token, body, headers: key });
  assert.equal(first.status, 201, first.text);
  // The answer was lost; the queue sends it again, later, and once more with its body rebuilt in another order.
  const again = await t.api('POST', '/orders', { token: s.token, body, headers: key });
  const reordered = await t.api('POST', '/orders', { token: s.token, body: Object.fromEntries(Object.entries(body).reverse()), headers: key });
  for (const r of [again, reordered]) {
    assert.equal(r.status, 201);
    assert.equal(r.headers.get('idempotent-replayed'), 'true');
    assert.deepEqual(r.body, first.body);
  }
  assert.equal((await t.api('GET', '/orders', { token: s.token })).body.length, 1);
  assert.equal(await stockOf(s, p), -1);
  assert.equal((await t.api('GET', `/customers/${c._id}`, { token: s.token })).body.creditBalance, -200);
  assert.deepEqual(t.srv.ctx.sales.unbalancedCustomers(), []);
});

test('a held cart completed offline is booked at its soldAt, below zero if need be, on the customer ledger that day', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 50, stock: 1 });
  const c = await t.customer(s.token, { mobile: '9876500033' });
  const who = { name: c.name, phone: c.mobile };
  const held = await t.api('POST', '/orders', { token: s.token, body: { ...sale(p, 3), status: 'hold', customerInfo: who } });
  assert.equal(held.status, 201, held.text);
  const then = daysAgoNoon(2);
  const cases = [
    ['online completion beyond stock', {}, 400, 1],
    ['malformed soldAt', { soldAt: 'soon' }, 400, 1],
    ['offline completion', { soldAt: then.toISOString() }, 200, -2],
  ];
  for (const [name, fields, status, stock] of cases) {
    const body = sale(p, 3, { payedAmount: 100, customerInfo: who, ...fields });
    const res = await t.api('PUT', `/orders/${held.body._id}`, { token: s.token, body });
    assert.equal(res.status, status, `${name}: ${res.text}`);
    assert.equal(await stockOf(s, p), stock, name);
  }
  const ledger = (await t.api('GET', `/customers/${c._id}/transactions`, { token: s.token })).body;
  assert.deepEqual(ledger.map((x) => [x.type, x.amount, x.date]), [['debt_added', 50, then.toISOString()]]);
});

test('a sale made offline is booked at the price it was sold at, even after the price changed', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 100, stock: 10 });
  assert.equal((await t.api('PUT', `/products/${p._id}`, { token: s.token, body: { price: 120 } })).status, 200);
  const online = await t.api('POST', '/orders', { token: s.token, body: sale(p, 1) });
  assert.equal(online.status, 400);
  assert.match(online.body.message, /The price of/);
  const offline = await t.api('POST', '/orders', { token: s.token, body: sale(p, 2, { soldAt: daysAgoNoon(1).toISOString() }) });
  assert.equal(offline.status, 201, offline.text);
  assert.equal(offline.body.totalPrice, 200);
  assert.equal(await stockOf(s, p), 8);
});
