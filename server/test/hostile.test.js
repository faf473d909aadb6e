'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const net = require('node:net');
const { boot, sale } = require('./helpers');

let t;
before(async () => { t = await boot({ headersTimeout: 300, requestTimeout: 600 }); });
after(() => t.close());

test('out-of-range pages and date ranges answer 400 with a message', async () => {
  const s = await t.shop();
  const op = t.srv.ctx.auth.newUser({ name: 'Op', email: `op${Date.now()}@x.in`, password: 'secret9', role: 'super_admin' });
  const opToken = t.srv.ctx.auth.sign(op);
  const longAgo = encodeURIComponent('1000-01-01');
  const cases = [
    ['/products?page=100000000000000000000&limit=20', s.token, /page must be a whole number from 1 to 100000/],
    ['/products?page=-3', s.token, /page must be/],
    ['/purchaseOrders?page=1e21&limit=10', s.token, /page must be/],
    ['/super-admin/admins?page=99999999999&limit=20', opToken, /page must be/],
    [`/analytics/sales?startDate=${longAgo}`, s.token, /at most 366 days/],
    [`/analytics/sales/summary?startDate=${longAgo}&endDate=${encodeURIComponent('9999-12-31')}`, s.token, /at most 366 days/],
    [`/analytics/sales?startDate=${encodeURIComponent('2025-02-01')}&endDate=${encodeURIComponent('2025-01-01')}`, s.token, /before startDate/],
  ];
  for (const [path, token, message] of cases) {
    const res = await t.api('GET', path, { token });
    assert.equal(res.status, 400, `${path}: ${res.text}`);
    assert.match(res.body.message, message, path);
  }
  const year = await t.api('GET', `/analytics/sales?startDate=${encodeURIComponent('2024-01-01')}&endDate=${encodeURIComponent('2024-12-31T23:59:59')}`, { token: s.token });
  assert.equal(year.body.dailySales.length, 366, 'a whole (leap) year is fine');
});

test('no hostile input gets a 500', async () => {
  const s = await t.shop({ cashier: true });
  const p = await t.product(s.token, { stock: 50 });
  const c = await t.customer(s.token);
  const sup = (await t.api('POST', '/supplier', { token: s.token, body: { company: 'Acme', name: '', phone: '', email: '' } })).body;
  const po = (await t.api('POST', '/purchaseOrders', { token: s.token, body: { supplierId: sup._id, orderItems: [{ product_id: p._id, unit_price: 5, ordered_qty: 2 }] } })).body;
  const o = (await t.api('POST', '/orders', { token: s.token, body: sale(p, 1) })).body;
  const json = { 'content-type': 'application/json' };
  const requests = [
    ['GET', '/purchaseOrders?sortBy=__proto__&sortOrder=asc'], ['GET', '/purchaseOrders?sortBy=constructor'],
    ['GET', '/purchaseOrders?page=1&page=2&limit=x'], ['GET', '/products?page[]=1&limit[]=2'],
    ['GET', '/orders?startDate=not-a-date'], ['GET', '/orders?limit=1e400&status[]=x&customerPhone[]=1'],
    ['GET', `/orders?startDate=${encodeURIComponent('+275760-09-13T00:00:00.000Z')}`],
    ['GET', '/customers?keyword=%25%5C_'], ['GET', '/customers?keyword[$ne]=1'],
    ['GET', '/app-updates/check?version[]=1&buildNumber=1e999'],
    ['POST', '/analytics/profit', { startDate: { $gt: '' }, endDate: [1] }],
    ['POST', '/analytics/profit', { startDate: '0001-01-01', endDate: '9999-12-31' }],
    ['POST', '/orders', { ...sale(p, 1), orderItems: [{ product: { $ne: 1 }, qty: 1, price: 100 }] }],
    ['POST', '/orders', { ...sale(p, 1), customerInfo: { name: ['x'], phone: 5 } }],
    ['POST', '/orders', null, JSON.stringify(sale(p, 1, { totalPrice: 1 })).replace('{', '{"__proto__":{"polluted":1},"constructor":{"prototype":{"polluted":1}},')],
    ['POST', '/orders', { ...sale(p, 1), orderItems: [{ product: p._id, qty: 1e300, price: 1e-300 }] }],
    ['PUT', `/orders/${o._id}`, { customerInfo: 'x', status: { toString: 1 } }],
    ['PUT', `/orders/${encodeURIComponent('../../x')}/return`, {}],
    ['POST', '/customers', { name: 'A', mobile: ['9800000000'], address: { addressLine: { x: 1 } } }],
    ['PUT', `/customers/${c._id}`, { mobile: 1e21, email: 42 }],
    ['POST', '/products', { name: 'X', price: '1e400', productCode: 'P-9999999999999', stock: -1 }],
    ['PUT', `/products/${p._id}`, { gstRate: Infinity, lowStockAlert: 1.5, sale_unit: {} }],
    ['PUT', `/purchaseOrders/${po._id}/receive`, { items: [{ product_id: [p._id], received_qty: '1' }] }],
    ['POST', '/purchaseOrders', { supplierId: sup._id, orderItems: [{ product_id: p._id, unit_price: 1e9, ordered_qty: 1e7 }] }],
    ['POST', '/categories', { name: { length: 5 } }],
    ['PUT', '/auth/cashiers/nope/password', { password: ['secret1'] }],
    ['POST', '/orders', null, '"just a string"'],
    ['POST', '/orders', null, '{"a":1}{"b":2}'],
    ['POST', '/orders', null, '\u0000\u0001'],
    ['POST', '/orders', null, Buffer.from([0xff, 0xfe, 0x7b, 0x7d])],
  ];
  for (const [method, path, body, raw] of requests) {
    for (const token of [s.token, s.cashierToken, undefined]) {
      const opts = raw !== undefined ? { token, raw, headers: json } : { token, body };
      const res = await t.api(method, path, opts);
      assert.ok(res.status < 500, `${method} ${path} ${raw ?? JSON.stringify(body)}: ${res.status} ${res.text}`);
      assert.equal(typeof res.body?.message === 'string' || res.status < 300, true, `${method} ${path}: answered ${res.text}`);
    }
  }
  assert.equal({}.polluted, undefined);
  assert.equal((await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock, 49);
});

// Opens a raw connection, writes `chunks` one every `gapMs`, and resolves
// with what the server answered once it closed the connection.
function trickle(url, chunks, gapMs) {
  const { port } = new URL(url);
  return new Promise((resolve, reject) => {
    const sock = net.connect(port, '127.0.0.1');
    let answer = '';
    let i = 0;
    const timer = setInterval(() => {
      if (i < chunks.length && !sock.destroyed) sock.write(chunks[i++]);
    }, gapMs);
    const deadline = setTimeout(() => { sock.destroy(); reject(new Error('the server kept the connection open')); }, 10000);
    sock.on('data', (d) => { answer += d; });
    sock.on('close', () => { clearInterval(timer); clearTimeout(deadline); resolve(answer); });
    sock.on('error', () => {});
  });
}

test('clients that trickle their headers or body are cut off', async () => {
  const slowHeaders = 'GET /health HTTP/1.1\r\nHost: x\r\nX-Slow: 1234567890123456789012345678901234567890\r\n\r\n'.split('');
  const body = JSON.stringify({ email: 'a@b.c', password: 'secret1' });
  const slowBody = [`POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: ${body.length}\r\n\r\n`, ...body.split('')];
  for (const [name, chunks] of [['headers', slowHeaders], ['body', slowBody]]) {
    const answer = await trickle(t.url, chunks, 100);
    assert.match(answer, /^HTTP\/1\.1 408/, `${name}: ${answer}`);
  }
});

test('JSON only in UTF-8: nesting hidden by another charset never reaches the sale routes', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 5 });
  const held = (await t.api('POST', '/orders', { token: s.token, body: { ...sale(p, 1), status: 'hold' } })).body;
  const n = 100000;
  // In UTF-7 every bracket is "+AFs-"; in UTF-16LE "∀" is the bytes 00 22, a quote to a byte scan.
  const bodies = {
    'utf-7': Buffer.from(`{"a":${'+AFs-'.repeat(n)}${'+AF0-'.repeat(n)}}`, 'latin1'),
    'utf-16le': Buffer.from(`{"x":"∀","a":${'['.repeat(n)}${']'.repeat(n)}}`, 'utf16le'),
    'UTF-16': Buffer.from(`\ufeff{"a":1}`, 'utf16le'),
    latin1: Buffer.from('{"a":"é"}', 'latin1'),
  };
  for (const [charset, raw] of Object.entries(bodies)) {
    for (const [method, path] of [['POST', '/orders'], ['PUT', `/orders/${held._id}`]]) {
      const res = await t.api(method, path, {
        token: s.token, raw, headers: { 'content-type': `application/json; charset=${charset}`, 'idempotency-key': `k-${charset}-${method}` },
      });
      assert.equal(res.status, 415, `${charset} ${method}: ${res.text}`);
      assert.match(res.body.message, /UTF-8/, charset);
    }
  }
  for (const charset of ['utf-8', 'UTF-8', '"utf-8"']) {
    const res = await t.api('POST', '/orders', { token: s.token, raw: JSON.stringify(sale(p, 1)), headers: { 'content-type': `application/json; charset=${charset}` } });
    assert.equal(res.status, 201, `${charset}: ${res.text}`);
  }
});

test('text with a lone surrogate is refused, so what is stored is valid UTF-8', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { stock: 5 });
  const lone = ['\ud800', 'a\udc00b', 'x\udbff'];
  const routes = [
    ['POST', '/customers', (v) => ({ name: v, mobile: '9800000009' }), 'name'],
    ['POST', '/products', (v) => ({ name: 'Soap', price: 1, sku: v }), 'sku'],
    ['POST', '/orders', (v) => sale(p, 1, { customerInfo: { name: v, phone: '' } }), 'customerInfo.name'],
    ['POST', '/supplier', (v) => ({ company: 'Acme', address: { v } }), 'address.v'],
    ['POST', '/categories', (v) => ({ [`k${v}`]: 1, name: 'C' }), 'k'],
  ];
  for (const [method, path, body, field] of routes) {
    for (const v of lone) {
      const res = await t.api(method, path, { token: s.token, body: body(v) });
      assert.equal(res.status, 400, `${path} ${JSON.stringify(v)}: ${res.text}`);
      assert.match(res.body.message, /surrogate/, path);
      assert.ok(res.body.message.includes(field), `${path}: ${res.body.message}`);
    }
  }
  // Pairs are fine, and cutting a long value to its limit never splits one.
  const emoji = '\u{1F600}';
  const c = await t.api('POST', '/customers', { token: s.token, body: { name: `Asha ${emoji}`, mobile: '9800000010', address: `${'a'.repeat(499)}${emoji}` } });
  assert.equal(c.status, 201, c.text);
  assert.equal(c.body.name, `Asha ${emoji}`);
  const q = await t.api('POST', '/products', { token: s.token, body: { name: 'Soap', price: 1, sku: `${'1'.repeat(99)}${emoji}` } });
  assert.equal(q.status, 201, q.text);
  const stored = [
    t.srv.db.prepare('SELECT address AS v FROM customers WHERE id = ?').get(c.body._id).v,
    t.srv.db.prepare('SELECT sku AS v FROM products WHERE id = ?').get(q.body._id).v,
  ];
  for (const v of stored) assert.ok(v.isWellFormed() && !v.includes('\ufffd'), JSON.stringify(v.slice(-4)));
});
