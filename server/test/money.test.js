'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { boot, sale } = require('./helpers');
const { openDatabase } = require('../src/db');
const { createNotifications } = require('../src/notifications');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

const stockOf = async (s, p) => (await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock;

test('sale amounts that do not add up or are out of bounds are refused whole', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 100, stock: 10 });
  const cust = await t.customer(s.token, { mobile: '9811111111' });
  const line = (fields) => ({ orderItems: [{ product: p._id, name: p.name, qty: 1, price: 100, ...fields }] });
  const cases = [
    ['wallet-filling payment', { payedAmount: 1e307, customerInfo: { name: cust.name, phone: cust.mobile } }, /payedAmount must be at most ₹10000000/],
    ['non-finite amount', { raw: '"payedAmount": 1e400' }, /payedAmount must be a number/],
    ['negative amount', { discountPrice: -5, totalPrice: 105 }, /discountPrice must be at least 0/],
    ['free total for priced lines', { totalPrice: 0, payedAmount: 0 }, /totalPrice \(₹0\) does not match .* \(₹100\)/],
    ['zero price against the catalogue', { ...line({ price: 0 }), itemsPrice: 0, totalPrice: 0, payedAmount: 0 }, /price of Tea is ₹100, not ₹0/],
    ['fractional quantity', { ...line({ qty: 1.5 }), itemsPrice: 150, totalPrice: 150, payedAmount: 150 }, /qty must be a whole number/],
    ['zero quantity', line({ qty: 0 }), /qty must be at least 1/],
    ['total two paise off', { totalPrice: 100.02, payedAmount: 100.02 }, /does not match/],
    ['items that are not the lines', { itemsPrice: 90, totalPrice: 90, payedAmount: 90 }, /itemsPrice \(₹90\) does not match the order lines \(₹100\)/],
    ['discount above the bill', { discountPrice: 150, totalPrice: 0, payedAmount: 0 }, /discountPrice cannot be more/],
    ['sale above the ceiling', { ...line({ qty: 200000 }), itemsPrice: 2e7, totalPrice: 2e7, payedAmount: 2e7 }, /more than ₹10000000/],
    ['negative wallet use', { creditUsed: -10, payedAmount: 110 }, /creditUsed must be at least 0/],
  ];
  for (const [name, money, message] of cases) {
    const { raw, ...fields } = money;
    let opts = { body: sale(p, 1, fields) };
    if (raw) opts = { raw: JSON.stringify(sale(p, 1)).replace('"payedAmount":100', raw), headers: { 'content-type': 'application/json' } };
    const res = await t.api('POST', '/orders', { token: s.token, ...opts });
    assert.equal(res.status, 400, `${name}: ${res.text}`);
    assert.match(res.body.message, message, name);
  }
  assert.equal(await stockOf(s, p), 10, 'nothing booked');
  assert.equal((await t.api('GET', `/customers/${cust._id}`, { token: s.token })).body.creditBalance, 0);
});

test('what the till sends is accepted, rounded to paise or not', async () => {
  const s = await t.shop();
  const lines = [[33.33, 18, 3], [19.99, 5, 7], [0.5, 12, 1]];
  const products = [];
  for (const [price, gstRate] of lines) products.push(await t.product(s.token, { name: `P${price}`, price, gstRate, stock: 50 }));
  // The cart's own arithmetic, in doubles: lines, GST per line, a percentage discount on the lot.
  const subtotal = lines.reduce((sum, [price, , qty]) => sum + price * qty, 0);
  const tax = lines.reduce((sum, [price, gst, qty]) => sum + (price * qty) * gst / 100, 0);
  const discount = 7.5 / 100 * (subtotal + tax);
  const total = Math.max(0, subtotal + tax - discount);
  const r2 = (x) => Math.round(x * 100) / 100;
  const bodies = {
    unrounded: { itemsPrice: subtotal, taxPrice: tax, discountPrice: discount, totalPrice: total, payedAmount: Math.ceil(total) },
    'rounded to paise': { itemsPrice: r2(subtotal), taxPrice: r2(tax), discountPrice: r2(discount), totalPrice: r2(total), payedAmount: Math.ceil(total) },
  };
  for (const [name, money] of Object.entries(bodies)) {
    const body = {
      ...sale(products[0], 1), ...money,
      orderItems: products.map((p, i) => ({ product: p._id, name: p.name, qty: lines[i][2], price: p.price })),
    };
    const res = await t.api('POST', '/orders', { token: s.token, body });
    assert.equal(res.status, 201, `${name}: ${res.text}`);
    assert.equal(res.body.totalPrice, r2(total), name);
    assert.equal(res.body.paymentStatus, 'paid', name);
  }
});

test('a customer balance moves only through transactions', async () => {
  const s = await t.shop();
  const p = await t.product(s.token, { price: 100, stock: 50 });
  const created = await t.api('POST', '/customers', { token: s.token, body: { name: 'Rich', mobile: '9822222222', creditBalance: 1e9 } });
  assert.equal(created.status, 201);
  assert.equal(created.body.creditBalance, 0);
  const updated = await t.api('PUT', `/customers/${created.body._id}`, { token: s.token, body: { name: 'Rich', creditBalance: 5000 } });
  assert.equal(updated.body.creditBalance, 0);
  const spend = await t.api('POST', '/orders', {
    token: s.token, body: sale(p, 1, { creditUsed: 50, payedAmount: 50, customerInfo: { name: 'Rich', phone: '9822222222' } }),
  });
  assert.equal(spend.status, 400);
  assert.match(spend.body.message, /wallet balance \(₹0\)/);
  assert.deepEqual(t.srv.ctx.sales.unbalancedCustomers(), []);
});

test('balance equals the sum of transactions after the demo seed and after trading', async () => {
  const demo = await boot({ seed: 'demo' });
  try {
    const { db, ctx } = demo.srv;
    assert.ok(db.prepare('SELECT COUNT(*) AS n FROM customers WHERE credit_balance <> 0').get().n > 3, 'the seed has balances to check');
    assert.deepEqual(ctx.sales.unbalancedCustomers(), []);

    const creds = fs.readFileSync(path.join(demo.dataDir, 'demo-credentials.txt'), 'utf8');
    const [, email, password] = /^owner: (\S+) \/ (\S+)$/m.exec(creds);
    const token = (await demo.api('POST', '/auth/login', { body: { email, password } })).body.token;
    const [p] = (await demo.api('GET', '/products?page=1&limit=1', { token })).body;
    const customers = (await demo.api('GET', '/customers?keyword=', { token })).body;
    // Wallet use, change into the wallet, debt with round-off, then some returns.
    const made = [];
    for (const [i, c] of customers.entries()) {
      const use = Math.min(Math.max(c.creditBalance, 0), p.price);
      const payed = [0, p.price * 3, p.price / 3][i % 3];
      const res = await demo.api('POST', '/orders', {
        token, body: sale(p, 1, { creditUsed: use, payedAmount: payed, customerInfo: { name: c.name, phone: c.mobile } }),
      });
      assert.equal(res.status, 201, res.text);
      made.push(res.body);
    }
    for (const o of made.filter((_, i) => i % 2)) {
      assert.equal((await demo.api('PUT', `/orders/${o._id}/return`, { token, body: {} })).status, 200);
    }
    assert.deepEqual(ctx.sales.unbalancedCustomers(), []);
  } finally {
    await demo.close();
  }
});

test('an older data folder is brought to paise on start', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-migrate-'));
  try {
    const file = path.join(dir, 'quivo.db');
    // A folder written before money moved to paise: rupees, no token version, user_version 0,
    // customers unique by number, no record of the stock a sale took.
    const { db: old } = openDatabase(file);
    old.exec(`ALTER TABLE users DROP COLUMN token_version; PRAGMA user_version = 0;
      ALTER TABLE order_items DROP COLUMN stock_taken;
      DROP TABLE customers;
      CREATE TABLE customers (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, created_by TEXT NOT NULL, name TEXT NOT NULL,
        mobile TEXT NOT NULL, email TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '',
        credit_balance INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, UNIQUE (shop_id, mobile));
      DROP TABLE notifications;
      CREATE TABLE notifications (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, type TEXT NOT NULL, title TEXT NOT NULL,
        message TEXT NOT NULL, summary TEXT, product_count INTEGER NOT NULL DEFAULT 0, is_read INTEGER NOT NULL DEFAULT 0,
        is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, last_triggered_at TEXT,
        UNIQUE (shop_id, type));
      INSERT INTO notifications (id, shop_id, type, title, message, summary, created_at, updated_at) VALUES
        ('shop-wide', 's1', 'low_stock', 'Low', '1 low', '{"products":[]}', 'x', 'x'), ('other', 's1', 'news', 'N', 'n', NULL, 'x', 'x');
      INSERT INTO products (id, shop_id, created_by, name, code_num, price, cost_price, created_at, updated_at)
        VALUES ('p1', 's1', 'u1', 'Soap', 1, 38.55, 20.1, 'x', 'x');
      INSERT INTO customers (id, shop_id, created_by, name, mobile, credit_balance, created_at, updated_at)
        VALUES ('c1', 's1', 'u1', 'Ravi', '+911', -60.25, 'x', 'x');
      INSERT INTO customer_transactions (id, shop_id, customer_id, type, amount, balance_after, date)
        VALUES ('t1', 's1', 'c1', 'debt_added', 60.25, -60.25, 'x');`);
    old.close();

    const { db } = openDatabase(file);
    assert.deepEqual({ ...db.prepare('SELECT price, cost_price FROM products').get() }, { price: 3855, cost_price: 2010 });
    assert.deepEqual({ ...db.prepare('SELECT amount, balance_after FROM customer_transactions').get() }, { amount: 6025, balance_after: -6025 });
    assert.equal(db.prepare('SELECT credit_balance FROM customers').get().credit_balance, -6025);
    const columns = (table) => db.prepare(`PRAGMA table_info(${table})`).all().map((c) => c.name);
    assert.ok(columns('users').includes('token_version'));
    assert.ok(columns('order_items').includes('stock_taken'));
    // Rebuilding customers kept their ledger (above), and a removed customer's number is free again.
    const add = db.prepare(`INSERT INTO customers (id, shop_id, created_by, name, mobile, created_at, updated_at)
      VALUES (?, 's1', 'u1', 'New', '+911', 'x', 'x')`);
    assert.throws(() => add.run('c2'), /UNIQUE/);
    db.prepare("UPDATE customers SET deleted_at = 'x' WHERE id = 'c1'").run();
    add.run('c2');
    assert.equal(db.pragma('foreign_keys', { simple: true }), 1);
    // The shop-wide low-stock notification gives way to one per low product (Soap: 0 in stock, alert 10).
    assert.deepEqual(db.prepare('SELECT id FROM notifications').all().map((r) => r.id), ['other']);
    createNotifications({ db }).reconcile();
    assert.deepEqual(db.prepare("SELECT product_id FROM notifications WHERE type = 'low_stock' AND is_active = 1").all()
      .map((r) => r.product_id), ['p1']);
    db.close();
    const { db: again } = openDatabase(file);
    assert.equal(again.prepare('SELECT price FROM products').get().price, 3855, 'converted once');
    again.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
