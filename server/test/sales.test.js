'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot, sale } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

const stockOf = async (s, p) => (await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock;
const balanceOf = async (s, c) => (await t.api('GET', `/customers/${c._id}`, { token: s.token })).body.creditBalance;
const txnsOf = async (s, c) => (await t.api('GET', `/customers/${c._id}/transactions`, { token: s.token })).body;

test('sale bookkeeping: stock, wallet, debt and payment status', async () => {
  // Each case: a 100-rupee product, the money at checkout, the customer's
  // opening balance, and what the shop's books must say afterwards.
  const cases = [
    { name: 'paid in full, walk-in', qty: 2, money: { payedAmount: 200 }, withCustomer: false,
      expect: { status: 201, paymentStatus: 'paid', payLater: 0, txns: [] } },
    { name: 'overpaid: change goes to the wallet', qty: 1, money: { payedAmount: 150 }, opening: 0,
      expect: { status: 201, paymentStatus: 'paid', payLater: 0, balance: 50, txns: [['payment', 50]] } },
    { name: 'partly paid with round-off', qty: 1, money: { taxPrice: 0.75, totalPrice: 100.75, payedAmount: 40 }, opening: 0,
      expect: { status: 201, paymentStatus: 'partial_paid', payLater: 60, balance: -60, txns: [['debt_added', 60]] } },
    { name: 'nothing paid', qty: 1, money: { payedAmount: 0 }, opening: 0,
      expect: { status: 201, paymentStatus: 'unpaid', payLater: 100, balance: -100, txns: [['debt_added', 100]] } },
    { name: 'wallet credit covers part', qty: 1, money: { payedAmount: 70, creditUsed: 30 }, opening: 30,
      expect: { status: 201, paymentStatus: 'paid', payLater: 0, balance: 0, txns: [['credit_used', 30]] } },
    { name: 'credit above the wallet is refused', qty: 1, money: { payedAmount: 50, creditUsed: 50 }, opening: 20,
      expect: { status: 400, message: /wallet balance/ } },
    { name: 'walk-in with a balance is refused', qty: 1, money: { payedAmount: 50 }, withCustomer: false,
      expect: { status: 400, message: /customer is required/i } },
    { name: 'stock may not go negative', qty: 11, money: { payedAmount: 1100 }, withCustomer: false,
      expect: { status: 400, message: /Not enough stock for Tea: 10 left/ } },
  ];
  for (const c of cases) {
    const s = await t.shop();
    const p = await t.product(s.token, { price: 100, stock: 10 });
    let cust;
    const money = { ...c.money };
    if (c.withCustomer !== false) {
      cust = await t.customer(s.token, { mobile: '98765 43210', creditBalance: c.opening });
      money.customerInfo = { name: cust.name, phone: '9876543210' };
    }
    const res = await t.api('POST', '/orders', { token: s.token, body: sale(p, c.qty, money) });
    assert.equal(res.status, c.expect.status, `${c.name}: ${res.text}`);
    if (c.expect.status !== 201) {
      assert.match(res.body.message, c.expect.message, c.name);
      assert.equal(await stockOf(s, p), 10, `${c.name}: nothing booked`);
      if (cust) assert.equal(await balanceOf(s, cust), c.opening, `${c.name}: wallet untouched`);
      continue;
    }
    assert.equal(res.body.status, 'completed', c.name);
    assert.equal(res.body.paymentStatus, c.expect.paymentStatus, c.name);
    assert.equal(res.body.payLaterAmount, c.expect.payLater, c.name);
    assert.equal(await stockOf(s, p), 10 - c.qty, c.name);
    if (cust) {
      assert.equal(await balanceOf(s, cust), c.expect.balance, c.name);
      const txns = (await txnsOf(s, cust)).filter((x) => x.note !== 'Opening balance');
      assert.deepEqual(txns.map((x) => [x.type, x.amount]).sort(), c.expect.txns.sort(), c.name);
      for (const x of txns) assert.equal(x.orderId._id, res.body._id, `${c.name}: linked order expanded`);
    }
  }
});

test('a held order books once when completed; attaching a customer books nothing', async () => {
  const s = await t.shop({ cashier: true });
  const p = await t.product(s.token, { price: 100, stock: 10 });
  const cust = await t.customer(s.token, { mobile: '+91 99999 00000' });

  const held = await t.api('POST', '/orders', { token: s.cashierToken, body: { ...sale(p, 3), status: 'hold', paymentMethod: undefined, payedAmount: undefined } });
  assert.equal(held.status, 201);
  assert.equal(held.body.status, 'hold');
  assert.equal(await stockOf(s, p), 10, 'holding does not touch stock');
  assert.deepEqual((await t.api('GET', '/orders/held', { token: s.cashierToken })).body.map((o) => o._id), [held.body._id]);

  const done = await t.api('PUT', `/orders/${held.body._id}`, {
    token: s.cashierToken,
    body: sale(p, 3, { payedAmount: 100, customerInfo: { name: cust.name, phone: cust.mobile } }),
  });
  assert.equal(done.status, 200, done.text);
  assert.equal(done.body.status, 'completed');
  assert.equal(done.body.payLaterAmount, 200);
  assert.equal(await stockOf(s, p), 7);
  assert.equal(await balanceOf(s, cust), -200);
  assert.equal((await t.api('GET', '/orders/held', { token: s.token })).body.length, 0);

  // The receipt-sharing update repeats the money fields: nothing is booked again.
  for (let i = 0; i < 2; i += 1) {
    const again = await t.api('PUT', `/orders/${held.body._id}`, {
      token: s.cashierToken,
      body: { customerInfo: { name: 'Someone', phone: '+919999900000' }, paymentMethod: 'Cash', creditUsed: 0, payedAmount: 100, discountPrice: 0, orderItems: done.body.orderItems, status: 'completed' },
    });
    assert.equal(again.status, 200);
    assert.equal(again.body.customerInfo.name, 'Someone');
  }
  assert.equal(await stockOf(s, p), 7);
  assert.equal(await balanceOf(s, cust), -200);
  assert.equal((await txnsOf(s, cust)).length, 1);

  // Completed orders cannot be deleted; held ones can.
  assert.equal((await t.api('DELETE', `/orders/${held.body._id}`, { token: s.token })).status, 400);
});

test('a return restores stock, reverses wallet and debt, and happens once', async () => {
  const s = await t.shop({ cashier: true });
  const p = await t.product(s.token, { price: 100, stock: 10 });
  const cust = await t.customer(s.token, { creditBalance: 30 });
  const o = await t.api('POST', '/orders', {
    token: s.token, body: sale(p, 2, { payedAmount: 50, creditUsed: 30, customerInfo: { name: cust.name, phone: cust.mobile } }),
  });
  assert.equal(o.body.payLaterAmount, 120);
  assert.equal(await balanceOf(s, cust), -120);

  assert.equal((await t.api('PUT', `/orders/${o.body._id}/return`, { token: s.cashierToken, body: {} })).status, 403, 'owners only');
  const r = await t.api('PUT', `/orders/${o.body._id}/return`, { token: s.token, body: {} });
  assert.equal(r.status, 200);
  assert.equal(r.body.status, 'returned');
  assert.equal(r.body.paymentStatus, 'refunded');
  assert.equal(await stockOf(s, p), 10);
  assert.equal(await balanceOf(s, cust), 30);
  assert.equal((await t.api('PUT', `/orders/${o.body._id}/return`, { token: s.token, body: {} })).status, 400);
  assert.equal(await stockOf(s, p), 10);

  const returned = await t.api('GET', '/orders?status=returned&', { token: s.token });
  assert.deepEqual(returned.body.map((x) => x._id), [o.body._id]);
});

test('order list filters by phone, method and dates; bad order bodies are refused whole', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 100 });
  const cust = await t.customer(s.token, { mobile: '+1 (555) 010-9999' });
  await t.api('POST', '/orders', { token: s.token, body: sale(p, 1, { paymentMethod: 'Card', customerInfo: { name: cust.name, phone: cust.mobile } }) });
  await t.api('POST', '/orders', { token: s.token, body: sale(p, 1) });

  const q = (query) => t.api('GET', `/orders?${query}`, { token: s.token }).then((r) => r.body.length);
  assert.equal(await q(''), 2);
  assert.equal(await q(`customerPhone=${encodeURIComponent('+15550109999')}&`), 1);
  assert.equal(await q('paymentMethod=Card&'), 1);
  const future = new Date(Date.now() + 86400000).toISOString();
  assert.equal(await q(`startDate=${encodeURIComponent(future)}&`), 0);

  const bad = [
    { ...sale(p, 1), orderItems: [] },
    { ...sale(p, 1), orderItems: [{ product: p._id, qty: 0, price: 100 }] },
    { ...sale(p, 1), totalPrice: '100' },
    { ...sale(p, 1), status: 'shipped' },
    { ...sale(p, 1), paymentMethod: 'Cheque' },
    { ...sale(p, 1), orderItems: [{ product: 'nope', qty: 1, price: 1, name: 'Ghost' }] },
  ];
  for (const body of bad) {
    const res = await t.api('POST', '/orders', { token: s.token, body });
    assert.equal(res.status, 400, JSON.stringify(body));
    assert.ok(res.body.message);
  }
  assert.equal(await q(''), 2);
  assert.equal(await stockOf(s, p), 98);
});

test('customers: search by name or mobile, unique mobiles, detail analytics', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 100 });
  const a = await t.customer(s.token, { name: 'Priya Nair', mobile: '9812345678' });
  await t.customer(s.token, { name: 'Karan Rao', mobile: '9800011111' });
  assert.equal(a.mobile, '+919812345678');
  const dup = await t.api('POST', '/customers', { token: s.token, body: { name: 'Dup', mobile: '+91 98123 45678' } });
  assert.equal(dup.status, 409);

  const search = async (kw) => (await t.api('GET', `/customers?keyword=${encodeURIComponent(kw)}`, { token: s.token })).body.map((c) => c.name);
  assert.deepEqual(await search('priya'), ['Priya Nair']);
  assert.deepEqual(await search('98000'), ['Karan Rao']);
  assert.deepEqual(await search(''), ['Karan Rao', 'Priya Nair']);

  await t.api('POST', '/orders', { token: s.token, body: sale(p, 2, { customerInfo: { name: a.name, phone: a.mobile } }) });
  const detail = await t.api('GET', `/customers/${a._id}/detail`, { token: s.token });
  assert.equal(detail.body.analytics.totalOrders, 1);
  assert.equal(detail.body.analytics.totalSpent, 200);
  assert.equal(detail.body.analytics.monthlyPurchases.length, 6);
  assert.equal(detail.body.analytics.monthlyPurchases.at(-1).totalSpent, 200);
  assert.equal((await t.api('GET', `/customers/${a._id}/orders`, { token: s.token })).body.length, 1);

  const debtor = await t.customer(s.token, { name: 'Owes', mobile: '9700000000', creditBalance: -50 });
  assert.equal((await t.api('DELETE', `/customers/${debtor._id}`, { token: s.token })).status, 409);
});

test('a return puts back what its sale took, whatever trackStock says now', async () => {
  // [tracked when sold, tracked when returned, stock after the sale, stock after the return]
  const cases = [[true, false, 15, 20], [false, true, 20, 20]];
  for (const [soldTracked, returnTracked, afterSale, afterReturn] of cases) {
    const name = `${soldTracked ? 'on' : 'off'} → ${returnTracked ? 'on' : 'off'}`;
    const s = await t.shop();
    const p = await t.product(s.token, { stock: 20, trackStock: soldTracked });
    const o = await t.api('POST', '/orders', { token: s.token, body: sale(p, 5) });
    assert.equal(o.status, 201, name);
    assert.equal(await stockOf(s, p), afterSale, name);
    await t.api('PUT', `/products/${p._id}`, { token: s.token, body: { trackStock: returnTracked } });
    assert.equal((await t.api('PUT', `/orders/${o.body._id}/return`, { token: s.token, body: {} })).status, 200, name);
    assert.equal(await stockOf(s, p), afterReturn, name);
  }
});

test('deleting a customer: the owner only, never with a balance, and their money and orders stay theirs', async () => {
  const s = await t.shop({ cashier: true });
  const p = await t.product(s.token, { price: 100, stock: 50 });
  const mobile = '9811112222';
  const buy = async (qty, money) => {
    const res = await t.api('POST', '/orders', { token: s.token, body: sale(p, qty, { customerInfo: { name: 'Asha', phone: mobile }, ...money }) });
    assert.equal(res.status, 201, res.text);
    return res.body;
  };
  const ordersOf = async (c) => (await t.api('GET', `/customers/${c._id}/orders`, { token: s.token })).body.map((o) => o._id).sort();
  const listed = async (kw) => (await t.api('GET', `/customers?keyword=${kw}`, { token: s.token })).body.map((c) => c._id);
  const del = (c, token = s.token) => t.api('DELETE', `/customers/${c._id}`, { token });

  const walkIn = await buy(1, {}); // before she registered: hers by her number
  const a = await t.customer(s.token, { name: 'Asha', mobile });
  const change = await buy(1, { payedAmount: 590 }); // ₹490 change kept in her wallet
  assert.equal(await balanceOf(s, a), 490);

  assert.equal((await del(a, s.cashierToken)).status, 403, 'owners only');
  const refused = await del(a);
  assert.equal(refused.status, 409);
  assert.match(refused.body.message, /₹490/);
  const spent = await buy(5, { payedAmount: 10, creditUsed: 490 });
  assert.equal(await balanceOf(s, a), 0);

  assert.equal((await del(a)).status, 200);
  assert.equal((await del(a)).status, 404, 'once');
  assert.equal((await t.api('PUT', `/customers/${a._id}`, { token: s.token, body: { name: 'X' } })).status, 404);
  assert.deepEqual(await listed(''), []);
  assert.deepEqual(await listed('Asha'), []);
  assert.deepEqual(await listed('98111'), []);

  // A later return books its reversal on her kept ledger.
  assert.equal((await t.api('PUT', `/orders/${spent._id}/return`, { token: s.token, body: {} })).status, 200);
  assert.equal(await balanceOf(s, a), 490);
  assert.deepEqual((await txnsOf(s, a)).map((x) => x.type), ['credit_restored', 'credit_used', 'payment']);
  assert.deepEqual(t.srv.ctx.sales.unbalancedCustomers(), []);

  // The number is free again, without her history; new sales are the new customer's.
  const b = await t.customer(s.token, { name: 'Bela', mobile });
  assert.deepEqual(await ordersOf(b), []);
  assert.deepEqual(await txnsOf(s, b), []);
  assert.equal((await t.api('GET', `/customers/${b._id}/detail`, { token: s.token })).body.analytics.totalOrders, 0);
  const hers = await buy(1, { payedAmount: 150 });
  assert.equal(await balanceOf(s, b), 50);
  assert.deepEqual(await ordersOf(b), [hers._id]);
  assert.deepEqual(await listed(''), [b._id]);

  // Read by id, the removed customer still shows her money and her orders.
  const kept = (await t.api('GET', `/customers/${a._id}`, { token: s.token })).body;
  assert.equal(kept.creditBalance, 490);
  assert.ok(kept.deletedAt);
  assert.deepEqual(await ordersOf(a), [walkIn._id, change._id, spent._id].sort());
});

test('order lists read the lines of all their orders in one query', async () => {
  const s = await t.shop();
  const a = await t.product(s.token, { name: 'A', price: 10, stock: 1000 });
  const b = await t.product(s.token, { name: 'B', price: 20, stock: 1000 });
  const c = await t.customer(s.token, { mobile: '9800000123' });
  const made = new Map();
  for (let i = 0; i < 12; i += 1) {
    const lines = [[a, i + 1], [b, 1]];
    if (i % 2) lines.reverse();
    const total = lines.reduce((sum, [p, qty]) => sum + p.price * qty, 0);
    const body = {
      ...sale(a, 1), itemsPrice: total, totalPrice: total, payedAmount: total,
      orderItems: lines.map(([p, qty]) => ({ product: p._id, name: p.name, qty, price: p.price })),
      customerInfo: { name: c.name, phone: i % 3 ? c.mobile : '' }, status: i % 4 ? 'completed' : 'hold',
    };
    const res = await t.api('POST', '/orders', { token: s.token, body });
    made.set(res.body._id, res.body.orderItems);
  }
  const Statement = Object.getPrototypeOf(t.srv.db.prepare('SELECT 1'));
  const all = Statement.all;
  let reads = 0;
  Statement.all = function counted(...params) {
    if (/FROM order_items/.test(this.source)) reads += 1;
    return all.apply(this, params);
  };
  try {
    for (const path of ['/orders', '/orders/held', `/customers/${c._id}/orders`]) {
      reads = 0;
      const list = (await t.api('GET', path, { token: s.token })).body;
      assert.ok(list.length >= 3, path);
      assert.ok(reads <= 1, `${path}: ${reads} queries for the lines of ${list.length} orders`);
      for (const o of list) assert.deepEqual(o.orderItems, made.get(o._id), `${path}: lines of ${o._id}, in their order`);
    }
  } finally {
    Statement.all = all;
  }
});

test('a long order list sent in slices holds every order once, in order, ties included', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 1, stock: 100000 });
  const { sales } = t.srv.ctx;
  const base = Date.parse('2025-03-01T10:00:00Z');
  // 1,150 sales on 40 instants: many share a time, so slices often end inside a tie.
  for (let i = 0; i < 1150; i += 1) {
    sales.createOrder(s.owner._id, s.owner._id, sale(p, 1), new Date(base + (i % 40) * 60000).toISOString());
  }
  const from = new Date(base + 20 * 60000).toISOString();
  const expected = t.srv.db.prepare('SELECT id, created_at FROM orders WHERE shop_id = ? ORDER BY created_at DESC, id DESC')
    .all(s.owner._id);
  const ids = (rows) => rows.map((r) => r.id);
  const cases = [
    ['limit=5000', ids(expected)],
    ['limit=1001', ids(expected.slice(0, 1001))],
    ['limit=1000', ids(expected.slice(0, 1000))],
    [`limit=5000&startDate=${encodeURIComponent(from)}`, ids(expected.filter((r) => r.created_at >= from))],
  ];
  for (const [query, want] of cases) {
    const res = await t.api('GET', `/orders?${query}`, { token: s.token });
    assert.equal(res.status, 200, query);
    assert.deepEqual(res.body.map((o) => o._id), want, query);
    assert.deepEqual(res.body[7].orderItems, [{ product: p._id, name: p.name, qty: 1, price: 1, gstRate: 0, hsnCode: '' }], query);
  }
});
