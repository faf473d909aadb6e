'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

test('partial receiving raises stock, never goes above the order and moves the status on', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 1 });
  const q = await t.product(s.token, { name: 'Rice', stock: 0 });
  const sup = (await t.api('POST', '/supplier', { token: s.token, body: { userId: s.owner._id, company: 'Metro', name: 'Ajay', phone: '98', email: '' } })).body;
  const created = await t.api('POST', '/purchaseOrders', {
    token: s.token,
    body: { supplierId: sup._id, orderItems: [{ product_id: p._id, unit_price: 10, ordered_qty: 5 }, { product_id: q._id, unit_price: 2.5, ordered_qty: 4 }] },
  });
  assert.equal(created.status, 201);
  const po = created.body;
  assert.equal(po.status, 'pending');
  assert.match(po.order_no, /^PO-\d+$/);
  assert.deepEqual(po.supplier, { supplier_id: sup._id, name: 'Metro', phone: '98' });
  assert.equal(po.total_order_price, 60);

  const receive = (items) => t.api('PUT', `/purchaseOrders/${po._id}/receive`, { token: s.token, body: { items } });
  const steps = [
    { items: [{ product_id: p._id, received_qty: 3 }], status: 200, po: 'partial', stock: [4, 0] },
    { items: [{ product_id: p._id, received_qty: 3 }], status: 400, po: 'partial', stock: [4, 0] },
    { items: [{ product_id: p._id, received_qty: 2 }, { product_id: q._id, received_qty: 9 }], status: 400, po: 'partial', stock: [4, 0] },
    { items: [{ product_id: p._id, received_qty: 0 }], status: 400, po: 'partial', stock: [4, 0] },
    { items: [{ product_id: p._id, received_qty: 2 }, { product_id: q._id, received_qty: 4 }], status: 200, po: 'completed', stock: [6, 4] },
    { items: [{ product_id: q._id, received_qty: 1 }], status: 400, po: 'completed', stock: [6, 4] },
  ];
  for (const [i, step] of steps.entries()) {
    const res = await receive(step.items);
    assert.equal(res.status, step.status, `step ${i}: ${res.text}`);
    const now = (await t.api('GET', `/purchaseOrders/${po._id}`, { token: s.token })).body;
    assert.equal(now.status, step.po, `step ${i}`);
    const stocks = await Promise.all([p, q].map(async (x) => (await t.api('GET', `/products/${x._id}`, { token: s.token })).body.stock));
    assert.deepEqual(stocks, step.stock, `step ${i}: stock`);
  }

  const list = await t.api('GET', '/purchaseOrders?page=1&limit=10&sortBy=createdAt&sortOrder=desc&status=completed', { token: s.token });
  assert.deepEqual(list.body.purchaseOrders.map((x) => x._id), [po._id]);
  assert.equal(list.body.totalCount, 1);
  const none = await t.api('GET', '/purchaseOrders?page=1&limit=10&sortBy=createdAt&sortOrder=desc&status=pending', { token: s.token });
  assert.equal(none.body.purchaseOrders.length, 0);
});

test('a purchase order PDF is a real PDF document', async () => {
  const s = await t.shop();
  const p = await t.product(s.token);
  const sup = (await t.api('POST', '/supplier', { token: s.token, body: { company: 'Acme', name: '', phone: '', email: '' } })).body;
  const po = (await t.api('POST', '/purchaseOrders', { token: s.token, body: { supplierId: sup._id, orderItems: [{ product_id: p._id, unit_price: 3, ordered_qty: 2 }] } })).body;
  const res = await fetch(`${t.url}/api/purchaseOrders/${po._id}/pdf`, { headers: { authorization: `Bearer ${s.token}` } });
  assert.equal(res.status, 200);
  assert.equal(res.headers.get('content-type'), 'application/pdf');
  const buf = Buffer.from(await res.arrayBuffer());
  assert.equal(buf.subarray(0, 5).toString(), '%PDF-');
  assert.match(buf.subarray(-8).toString(), /%%EOF/);
});

test('suppliers: create, update, delete; a nameless supplier is refused', async () => {
  const s = await t.shop();
  assert.equal((await t.api('POST', '/supplier', { token: s.token, body: { company: '', name: '', phone: '', email: '' } })).status, 400);
  const sup = (await t.api('POST', '/supplier', { token: s.token, body: { company: 'Acme', name: 'Z', phone: '1', email: 'a@b.c' } })).body;
  const up = await t.api('PUT', `/supplier/${sup._id}`, { token: s.token, body: { company: 'Acme Ltd', name: 'Z', phone: '2', email: '' } });
  assert.equal(up.body.company, 'Acme Ltd');
  assert.equal((await t.api('DELETE', `/supplier/${sup._id}`, { token: s.token })).status, 200);
  assert.deepEqual((await t.api('GET', '/supplier', { token: s.token })).body, []);
});
