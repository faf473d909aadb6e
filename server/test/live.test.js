'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { boot, sale } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

function connect(token, url = t.url) {
  const socket = io(url, { transports: ['websocket'], auth: { token }, reconnection: false, forceNew: true });
  const events = [];
  const waiters = [];
  for (const name of ['notifications:upsert', 'notifications:clear']) {
    socket.on(name, (payload) => {
      events.push([name, payload]);
      waiters.splice(0).forEach((w) => w());
    });
  }
  const next = (name) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${name} event`)), 3000);
    const check = () => {
      const i = events.findIndex((e) => e[0] === name);
      if (i >= 0) { clearTimeout(timer); resolve(events.splice(i, 1)[0][1]); } else waiters.push(check);
    };
    check();
  });
  const ready = new Promise((resolve, reject) => { socket.on('connect', resolve); socket.on('connect_error', reject); });
  return { socket, events, next, ready };
}

test('low stock is pushed to the shop when stock falls and cleared when it recovers', async () => {
  const a = await t.shop({ cashier: true });
  const b = await t.shop();
  const p = await t.product(a.token, { name: 'Milk', stock: 5, lowStockAlert: 3 });
  const live = connect(a.cashierToken);
  const other = connect(b.token);
  await Promise.all([live.ready, other.ready]);

  await t.api('POST', '/orders', { token: a.cashierToken, body: sale(p, 2) });
  const up = await live.next('notifications:upsert');
  assert.equal(up.notification.type, 'low_stock');
  assert.equal(up.notification.isActive, true);
  assert.equal(up.notification.productCount, 1);
  assert.deepEqual(up.notification.summary.products.map((x) => [x.name, x.stock, x.lowStockAlert]), [['Milk', 3, 3]]);

  const feed = await t.api('GET', '/notifications', { token: a.token });
  assert.equal(feed.body[0]._id, up.notification._id);
  const read = await t.api('PUT', `/notifications/${up.notification._id}/read`, { token: a.token, body: {} });
  assert.equal(read.body.isRead, true);

  await t.api('PUT', `/products/${p._id}`, { token: a.token, body: { stock: 20 } });
  assert.deepEqual(await live.next('notifications:clear'), { type: 'low_stock' });
  const after = (await t.api('PUT', '/notifications/read-all', { token: a.token, body: {} })).body;
  assert.equal(after[0].isActive, false);

  await new Promise((r) => setTimeout(r, 200));
  assert.deepEqual(other.events, [], 'another shop hears nothing');
  live.socket.close();
  other.socket.close();
});

test('deactivating, deleting or re-passwording a cashier ends their sessions at once', async () => {
  const actions = {
    deactivate: (s, id) => t.api('PUT', `/auth/cashiers/${id}`, { token: s.token, body: { isActive: false } }),
    'new password': (s, id) => t.api('PUT', `/auth/cashiers/${id}/password`, { token: s.token, body: { password: 'another1' } }),
    delete: (s, id) => t.api('DELETE', `/auth/cashiers/${id}`, { token: s.token }),
  };
  for (const [name, act] of Object.entries(actions)) {
    const s = await t.shop({ cashier: true });
    const p = await t.product(s.token, { stock: 5, lowStockAlert: 3 });
    const cashier = connect(s.cashierToken);
    const owner = connect(s.token);
    await Promise.all([cashier.ready, owner.ready]);
    const gone = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${name}: socket still open`)), 3000);
      cashier.socket.on('disconnect', (reason) => { clearTimeout(timer); resolve(reason); });
    });

    assert.equal((await act(s, s.cashier._id)).status, 200, name);
    assert.equal(await gone, 'io server disconnect', name);
    assert.equal((await t.api('GET', '/products', { token: s.cashierToken })).status, 401, `${name}: old token refused`);
    const again = connect(s.cashierToken);
    await assert.rejects(again.ready, name);
    again.socket.close();

    // The shop carries on: the owner still hears its notifications.
    await t.api('POST', '/orders', { token: s.token, body: sale(p, 2) });
    assert.equal((await owner.next('notifications:upsert')).notification.type, 'low_stock', name);
    assert.equal(cashier.events.length, 0, name);
    owner.socket.close();
  }
  // After a new password the cashier signs in again with it and gets a working token.
  const s = await t.shop({ cashier: true });
  await t.api('PUT', `/auth/cashiers/${s.cashier._id}/password`, { token: s.token, body: { password: 'another1' } });
  const login = await t.api('POST', '/auth/login', { body: { email: s.cashier.email, password: 'another1' } });
  assert.equal((await t.api('GET', '/products', { token: login.body.token })).status, 200);
});

test('the low-stock list stays exact when only the changed products are checked', async () => {
  const s = await t.shop();
  const mk = (name, stock) => t.product(s.token, { name, stock, lowStockAlert: 3 });
  const a = await mk('A', 5);
  const b = await mk('B', 10);
  const c = await mk('C', 2);
  const sup = (await t.api('POST', '/supplier', { token: s.token, body: { company: 'Acme' } })).body;
  const po = (await t.api('POST', '/purchaseOrders', { token: s.token, body: { supplierId: sup._id, orderItems: [{ product_id: a._id, unit_price: 1, ordered_qty: 9 }] } })).body;
  const sell = (p, qty) => t.api('POST', '/orders', { token: s.token, body: sale(p, qty) }).then((r) => r.body);
  let saleOfC;
  const steps = [
    ['a sale of a product far from its alert', () => sell(b, 1)],
    ['a sale that makes a product low', () => sell(a, 2)],
    ['a sale of a product already low', async () => { saleOfC = await sell(c, 1); }],
    ['its return', () => t.api('PUT', `/orders/${saleOfC._id}/return`, { token: s.token, body: {} })],
    ['receiving stock', () => t.api('PUT', `/purchaseOrders/${po._id}/receive`, { token: s.token, body: { items: [{ product_id: a._id, received_qty: 9 }] } })],
    ['raising an alert level', () => t.api('PUT', `/products/${b._id}`, { token: s.token, body: { lowStockAlert: 20 } })],
    ['renaming a listed product', () => t.api('PUT', `/products/${c._id}`, { token: s.token, body: { name: 'C2' } })],
    ['deleting a listed product', () => t.api('DELETE', `/products/${c._id}`, { token: s.token })],
    ['a new product created low', () => mk('D', 1)],
  ];
  for (const [name, step] of steps) {
    await step();
    const products = (await t.api('GET', '/products?page=1&limit=50', { token: s.token })).body;
    const byLevel = (x, y) => x[1] - y[1] || x[0].localeCompare(y[0]);
    const expected = products.filter((p) => p.stock <= p.lowStockAlert).map((p) => [p.name, p.stock]).sort(byLevel);
    // Each low product has its own active notification.
    const feed = (await t.api('GET', '/notifications', { token: s.token })).body;
    const listed = feed.filter((n) => n.type === 'low_stock' && n.isActive)
      .flatMap((n) => n.summary.products.map((p) => [p.name, p.stock])).sort(byLevel);
    assert.deepEqual(listed, expected, name);
  }
});

test('a socket with a bad token gets a connect error', async () => {
  for (const token of [undefined, 'garbage']) {
    const c = connect(token);
    await assert.rejects(c.ready, /token/i);
    c.socket.close();
  }
});

test('update check and latest answer published builds; the installer downloads', async () => {
  const fs = require('node:fs');
  const path = require('node:path');
  const { publishBuild } = require('../src/platform');
  const s = await t.shop();
  const none = await t.api('GET', '/app-updates/latest?platform=windows&channel=production', { token: s.token });
  assert.deepEqual(none.body, { build: null });

  const file = path.join(t.dataDir, 'quivo-setup.exe');
  fs.writeFileSync(file, Buffer.from('MZ fake installer'));
  publishBuild(t.srv.db, t.dataDir, { file, version: '1.2.0', buildNumber: 10, notes: 'Faster till' });
  publishBuild(t.srv.db, t.dataDir, { file, version: '1.1.9', buildNumber: 99, platform: 'android' });

  const check = (version, buildNumber) => t.api('GET', `/app-updates/check?platform=windows&channel=production&version=${version}&buildNumber=${buildNumber}`, { token: s.token })
    .then((r) => r.body);
  const cases = [['1.2.0', 10, false], ['1.1.0', 10, true], ['1.2.0', 9, true], ['1.10.0', 10, false], ['1.10.0', 9, true]];
  for (const [version, build, available] of cases) {
    const res = await check(version, build);
    assert.equal(res.updateAvailable, available, `${version}+${build}`);
    if (available) assert.equal(res.build.version, '1.2.0');
  }
  const latest = (await t.api('GET', '/app-updates/latest?platform=windows&channel=production', { token: s.token })).body.build;
  assert.equal(latest.platform, 'windows');
  assert.equal(latest.notes, 'Faster till');
  const dl = await fetch(t.url + latest.fileUrl);
  assert.equal(dl.status, 200);
  assert.equal(Buffer.from(await dl.arrayBuffer()).toString(), 'MZ fake installer');
});

test('a socket is closed when its token expires', async () => {
  const short = await boot({ tokenTtl: 2 });
  try {
    const s = await short.shop();
    const p = await short.product(s.token, { stock: 50, lowStockAlert: 100 });
    const live = connect(s.token, short.url);
    await live.ready;
    const gone = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('socket still open after its token expired')), 4000);
      live.socket.on('disconnect', (reason) => { clearTimeout(timer); resolve(reason); });
    });
    assert.equal(await gone, 'io server disconnect');
    // The shop goes on trading with a fresh token; the closed socket hears none of it.
    const fresh = short.srv.ctx.auth.sign(short.srv.db.prepare('SELECT * FROM users WHERE id = ?').get(s.owner._id));
    const events = live.events.length;
    assert.equal((await short.api('POST', '/orders', { token: fresh, body: sale(p, 1) })).status, 201);
    await new Promise((r) => setTimeout(r, 200));
    assert.equal(live.events.length, events);
    live.socket.close();
  } finally {
    await short.close();
  }
});

test('sessions that never join are capped per address and dropped soon', async () => {
  const b = await boot({ socketPendingPerAddress: 3, socketConnectTimeout: 500 });
  const handshake = async () => {
    const r = await fetch(`${b.url}/socket.io/?EIO=4&transport=polling`);
    return { status: r.status, text: await r.text() };
  };
  try {
    const s = await b.shop();
    // Signed-in sockets are not waiting any more: they leave the address its full allowance.
    const joined = [connect(s.token, b.url), connect(s.token, b.url), connect(s.token, b.url)];
    await Promise.all(joined.map((c) => c.ready));
    for (let i = 0; i < 3; i += 1) assert.equal((await handshake()).status, 200, `half-open session ${i + 1}`);
    const refused = await handshake();
    assert.equal(refused.status, 403, refused.text);
    assert.match(JSON.parse(refused.text).message, /too many/i);
    // Without a CONNECT packet in time they are closed, and the address may try again.
    await new Promise((r) => setTimeout(r, 900));
    assert.equal((await handshake()).status, 200);
    joined.forEach((c) => c.socket.close());
  } finally {
    await b.close();
  }
});

test('low stock is kept per product: a sale pushes only the products it touched', async () => {
  const s = await t.shop();
  const low = [];
  for (let i = 0; i < 30; i += 1) low.push(await t.product(s.token, { name: `Low ${i}`, stock: 5, lowStockAlert: 10 }));
  const fine = await t.product(s.token, { name: 'Fine', stock: 50, lowStockAlert: 10 });
  const feed = async () => (await t.api('GET', '/notifications', { token: s.token })).body.filter((n) => n.type === 'low_stock');
  const quiet = async (live, name) => {
    await new Promise((r) => setTimeout(r, 150));
    assert.deepEqual(live.events.map((e) => e[0]), [], name);
  };

  // One notification per low product, each in the shape the client reads.
  const first = await feed();
  assert.equal(first.length, 30);
  for (const n of first) {
    assert.equal(n.isActive, true);
    assert.equal(n.productCount, 1);
    const [p] = n.summary.products;
    assert.deepEqual([p.stock, p.lowStockAlert, p.productCode.startsWith('P-')], [5, 10, true]);
  }

  const live = connect(s.token);
  await live.ready;
  await t.api('POST', '/orders', { token: s.token, body: sale(low[3], 2) });
  const up = await live.next('notifications:upsert');
  assert.deepEqual(up.notification.summary.products.map((p) => [p._id, p.name, p.stock]), [[low[3]._id, 'Low 3', 3]]);
  assert.equal(up.notification.isActive, true);
  await quiet(live, 'nothing else is pushed');
  const second = await feed();
  const untouched = (list) => list.filter((n) => n._id !== up.notification._id).map((n) => [n._id, n.updatedAt]).sort();
  assert.deepEqual(untouched(second), untouched(first), 'the other products are left as they were');

  await t.api('POST', '/orders', { token: s.token, body: sale(fine, 1) });
  await quiet(live, 'a product far from its alert pushes nothing');

  // A product that recovers turns its own notification off; the clear comes with the last one.
  await t.api('PUT', `/products/${low[3]._id}`, { token: s.token, body: { stock: 40 } });
  const off = await live.next('notifications:upsert');
  assert.deepEqual([off.notification._id, off.notification.isActive], [up.notification._id, false]);
  await quiet(live, 'no clear while others are low');
  for (const p of low.filter((_, i) => i !== 3)) await t.api('PUT', `/products/${p._id}`, { token: s.token, body: { lowStockAlert: 1 } });
  assert.deepEqual(await live.next('notifications:clear'), { type: 'low_stock' });
  assert.deepEqual((await feed()).filter((n) => n.isActive), []);
  live.socket.close();
});
