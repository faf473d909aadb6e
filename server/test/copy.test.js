'use strict';
// Moving a platform from a SQLite data folder to PostgreSQL.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { boot, sale, freshStore, engine } = require('./helpers');
const { openDatabase, openStore } = require('../src/db');
const { verifyCopy } = require('../src/copy');

const skip = engine === 'postgres' ? false : 'needs PostgreSQL: set QUIVO_TEST_DATABASE_URL (./test does)';

test('a SQLite data folder copied into PostgreSQL answers the same, and the copy is checked', { skip, timeout: 120000 }, async () => {
  // A shop with sales, a wallet, debt, a return, a held order, a purchase order and a retried key, on SQLite.
  const old = await boot({ databaseUrl: '' });
  const s = await old.shop({ cashier: true });
  const p = await old.product(s.token, { stock: 50 });
  const c = await old.customer(s.token, { creditBalance: 120 });
  const who = { name: c.name, phone: c.mobile };
  const key = { 'idempotency-key': 'cart-1' };
  const sold = await old.api('POST', '/orders', { token: s.cashierToken, body: sale(p, 2, { creditUsed: 100, payedAmount: 100, customerInfo: who }), headers: key });
  assert.equal(sold.status, 201, sold.text);
  await old.api('POST', '/orders', { token: s.token, body: sale(p, 3, { payedAmount: 50, customerInfo: who }) });
  await old.api('PUT', `/orders/${sold.body._id}/return`, { token: s.token, body: {} });
  await old.api('POST', '/orders', { token: s.token, body: sale(p, 1, { status: 'hold' }) });
  const sup = (await old.api('POST', '/supplier', { token: s.token, body: { company: 'Metro', name: 'A', phone: '9', email: '' } })).body;
  await old.api('POST', '/purchaseOrders', { token: s.token, body: { supplierId: sup._id, orderItems: [{ product_id: p._id, unit_price: 10, ordered_qty: 5 }] } });
  // A cashier's shift, closed with its entries and report.
  const shift = (await old.api('POST', '/shifts', { token: s.cashierToken, body: { openingCount: { 500: 2, c5: 4 } } })).body;
  assert.equal((await old.api('POST', `/shifts/${shift._id}/entries`, { token: s.cashierToken, body: { kind: 'cash_out', amount: 40, reason: 'Milk' } })).status, 201);
  assert.equal((await old.api('POST', `/shifts/${shift._id}/close`, { token: s.cashierToken, body: { countedCount: { 500: 2 } } })).status, 200);
  const paths = ['/shifts', '/orders', '/products?page=1&limit=50', `/customers/${c._id}/transactions`, '/customers?keyword=', '/purchaseOrders', '/notifications', '/categories'];
  const before = await Promise.all(paths.map(async (x) => (await old.api('GET', x, { token: s.token })).body));
  await old.srv.close();

  const store = freshStore();
  const run = () => spawnSync(process.execPath, [path.join(__dirname, '..', 'src', 'cli', 'copy-to-postgres.js'),
    '--to', store.config.databaseUrl, '--schema', store.config.databaseSchema], { env: { ...process.env, QUIVO_DATA_DIR: old.dataDir }, encoding: 'utf8' });
  try {
    const first = run();
    assert.equal(first.status, 0, first.stderr);
    assert.match(first.stdout, /every table matches/);
    const again = run();
    assert.equal(again.status, 1);
    assert.match(again.stderr, /already holds data/);

    // A row changed after the copy is found.
    const { db: sqlite } = openDatabase(path.join(old.dataDir, 'quivo.db'));
    const { db: pg } = openStore(store.config);
    try {
      assert.deepEqual(verifyCopy(sqlite, pg), []);
      const bump = pg.prepare('UPDATE products SET stock = stock + ? WHERE id = ?');
      bump.run(1, p._id);
      assert.deepEqual(verifyCopy(sqlite, pg).map((x) => x.split(':')[0]), ['products']);
      bump.run(-1, p._id);
    } finally {
      sqlite.close();
      pg.close();
    }

    // The copy serves the same answers, and carries on booking.
    const moved = await boot({ ...store.config, dataDir: old.dataDir });
    try {
      const after = await Promise.all(paths.map(async (x) => (await moved.api('GET', x, { token: s.token })).body));
      assert.deepEqual(after, before);
      assert.equal((await moved.api('POST', '/orders', { token: s.token, body: sale(p, 1, { payedAmount: 500, customerInfo: who }) })).status, 201);
      assert.equal((await moved.api('POST', '/orders', { token: s.token, body: sale(p, 2, { creditUsed: 100, payedAmount: 100, customerInfo: who }), headers: key })).headers.get('idempotent-replayed'), 'true');
      await moved.product(s.token, { name: 'New' }); // its seq follows the copied ones
      assert.deepEqual(moved.srv.ctx.sales.unbalancedCustomers(), []);
    } finally {
      await moved.close();
    }
  } finally {
    store.drop();
    fs.rmSync(old.dataDir, { recursive: true, force: true });
  }
});
