'use strict';
// One bill paid in parts: cash, UPI and card lines, and the figures that count them.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot, sale } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

const stored = (id) => t.srv.db.prepare('SELECT payments FROM orders WHERE id = ?').get(id).payments;

test('payment lines: accepted when they add up to payedAmount, refused with the reason otherwise', async (tc) => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 100.5, stock: 1000 });
  const cash = (amount, extra = {}) => ({ method: 'Cash', amount, ...extra });
  // Each sells 3 × ₹100.50 = ₹301.50, paid in full unless said.
  const cases = [
    { name: 'cash and UPI', payments: [cash(101.5), { method: 'Online', amount: 200, reference: 'UPI 412345678901' }], status: 201 },
    { name: 'cash with change, UPI and a card slip', payments: [cash(100, { tendered: 500, change: 400 }), { method: 'Online', amount: 100.25 }, { method: 'Card', amount: 101.25, reference: 'slip 0042' }], status: 201 },
    { name: 'paisa amounts that add up only exactly', payments: [cash(0.1), cash(0.2), { method: 'Card', amount: 301.2 }], status: 201 },
    { name: 'part paid, the rest on credit', payedAmount: 101.5, payments: [cash(1.5), { method: 'Online', amount: 100 }], status: 201, customer: true },
    { name: 'an empty list is no list', payments: [], status: 201, none: true },
    { name: 'one paisa short', payments: [cash(101.5), { method: 'Online', amount: 199.99 }], status: 400, message: 'payments do not add up to payedAmount' },
    { name: 'more than payedAmount', payedAmount: 300, payments: [cash(301.5)], status: 400, message: 'payments do not add up to payedAmount', customer: true },
    { name: 'change on a UPI line', payments: [cash(101.5), { method: 'Online', amount: 200, tendered: 200, change: 0 }], status: 400, message: 'payments[1]: tendered and change are only for Cash lines' },
    { name: 'tendered on a card line', payments: [{ method: 'Card', amount: 301.5, tendered: 301.5 }], status: 400, message: 'payments[0]: tendered and change are only for Cash lines' },
    { name: 'change that does not leave the amount', payments: [cash(301.5, { tendered: 500, change: 200 })], status: 400, message: 'tendered minus change must equal the cash amount' },
    { name: 'tendered without change', payments: [cash(301.5, { tendered: 500 })], status: 400, message: 'payments[0]: tendered and change go together' },
    { name: 'a zero line', payments: [cash(301.5), { method: 'Online', amount: 0 }], status: 400, message: 'payments[1].amount must be more than 0' },
    { name: 'a negative line', payments: [cash(401.5), { method: 'Online', amount: -100 }], status: 400, message: 'payments[1].amount must be at least 0' },
    { name: 'an unknown method', payments: [{ method: 'UPI', amount: 301.5 }], status: 400, message: 'payments[0].method must be one of Cash, Online, Card' },
    { name: 'a reference too long', payments: [{ method: 'Card', amount: 301.5, reference: 'x'.repeat(65) }], status: 400, message: /^payments\[0\]\.reference is too long/ },
    { name: 'eleven lines', payments: [...Array(10).fill(cash(30)), cash(1.5)], status: 400, message: 'payments may have at most 10 lines' },
    { name: 'not a list', payments: { method: 'Cash', amount: 301.5 }, status: 400, message: 'payments must be a list' },
    { name: 'a line that is not an object', payments: ['Cash'], status: 400, message: 'payments[0] must be an object' },
  ];
  for (const [i, c] of cases.entries()) {
    await tc.test(c.name, async () => {
      const money = { payedAmount: c.payedAmount ?? 301.5, payments: c.payments };
      if (c.customer) {
        const cust = await t.customer(s.token, { mobile: `98111${String(i).padStart(5, '0')}` });
        money.customerInfo = { name: cust.name, phone: cust.mobile };
      }
      const res = await t.api('POST', '/orders', { token: s.token, body: sale(p, 3, money) });
      assert.equal(res.status, c.status, res.text);
      if (c.status !== 201) {
        if (typeof c.message === 'string') assert.equal(res.body.message, c.message);
        else assert.match(res.body.message, c.message);
        return;
      }
      if (c.none) {
        assert.equal('payments' in res.body, false);
        assert.equal(stored(res.body._id), null);
        return;
      }
      assert.deepEqual(res.body.payments, c.payments, 'answered in rupees as sent');
      const raw = JSON.parse(stored(res.body._id));
      assert.deepEqual(raw, c.payments.map((l) => ({
        method: l.method, amount: Math.round(l.amount * 100), reference: l.reference ?? null,
        tendered: l.tendered === undefined ? null : l.tendered * 100, change: l.change === undefined ? null : l.change * 100,
      })), 'stored in paise');
    });
  }
  const plain = await t.api('POST', '/orders', { token: s.token, body: sale(p, 1) });
  assert.equal('payments' in plain.body, false, 'a sale without lines answers no key');
});

test('a held order completed with payment lines keeps them', async () => {
  const s = await t.shop({ cashier: true });
  const p = await t.product(s.token, { price: 250, stock: 10 });
  const held = await t.api('POST', '/orders', { token: s.cashierToken, body: sale(p, 2, { status: 'hold', payments: [{ method: 'Card', amount: 1 }] }) });
  assert.equal(held.status, 201);
  assert.equal('payments' in held.body, false, 'a held cart has not been paid');
  const payments = [{ method: 'Online', amount: 300, reference: 'T2612150001' }, { method: 'Cash', amount: 200, tendered: 500, change: 300 }];
  const done = await t.api('PUT', `/orders/${held.body._id}`, { token: s.cashierToken, body: sale(p, 2, { paymentMethod: 'Online', payments }) });
  assert.equal(done.status, 200, done.text);
  assert.deepEqual(done.body.payments, payments);
  assert.deepEqual((await t.api('GET', `/orders/${held.body._id}`, { token: s.token })).body.payments, payments);
});

test('payment-method figures and the register filter count each line under its own method', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 100, stock: 100 });
  const post = async (qty, fields) => (await t.api('POST', '/orders', { token: s.token, body: sale(p, qty, fields) })).body._id;
  const cashOnly = await post(1, { paymentMethod: 'Cash' });
  const card = await post(2, { paymentMethod: 'Card' });
  const split = await post(3, { paymentMethod: 'Online', payments: [{ method: 'Cash', amount: 100 }, { method: 'Online', amount: 150 }, { method: 'Card', amount: 50 }] });
  // Named Card (the client's choice of headline) but paid in two cash parts: it counts as cash, once.
  const twoCash = await post(1, { paymentMethod: 'Card', payments: [{ method: 'Cash', amount: 40 }, { method: 'Cash', amount: 60 }] });
  const returned = await post(1, { payments: [{ method: 'Online', amount: 100 }] });
  await t.api('PUT', `/orders/${returned}/return`, { token: s.token, body: {} });

  const range = `startDate=${new Date(Date.now() - 864e5).toISOString()}&endDate=${new Date(Date.now() + 60e3).toISOString()}`;
  const insights = (await t.api('GET', `/analytics/sales/insights?${range}`, { token: s.token })).body;
  assert.deepEqual(insights.paymentMethods, [
    { method: 'Cash', count: 3, amount: 300 },
    { method: 'Card', count: 2, amount: 250 },
    { method: 'Online', count: 1, amount: 150 },
  ]);

  const cases = [
    ['Cash', [cashOnly, split, twoCash]],
    ['Card', [card, split]],
    ['Online', [split, returned]],
    ['UPI', []],
  ];
  for (const [method, want] of cases) {
    const listed = (await t.api('GET', `/orders?paymentMethod=${method}`, { token: s.token })).body;
    assert.deepEqual(listed.map((o) => o._id).sort(), [...want].sort(), method);
  }
});
