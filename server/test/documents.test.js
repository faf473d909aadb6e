'use strict';
// Invoice and credit-note numbers: their form, one document per number in a shop, and a till's series.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot, sale } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

const sell = (s, p, fields = {}, headers = {}) => t.api('POST', '/orders', { token: s.token, body: sale(p, 1, fields), headers });
const giveBack = (s, o, body) => t.api('PUT', `/orders/${o._id}/return`, { token: s.token, body });
const FORMAT = 'invoiceNo must be at most 16 letters, digits, - or /';

test('invoice numbers: their form, and each used once in a shop', async (tc) => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 100 });
  await tc.test('form', async () => {
    const cases = [
      ['series with year', 'A/2026-27/00042', 201],
      ['sixteen characters', 'ABCDEFGH/1234-56', 201],
      ['plain digits', '17', 201],
      ['empty: no number', '', 201, null],
      ['seventeen characters', 'ABCDEFGH/1234-567', 400],
      ['a space', 'A 1', 400],
      ['an underscore', 'A_1', 400],
      ['a backslash', 'A\\1', 400],
      ['a number', 42, 400],
      ['non-ASCII digits', 'A/१२', 400],
    ];
    for (const [name, invoiceNo, status, answered = invoiceNo] of cases) {
      const res = await sell(s, p, { invoiceNo });
      assert.equal(res.status, status, `${name}: ${res.text}`);
      if (status === 201) assert.equal(res.body.invoiceNo, answered ?? undefined, name);
      else assert.equal(res.body.message, FORMAT, name);
    }
    const plain = await sell(s, p);
    assert.equal('invoiceNo' in plain.body, false, 'a sale without one answers no key');
  });

  await tc.test('a number taken, by an invoice or a credit note, in any case, is refused; other shops are apart', async () => {
    const first = await sell(s, p, { invoiceNo: 'B/7' });
    assert.equal(first.status, 201);
    const returned = await giveBack(s, first.body, { creditNoteNo: 'CN/1' });
    assert.equal(returned.status, 200, returned.text);
    const stock = (await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock;
    for (const [no, message] of [['B/7', 'Invoice number B/7 is already used'], ['b/7', 'Invoice number b/7 is already used'], ['CN/1', 'Invoice number CN/1 is already used']]) {
      const dup = await sell(s, p, { invoiceNo: no });
      assert.equal(dup.status, 409, no);
      assert.equal(dup.body.message, message);
    }
    assert.equal((await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock, stock, 'a refused number books nothing');
    const other = await t.shop();
    const op = await t.product(other.token);
    assert.equal((await sell(other, op, { invoiceNo: 'B/7' })).status, 201, 'numbers belong to their shop');
    // A sale refused for another reason does not keep the number it named.
    const tooMany = await t.api('POST', '/orders', { token: s.token, body: sale(p, 1000, { invoiceNo: 'B/8' }) });
    assert.equal(tooMany.status, 400);
    assert.equal((await sell(s, p, { invoiceNo: 'B/8' })).status, 201);
  });

  await tc.test('a held order completed with a number takes it; a replay of the sale answers as before', async () => {
    const held = await t.api('POST', '/orders', { token: s.token, body: sale(p, 1, { status: 'hold', invoiceNo: 'H/1' }) });
    assert.equal('invoiceNo' in held.body, false, 'a held cart is no invoice yet');
    const key = { 'idempotency-key': 'till-A-sale-9' };
    const done = await t.api('PUT', `/orders/${held.body._id}`, { token: s.token, body: sale(p, 1, { invoiceNo: 'H/1' }), headers: key });
    assert.equal(done.status, 200, done.text);
    assert.equal(done.body.invoiceNo, 'H/1');
    const replay = await t.api('PUT', `/orders/${held.body._id}`, { token: s.token, body: sale(p, 1, { invoiceNo: 'H/1' }), headers: key });
    assert.equal(replay.status, 200);
    assert.equal(replay.headers.get('idempotent-replayed'), 'true');
    assert.deepEqual(replay.body, done.body);

    const posted = await sell(s, p, { invoiceNo: 'H/2' }, { 'idempotency-key': 'till-A-sale-10' });
    const again = await sell(s, p, { invoiceNo: 'H/2' }, { 'idempotency-key': 'till-A-sale-10' });
    assert.equal(again.status, 201);
    assert.deepEqual(again.body, posted.body);
    const changed = await sell(s, p, { invoiceNo: 'H/3' }, { 'idempotency-key': 'till-A-sale-10' });
    assert.equal(changed.status, 422, 'a changed sale under a used reference answers as it always has');
    assert.equal(changed.body.order.invoiceNo, 'H/2');
  });
});

test('a return issues its credit note; a refused one leaves the sale unreturned', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 10 });
  const a = (await sell(s, p, { invoiceNo: 'A/1' })).body;
  const b = (await sell(s, p, { invoiceNo: 'A/2' })).body;
  const c = (await sell(s, p)).body;
  const refusals = [
    [a, { creditNoteNo: 'A/2' }, 409, 'Credit note number A/2 is already used'],
    [a, { creditNoteNo: 'CN 1' }, 400, 'creditNoteNo must be at most 16 letters, digits, - or /'],
  ];
  for (const [order, body, status, message] of refusals) {
    const res = await giveBack(s, order, body);
    assert.equal(res.status, status, res.text);
    assert.equal(res.body.message, message);
  }
  assert.equal((await t.api('GET', `/orders/${a._id}`, { token: s.token })).body.status, 'completed');
  assert.equal((await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock, 7, 'no stock came back');

  const returned = await giveBack(s, a, { creditNoteNo: 'CN/1' });
  assert.equal(returned.status, 200, returned.text);
  assert.deepEqual([returned.body.status, returned.body.invoiceNo, returned.body.creditNoteNo], ['returned', 'A/1', 'CN/1']);
  assert.equal((await t.api('GET', `/orders/${a._id}`, { token: s.token })).body.creditNoteNo, 'CN/1');
  // Without a body or a number, a return is what it was.
  const bare = await t.api('PUT', `/orders/${c._id}/return`, { token: s.token });
  assert.equal(bare.status, 200, bare.text);
  assert.equal('creditNoteNo' in bare.body, false);
  assert.equal((await giveBack(s, b, { creditNoteNo: 'CN/1' })).status, 409);
});

test("a till's series: the highest number under a prefix, from invoices and credit notes, digits only", async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 100 });
  const last = async (prefix) => t.api('GET', `/orders/document-series/last?prefix=${encodeURIComponent(prefix)}`, { token: s.token });
  assert.deepEqual((await last('A/2026-27/')).body, { prefix: 'A/2026-27/', last: null, number: 0 }, 'a new series');

  for (const no of ['A/2026-27/00009', 'A/2026-27/00042', 'A/2026-27/00040', 'A/2026-27/0099X', 'A/2026-27/', 'A/2025-26/00500', 'B/2026-27/00077']) {
    assert.equal((await sell(s, p, { invoiceNo: no })).status, 201, no);
  }
  const sold = (await sell(s, p, { invoiceNo: 'C/2026-27/00003' })).body;
  await giveBack(s, sold, { creditNoteNo: 'A/2026-27/00043' });
  const other = await t.shop();
  await sell(other, await t.product(other.token), { invoiceNo: 'A/2026-27/00999' });

  const cases = [
    ['A/2026-27/', { last: 'A/2026-27/00043', number: 43 }], // a credit note in the series, letters and an empty rest ignored
    ['A/', { last: null, number: 0 }], // the rest after it holds - and /
    ['B/2026-27/', { last: 'B/2026-27/00077', number: 77 }],
    ['a/2026-27/', { last: 'A/2026-27/00043', number: 43 }],
    ['A/2026-27/0004', { last: 'A/2026-27/00043', number: 3 }],
    ['Z/', { last: null, number: 0 }],
  ];
  for (const [prefix, want] of cases) {
    const res = await last(prefix);
    assert.equal(res.status, 200, prefix);
    assert.deepEqual(res.body, { prefix, ...want }, prefix);
  }
  // A till's credit notes run in a series of their own beside its invoices.
  for (const no of ['A-CN/26-27/0001', 'A-CN/26-27/0002']) {
    const o = (await sell(s, p, { invoiceNo: `X/${no.slice(-1)}` })).body;
    assert.equal((await giveBack(s, o, { creditNoteNo: no })).status, 200, no);
  }
  assert.deepEqual((await last('A-CN/26-27/')).body, { prefix: 'A-CN/26-27/', last: 'A-CN/26-27/0002', number: 2 });
  assert.equal((await last('A/2026-27/')).body.number, 43, 'the invoice series does not see them');
  for (const q of ['', '?prefix=', '?prefix=A%20B', `?prefix=${'A'.repeat(17)}`]) {
    const res = await t.api('GET', `/orders/document-series/last${q}`, { token: s.token });
    assert.equal(res.status, 400, q);
  }
});
