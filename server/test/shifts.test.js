'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { boot } = require('./helpers');
const { openDatabase } = require('../src/db');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

// Shift windows compare ISO times to the millisecond: steps that must fall
// on either side of an open or a close are kept a millisecond apart.
const nextMs = () => new Promise((r) => { setTimeout(r, 2); });

// A completed sale of `qty` of one product; money in rupees.
function bill(p, qty, { tax = 0, discount = 0, paid, method = 'Cash', ...rest } = {}) {
  const items = p.price * qty;
  const total = Math.round((items + tax - discount) * 100) / 100;
  return {
    orderItems: [{ product: p._id, name: p.name, qty, price: p.price }],
    itemsPrice: items, taxPrice: tax, discountPrice: discount, totalPrice: total,
    paymentMethod: method, payedAmount: paid ?? total, creditUsed: 0, status: 'completed',
    customerInfo: { name: 'Customer', phone: '' }, ...rest,
  };
}

async function sell(token, body) {
  const res = await t.api('POST', '/orders', { token, body });
  assert.equal(res.status, 201, res.text);
  return res.body;
}

async function returnOrder(s, order) {
  const res = await t.api('PUT', `/orders/${order._id}/return`, { token: s.token, body: {} });
  assert.equal(res.status, 200, res.text);
}

async function open(token, body) {
  const res = await t.api('POST', '/shifts', { token, body });
  assert.equal(res.status, 201, res.text);
  return res.body;
}

async function entry(token, shift, body) {
  const res = await t.api('POST', `/shifts/${shift._id}/entries`, { token, body });
  assert.equal(res.status, 201, res.text);
  return res.body;
}

async function close(token, shift, countedCount) {
  const res = await t.api('POST', `/shifts/${shift._id}/close`, { token, body: { countedCount } });
  assert.equal(res.status, 200, res.text);
  return res.body;
}

// A second cashier of the shop, signed in.
async function anotherCashier(s, name = 'Second') {
  const email = `${name.toLowerCase()}-${Date.now()}-${Math.random().toString(16).slice(2)}@test.quivo`;
  const made = await t.api('POST', '/auth/cashiers', { token: s.token, body: { name, email, phone: '', password: 'secret3' } });
  assert.equal(made.status, 201, made.text);
  const login = await t.api('POST', '/auth/login', { body: { email, password: 'secret3' } });
  return { user: login.body, token: login.body.token };
}

const splitPayments = () => {
  try {
    t.srv.db.prepare('SELECT payments FROM orders LIMIT 1').all();
    return true;
  } catch {
    return false;
  }
};

test('a closed shift reports the sales, returns and cash of its own user in its own window', async () => {
  const s = await t.shop({ cashier: true });
  const tea = await t.product(s.token, { name: 'Tea', price: 100, gstRate: 5, stock: 100 });
  const biscuits = await t.product(s.token, { name: 'Biscuits', price: 40, gstRate: 18, stock: 100 });
  const buyer = await t.customer(s.token, { mobile: '9800000001' });
  const split = splitPayments();

  // Before either shift: a cashier's cash sale (₹5 change from ₹110), and the
  // owner's sale to a customer who overpaid into their wallet. Both are returned later.
  const early = await sell(s.cashierToken, bill(tea, 1, { tax: 5, paid: 110 }));
  const walletSale = await sell(s.token, bill(tea, 1, { tax: 5, paid: 150, customerInfo: { name: buyer.name, phone: buyer.mobile } }));
  await nextMs();

  const shift = await open(s.cashierToken, { till: 'B', openingCount: { 500: 1, 100: 2, 200: 0, c10: 3, c1: 5 } });
  assert.deepEqual(
    { till: shift.till, user: shift.user, status: shift.status, closedAt: shift.closedAt, float: shift.openingFloat, count: shift.openingCount, entries: shift.entries },
    { till: 'B', user: { _id: s.cashier._id, name: 'Cash' }, status: 'open', closedAt: null, float: 735, count: { 500: 1, 100: 2, c10: 3, c1: 5 }, entries: [] },
  );
  assert.equal(shift.countedCash, undefined);
  const own = await open(s.token, { openingCount: { 500: 1 } });
  assert.equal(own.till, 'A');

  await sell(s.cashierToken, bill(tea, 2, { tax: 10, discount: 10 }));
  await entry(s.cashierToken, shift, { kind: 'cash_in', amount: 500, reason: 'Change from the bank' });
  const running = (await t.api('GET', '/shifts/current', { token: s.cashierToken })).body;
  assert.equal(running._id, shift._id);
  assert.deepEqual([running.report.sales, running.report.expectedCash, running.report.countedCash], [1, 1435, null]);

  // A walk-in hands ₹50 for ₹47.20: ₹2.80 goes back as change.
  await sell(s.cashierToken, bill(biscuits, 1, { tax: 7.2, paid: 50 }));
  const cardSale = await sell(s.cashierToken, bill(tea, 1, { tax: 5, method: 'Card' }));
  if (split) {
    await sell(s.cashierToken, bill(tea, 3, {
      tax: 15,
      payments: [{ method: 'Cash', amount: 215, tendered: 500, change: 285 }, { method: 'Online', amount: 100, reference: 'UPI1' }],
    }));
  }
  const out = await entry(s.cashierToken, shift, { kind: 'cash_out', amount: 120.5, reason: 'Milk for staff' });
  assert.deepEqual({ ...out, _id: undefined, at: undefined },
    { _id: undefined, at: undefined, kind: 'cash_out', amount: 120.5, reason: 'Milk for staff', by: s.cashier._id });
  await entry(s.cashierToken, shift, { kind: 'no_sale' });

  // The owner's own work lands in the owner's shift, not the cashier's.
  await sell(s.token, bill(tea, 1, { tax: 5 }));
  for (const o of [early, cardSale, walletSale]) await returnOrder(s, o);

  const closed = await close(s.cashierToken, shift, split ? { 500: 3, 50: 1, c20: 1, c5: 1 } : { 500: 2, 200: 1, 100: 1, 50: 1, 10: 1 });
  assert.equal(closed.status, 'closed');
  assert.deepEqual(closed.closedBy, { _id: s.cashier._id, name: 'Cash' });
  assert.deepEqual(closed.entries.map((e) => [e.kind, e.amount]), [['cash_in', 500], ['cash_out', 120.5], ['no_sale', 0]]);
  const { from, to, ...report } = closed.report;
  assert.deepEqual([from, to], [shift.openedAt, closed.closedAt]);
  // Returned since, the card sale still counts as a sale of this shift; its return was the owner's.
  const expected = split ? {
    sales: 4, salesTotal: 667.2, discounts: 10, byMethod: { Cash: 462.2, Online: 100, Card: 105 },
    cashTaken: 750, changeGiven: 287.8, expectedCash: 1576.7, countedCash: 1575,
    taxByRate: [{ rate: 5, taxable: 600, tax: 30 }, { rate: 18, taxable: 40, tax: 7.2 }],
  } : {
    sales: 3, salesTotal: 352.2, discounts: 10, byMethod: { Cash: 247.2, Online: 0, Card: 105 },
    cashTaken: 250, changeGiven: 2.8, expectedCash: 1361.7, countedCash: 1360,
    taxByRate: [{ rate: 5, taxable: 300, tax: 15 }, { rate: 18, taxable: 40, tax: 7.2 }],
  };
  assert.deepEqual(report, {
    ...expected, returns: { count: 0, amount: 0 }, cashIn: 500, cashOut: 120.5, cashRefunded: 0, noSales: 1, difference: -1.7,
  });
  assert.equal(closed.countedCash, expected.countedCash);

  // The owner refunded in cash the walk-in's sale and all ₹150 the customer
  // paid (the ₹45 in their wallet is taken back); the card sale went back to the card.
  const ownClosed = await close(s.token, own, { 200: 1, 100: 1, 50: 1 });
  const { from: _f, to: _t, ...ownReport } = ownClosed.report;
  assert.deepEqual(ownReport, {
    sales: 1, salesTotal: 105, returns: { count: 3, amount: 315 }, discounts: 0, byMethod: { Cash: 105, Online: 0, Card: 0 },
    cashTaken: 105, changeGiven: 0, cashIn: 0, cashOut: 0, cashRefunded: 255, noSales: 0,
    expectedCash: 350, countedCash: 350, difference: 0, taxByRate: [{ rate: 5, taxable: 100, tax: 5 }],
  });

  // Later sales and returns leave a closed shift's report as it was closed.
  await nextMs();
  await sell(s.cashierToken, bill(tea, 1, { tax: 5 }));
  const firstSale = (await t.api('GET', '/orders?status=completed', { token: s.token })).body
    .find((o) => o.createdBy === s.cashier._id && o.discountPrice === 10);
  await returnOrder(s, firstSale);
  for (const [token, x] of [[s.cashierToken, closed], [s.token, ownClosed]]) {
    assert.deepEqual((await t.api('GET', `/shifts/${x._id}`, { token })).body, x);
  }
  assert.equal((await t.api('GET', '/shifts/current', { token: s.cashierToken })).status, 404);
});

test('opening, entries and closing follow the shift\'s owner and state', async () => {
  const s = await t.shop({ cashier: true });
  const other = await anotherCashier(s);
  const mine = await open(s.cashierToken, { openingCount: { 100: 5 } });
  const id = mine._id;
  const who = { owner: s.token, cashier: s.cashierToken, other: other.token };
  // Steps in order, each against the state the ones before it left.
  const steps = [
    ['cashier opens a second shift', 'cashier', 'POST', '/shifts', { openingCount: {} }, 409, 'You already have an open shift'],
    ['another cashier cannot read it', 'other', 'GET', `/shifts/${id}`, undefined, 404, 'Shift not found'],
    ['another cashier cannot add to it', 'other', 'POST', `/shifts/${id}/entries`, { kind: 'no_sale' }, 403, 'You can only add entries to your own shift'],
    ['another cashier cannot close it', 'other', 'POST', `/shifts/${id}/close`, { countedCount: {} }, 403, 'You can only close your own shift'],
    ['another cashier has no open shift', 'other', 'GET', '/shifts/current', undefined, 404, 'No open shift'],
    ['the owner takes cash out of it', 'owner', 'POST', `/shifts/${id}/entries`, { kind: 'cash_out', amount: 200, reason: 'Supplier' }, 201],
    ['the owner closes it', 'owner', 'POST', `/shifts/${id}/close`, { countedCount: { 100: 3 } }, 200],
    ['its cashier cannot close it again', 'cashier', 'POST', `/shifts/${id}/close`, { countedCount: { 100: 3 } }, 409, 'This shift is already closed'],
    ['nor can the owner', 'owner', 'POST', `/shifts/${id}/close`, { countedCount: {} }, 409, 'This shift is already closed'],
    ['no entries once closed', 'cashier', 'POST', `/shifts/${id}/entries`, { kind: 'cash_in', amount: 1, reason: 'Late' }, 409, 'This shift is closed'],
    ['the cashier may open the next one', 'cashier', 'POST', '/shifts', { openingCount: { 100: 3 } }, 201],
  ];
  for (const [name, as, method, p, body, status, message] of steps) {
    const res = await t.api(method, p, { token: who[as], body });
    assert.equal(res.status, status, `${name}: ${res.text}`);
    if (message) assert.equal(res.body.message, message, name);
  }
  const closed = (await t.api('GET', `/shifts/${id}`, { token: s.cashierToken })).body;
  assert.deepEqual(closed.closedBy, { _id: s.owner._id, name: s.owner.name });
  assert.deepEqual([closed.report.expectedCash, closed.report.difference], [300, 0]);
});

test('counts and entries that do not hold are refused and change nothing', async () => {
  const s = await t.shop({ cashier: true });
  const opens = [
    [{}, 'openingCount is required'],
    [{ openingCount: [1, 2] }, 'openingCount must be an object of counts by denomination'],
    [{ openingCount: { 2000: 1 } }, 'unknown denomination 2000'],
    [{ openingCount: { 500: 1, c50: 1 } }, 'unknown denomination c50'],
    [{ openingCount: { 100: -1 } }, 'openingCount["100"] must be a whole number from 0 to 100000'],
    [{ openingCount: { 100: 1.5 } }, 'openingCount["100"] must be a whole number from 0 to 100000'],
    [{ openingCount: { 100: '2' } }, 'openingCount["100"] must be a whole number from 0 to 100000'],
    [{ till: 'COUNTER-9', openingCount: {} }, 'till is too long (at most 8 characters)'],
  ];
  for (const [body, message] of opens) {
    const res = await t.api('POST', '/shifts', { token: s.cashierToken, body });
    assert.deepEqual([res.status, res.body.message], [400, message], JSON.stringify(body));
  }
  assert.equal((await t.api('GET', '/shifts/current', { token: s.cashierToken })).status, 404, 'nothing opened');

  const shift = await open(s.cashierToken, { openingCount: { 50: 2 } });
  const entries = [
    [{ kind: 'refund', amount: 5, reason: 'x' }, 'kind must be one of cash_in, cash_out, no_sale'],
    [{ kind: 'cash_in', amount: 5 }, 'reason is required'],
    [{ kind: 'cash_out', amount: 5, reason: '  ' }, 'reason is required'],
    [{ kind: 'cash_out', amount: 0, reason: 'Tea' }, 'amount must be more than 0'],
    [{ kind: 'cash_out', amount: -5, reason: 'Tea' }, 'amount must be at least 0'],
    [{ kind: 'cash_in', reason: 'Float' }, 'amount is required'],
    [{ kind: 'no_sale', amount: 5 }, 'amount must be 0 for a no_sale entry'],
    [{ kind: 'cash_in', amount: 5, reason: 'x'.repeat(121) }, 'reason is too long (at most 120 characters)'],
  ];
  for (const [body, message] of entries) {
    const res = await t.api('POST', `/shifts/${shift._id}/entries`, { token: s.cashierToken, body });
    assert.deepEqual([res.status, res.body.message], [400, message], JSON.stringify(body));
  }
  const res = await t.api('POST', `/shifts/${shift._id}/close`, { token: s.cashierToken, body: { countedCount: { 25: 4 } } });
  assert.deepEqual([res.status, res.body.message], [400, 'unknown denomination 25']);
  const after = (await t.api('GET', '/shifts/current', { token: s.cashierToken })).body;
  assert.deepEqual([after.status, after.entries, after.report.expectedCash], ['open', [], 100]);
});

test('the owner sees every shift of the shop, a cashier only their own, by the day they opened', async () => {
  const s = await t.shop({ cashier: true });
  const other = await anotherCashier(s, 'Leaver');
  const first = await open(s.cashierToken, { till: 'A', openingCount: {} });
  await close(s.cashierToken, first, {});
  await nextMs();
  const second = await open(other.token, { till: 'B', openingCount: { c2: 5 } });
  await nextMs();
  const third = await open(s.token, { till: 'C', openingCount: {} });
  // A cashier removed since still has their shifts on the shop's books.
  assert.equal((await t.api('DELETE', `/auth/cashiers/${other.user._id}`, { token: s.token })).status, 200);

  const today = new Date();
  const day = (offset) => {
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() + offset);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  };
  const ids = (list) => list.map((x) => x._id);
  const cases = [
    ['owner, default range', s.token, '', 200, [third._id, second._id, first._id]],
    ['owner, today', s.token, `?from=${day(0)}&to=${day(0)}`, 200, [third._id, second._id, first._id]],
    ['owner, from tomorrow', s.token, `?from=${day(1)}&to=${day(2)}`, 200, []],
    ['owner, up to yesterday', s.token, `?from=${day(-7)}&to=${day(-1)}`, 200, []],
    ['cashier, today', s.cashierToken, `?from=${day(0)}&to=${day(0)}`, 200, [first._id]],
    ['not a date', s.token, '?from=2024-02-30', 400, 'from must be a date as YYYY-MM-DD'],
    ['not a date either', s.token, '?to=yesterday', 400, 'to must be a date as YYYY-MM-DD'],
    ['backwards', s.token, `?from=${day(0)}&to=${day(-1)}`, 400, 'to must not be before from'],
    ['too long', s.token, '?from=2023-01-01&to=2024-01-02', 400, 'The date range may span at most 366 days'],
  ];
  for (const [name, token, query, status, want] of cases) {
    const res = await t.api('GET', `/shifts${query}`, { token });
    assert.equal(res.status, status, `${name}: ${res.text}`);
    if (status === 200) assert.deepEqual(ids(res.body), want, name);
    else assert.equal(res.body.message, want, name);
  }
  const listed = (await t.api('GET', '/shifts', { token: s.token })).body;
  assert.deepEqual(listed[1].user, { _id: other.user._id, name: 'Leaver' });
  assert.deepEqual([listed[1].openingFloat, listed[1].report.expectedCash], [10, 10]);
  assert.equal((await t.api('GET', `/shifts/${second._id}`, { token: s.token })).status, 200);
  assert.equal((await t.api('GET', `/shifts/${third._id}`, { token: s.cashierToken })).status, 404);
});

test('another shop\'s users can neither see nor touch a shift', async () => {
  const a = await t.shop({ cashier: true });
  const b = await t.shop({ cashier: true });
  const shift = await open(a.cashierToken, { openingCount: { 10: 1 } });
  for (const token of [b.token, b.cashierToken]) {
    const tries = [
      ['GET', `/shifts/${shift._id}`],
      ['POST', `/shifts/${shift._id}/entries`, { kind: 'cash_out', amount: 10, reason: 'Taken' }],
      ['POST', `/shifts/${shift._id}/close`, { countedCount: {} }],
    ];
    for (const [method, p, body] of tries) {
      const res = await t.api(method, p, { token, body });
      assert.deepEqual([res.status, res.body.message], [404, 'Shift not found'], `${method} ${p}`);
    }
    assert.deepEqual((await t.api('GET', '/shifts', { token })).body, []);
  }
  const still = (await t.api('GET', '/shifts/current', { token: a.cashierToken })).body;
  assert.deepEqual([still.status, still.entries], ['open', []]);
});

test('a retried entry or close under the same Idempotency-Key happens once', async () => {
  const s = await t.shop({ cashier: true });
  const shift = await open(s.cashierToken, { openingCount: { 100: 1 } });
  const send = (p, body, key) => t.api('POST', p, { token: s.cashierToken, body, headers: { 'idempotency-key': key } });
  const cashIn = { kind: 'cash_in', amount: 50, reason: 'Float top-up' };
  const first = await send(`/shifts/${shift._id}/entries`, cashIn, 'entry-1');
  const again = await send(`/shifts/${shift._id}/entries`, cashIn, 'entry-1');
  assert.deepEqual([first.status, again.status, again.headers.get('idempotent-replayed')], [201, 201, 'true']);
  assert.deepEqual(again.body, first.body);
  const closed = await send(`/shifts/${shift._id}/close`, { countedCount: { 100: 1, 50: 1 } }, 'close-1');
  const closedAgain = await send(`/shifts/${shift._id}/close`, { countedCount: { 100: 1, 50: 1 } }, 'close-1');
  assert.deepEqual([closed.status, closedAgain.status], [200, 200]);
  assert.deepEqual(closedAgain.body, closed.body);
  assert.deepEqual([closed.body.entries.length, closed.body.report.expectedCash, closed.body.report.difference], [1, 150, 0]);
});

test('a data folder from before shifts gains their tables on start', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-shifts-'));
  try {
    const file = path.join(dir, 'quivo.db');
    const { db: old } = openDatabase(file);
    old.exec('DROP TABLE shift_entries; DROP TABLE shifts; DROP INDEX orders_booked_by; DROP INDEX orders_returned;');
    old.close();
    const { db, fresh } = openDatabase(file);
    assert.equal(fresh, false);
    const names = db.prepare("SELECT name FROM sqlite_master WHERE name LIKE 'shift%' OR name LIKE 'orders_%'").all().map((r) => r.name);
    for (const n of ['shifts', 'shift_entries', 'shifts_open', 'orders_booked_by', 'orders_returned']) assert.ok(names.includes(n), n);
    db.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a shift counts sales by when they were booked: a held order when completed, an offline sale by its soldAt', async () => {
  const s = await t.shop({ cashier: true });
  const tea = await t.product(s.token, { name: 'Tea', price: 100, gstRate: 5, stock: 100 });
  const iso = (ms) => new Date(ms).toISOString();
  // Held before the shift, completed in it: the completion is the booking.
  const held = await t.api('POST', '/orders', {
    token: s.cashierToken, body: { ...bill(tea, 2, { tax: 10 }), status: 'hold', paymentMethod: undefined, payedAmount: undefined },
  });
  assert.equal(held.status, 201, held.text);
  await nextMs();
  const shift = await open(s.cashierToken, { openingCount: { 500: 1 } });
  const openedAt = Date.parse(shift.openedAt);
  const done = await t.api('PUT', `/orders/${held.body._id}`, { token: s.cashierToken, body: bill(tea, 2, { tax: 10 }) });
  assert.equal(done.status, 200, done.text);
  // Sent now from the offline queue: one sold before the shift opened, one inside it.
  await sell(s.cashierToken, bill(tea, 1, { tax: 5, soldAt: iso(openedAt - 60e3) }));
  await nextMs();
  await sell(s.cashierToken, bill(tea, 1, { tax: 5, method: 'Card', soldAt: iso(openedAt + 1) }));
  const closed = await close(s.cashierToken, shift, { 500: 1, 200: 1 });
  assert.deepEqual([closed.report.sales, closed.report.salesTotal, closed.report.byMethod.Cash, closed.report.byMethod.Card],
    [2, 315, 210, 105]);
  assert.deepEqual([closed.report.expectedCash, closed.report.difference], [710, -10]);

  // A queued sale that reaches the server after the close, sold inside the shift, leaves the
  // closed report as it was: the till sends its queue before it closes.
  await nextMs();
  await sell(s.cashierToken, bill(tea, 1, { tax: 5, soldAt: iso(openedAt + 2) }));
  assert.deepEqual((await t.api('GET', `/shifts/${shift._id}`, { token: s.cashierToken })).body.report, closed.report);
});

test('an entry made offline keeps its moment; one in the future is refused, one before the opening counts from it', async () => {
  const s = await t.shop({ cashier: true });
  const iso = (ms) => new Date(ms).toISOString();
  const shift = await open(s.cashierToken, { openingCount: { 500: 1 } });
  const openedAt = Date.parse(shift.openedAt);
  const cases = [
    [{ kind: 'cash_out', amount: 100, reason: 'Bank', at: iso(openedAt + 1) }, 201, null],
    [{ kind: 'no_sale', at: iso(openedAt + 2) }, 201, null],
    // The till's clock may run a little ahead, as it may for a sale's soldAt.
    [{ kind: 'cash_in', amount: 20, reason: 'Change', at: iso(Date.now() + 60e3) }, 201, null],
    [{ kind: 'cash_in', amount: 20, reason: 'Change', at: iso(Date.now() + 3600e3) }, 400, /at is in the future/],
    // A till's clock behind the server's: the entry counts from the opening, not refused for good.
    [{ kind: 'cash_in', amount: 5, reason: 'Early', at: iso(openedAt - 60e3) }, 201, null, shift.openedAt],
    [{ kind: 'cash_in', amount: 20, reason: 'Change', at: '2026-02-30T10:00:00Z' }, 400, /at must be a date and time/],
    [{ kind: 'cash_in', amount: 20, reason: 'Change', at: 17 }, 400, /at must be a date and time/],
  ];
  const kept = [];
  for (const [body, status, message, at = body.at] of cases) {
    const res = await t.api('POST', `/shifts/${shift._id}/entries`, { token: s.cashierToken, body });
    assert.equal(res.status, status, `${JSON.stringify(body)}: ${res.text}`);
    if (message) assert.match(res.body.message, message);
    else {
      assert.equal(res.body.at, at);
      kept.push(at);
    }
  }
  const now = (await t.api('GET', `/shifts/${shift._id}`, { token: s.cashierToken })).body;
  assert.deepEqual(now.entries.map((e) => e.at).sort(), kept.sort());
  assert.deepEqual([now.report.cashOut, now.report.cashIn, now.report.noSales], [100, 25, 1]);
  // Without `at` an entry is made now, as before.
  const plain = await entry(s.cashierToken, shift, { kind: 'no_sale' });
  assert.ok(Math.abs(Date.parse(plain.at) - Date.now()) < 60e3);
});

test('a close made offline counts the sales booked up to its moment, and never closes before its last entry', async () => {
  const s = await t.shop({ cashier: true });
  const tea = await t.product(s.token, { name: 'Tea', price: 100, gstRate: 0, stock: 100 });
  const iso = (ms) => new Date(ms).toISOString();
  const shift = await open(s.cashierToken, { openingCount: { 500: 1 } });
  const openedAt = Date.parse(shift.openedAt);
  const closedAt = openedAt + 10e3;
  // The queue sends in order: a sale, a cash out, then the close, each made offline.
  await sell(s.cashierToken, bill(tea, 2, { soldAt: iso(openedAt + 1e3) }));
  await entry(s.cashierToken, shift, { kind: 'cash_out', amount: 50, reason: 'Bank', at: iso(openedAt + 2e3) });
  // A sale booked at a moment after the close (another till's queue, sent later) is not this shift's.
  await sell(s.cashierToken, bill(tea, 1, { soldAt: iso(closedAt + 1e3) }));
  const future = await t.api('POST', `/shifts/${shift._id}/close`,
    { token: s.cashierToken, body: { countedCount: { 500: 1 }, closedAt: iso(Date.now() + 3600e3) } });
  assert.equal(future.status, 400, future.text);
  assert.match(future.body.message, /closedAt is in the future/);
  assert.equal((await t.api('GET', `/shifts/${shift._id}`, { token: s.cashierToken })).body.status, 'open');

  const body = { countedCount: { 500: 1, 100: 1, 50: 1 }, closedAt: iso(closedAt) };
  const send = (key) => t.api('POST', `/shifts/${shift._id}/close`, { token: s.cashierToken, body, headers: { 'idempotency-key': key } });
  const closed = await send('queued-close-1');
  assert.equal(closed.status, 200, closed.text);
  assert.deepEqual([closed.body.closedAt, closed.body.report.to], [iso(closedAt), iso(closedAt)]);
  assert.deepEqual([closed.body.report.sales, closed.body.report.salesTotal, closed.body.report.cashOut],
    [1, 200, 50]);
  assert.deepEqual([closed.body.report.expectedCash, closed.body.report.difference], [650, 0]);
  // Sent again (the answer was lost): the same close, once.
  const again = await send('queued-close-1');
  assert.deepEqual([again.status, again.headers.get('idempotent-replayed')], [200, 'true']);
  assert.deepEqual(again.body, closed.body);
  const late = await t.api('POST', `/shifts/${shift._id}/entries`, {
    token: s.cashierToken, body: { kind: 'no_sale', at: iso(closedAt + 2e3) },
  });
  assert.deepEqual([late.status, late.body.message], [409, 'This shift is closed']);
});

test('a queued entry sent again under its key is booked once', async () => {
  const s = await t.shop({ cashier: true });
  const shift = await open(s.cashierToken, { openingCount: { 100: 1 } });
  const body = { kind: 'cash_in', amount: 50, reason: 'Float', at: new Date(Date.parse(shift.openedAt) + 1).toISOString() };
  const send = () => t.api('POST', `/shifts/${shift._id}/entries`, { token: s.cashierToken, body, headers: { 'idempotency-key': 'queued-entry' } });
  const first = await send();
  const again = await send();
  assert.deepEqual([first.status, again.status, again.headers.get('idempotent-replayed')], [201, 201, 'true']);
  const now = (await t.api('GET', `/shifts/${shift._id}`, { token: s.cashierToken })).body;
  assert.deepEqual([now.entries.length, now.entries[0].at, now.report.cashIn], [1, body.at, 50]);
});

test('a shift opened offline keeps its moment; one in the future is refused, one over the last shift starts at its close', async () => {
  const s = await t.shop({ cashier: true });
  const iso = (ms) => new Date(ms).toISOString();
  const first = await open(s.cashierToken, { openingCount: { 100: 1 } });
  const closed = await close(s.cashierToken, first, { 100: 1 });
  const refused = [
    [{ openedAt: iso(Date.now() + 3600e3) }, /openedAt is in the future/],
    [{ openedAt: 'soon' }, /openedAt must be a date and time/],
  ];
  for (const [extra, message] of refused) {
    const res = await t.api('POST', '/shifts', { token: s.cashierToken, body: { openingCount: { 500: 1 }, ...extra } });
    assert.equal(res.status, 400, res.text);
    assert.match(res.body.message, message);
  }
  const at = iso(Date.parse(closed.closedAt) + 1);
  const send = () => t.api('POST', '/shifts', { token: s.cashierToken, body: { openingCount: { 500: 1 }, openedAt: at }, headers: { 'idempotency-key': 'queued-open' } });
  const opened = await send();
  const again = await send();
  assert.deepEqual([opened.status, again.status, again.headers.get('idempotent-replayed')], [201, 201, 'true']);
  assert.deepEqual([opened.body.openedAt, opened.body.report.from, again.body._id], [at, at, opened.body._id]);
  // Entries made offline after it are taken from that moment on.
  await entry(s.cashierToken, opened.body, { kind: 'no_sale', at: iso(Date.parse(at) + 1) });
});

test('a till whose clock runs behind the server\'s: its queued close before the last entry closes at that entry', async () => {
  const s = await t.shop({ cashier: true });
  const iso = (ms) => new Date(ms).toISOString();
  const shift = await open(s.cashierToken, { openingCount: { 500: 1 } });
  // Made online (server time), then the till goes offline and closes by its own, slower clock.
  const out = await entry(s.cashierToken, shift, { kind: 'cash_out', amount: 50, reason: 'Bank' });
  const closedAt = iso(Date.parse(out.at) - 120e3);
  const body = { countedCount: { 100: 4, 50: 1 }, closedAt };
  const res = await t.api('POST', `/shifts/${shift._id}/close`, { token: s.cashierToken, body, headers: { 'idempotency-key': 'slow-clock-close' } });
  assert.equal(res.status, 200, res.text);
  assert.equal(res.body.closedAt, out.at);
  assert.deepEqual([res.body.report.cashOut, res.body.report.expectedCash, res.body.report.difference], [50, 450, 0]);
  // A shift opened offline by that clock, before the close: it starts at the close.
  const reopened = await t.api('POST', '/shifts', { token: s.cashierToken, body: { openingCount: { 500: 1 }, openedAt: iso(Date.parse(out.at) - 60e3) } });
  assert.equal(reopened.status, 201, reopened.text);
  assert.equal(reopened.body.openedAt, out.at);
});
