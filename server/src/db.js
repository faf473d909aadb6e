'use strict';
const path = require('node:path');
const Database = require('better-sqlite3');
const { SQLITE: SHIFTS_SCHEMA } = require('./shifts-schema');

const customersTable = (name) => `CREATE TABLE IF NOT EXISTS ${name} (
  id TEXT PRIMARY KEY,
  shop_id TEXT NOT NULL,
  created_by TEXT NOT NULL,
  name TEXT NOT NULL,
  mobile TEXT NOT NULL,
  email TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  credit_balance INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT,
  gstin TEXT NOT NULL DEFAULT ''
);`;

const notificationsTable = (name) => `CREATE TABLE IF NOT EXISTS ${name} (
  id TEXT PRIMARY KEY,
  shop_id TEXT NOT NULL,
  type TEXT NOT NULL,
  product_id TEXT,
  title TEXT NOT NULL,
  message TEXT NOT NULL,
  summary TEXT,
  product_count INTEGER NOT NULL DEFAULT 0,
  is_read INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  last_triggered_at TEXT
);`;

// Money columns hold whole paise.
const SCHEMA = `
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT,
  role TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  shop_type TEXT NOT NULL DEFAULT '',
  is_active INTEGER NOT NULL DEFAULT 1,
  owner_id TEXT REFERENCES users(id) ON DELETE CASCADE,
  auto_update INTEGER NOT NULL DEFAULT 0,
  google_sub TEXT,
  token_version INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  -- The shop's details for its tax invoices and UPI payments; kept on the owner's row.
  shop_legal_name TEXT NOT NULL DEFAULT '',
  shop_address TEXT NOT NULL DEFAULT '',
  shop_state TEXT NOT NULL DEFAULT '',
  gstin TEXT NOT NULL DEFAULT '',
  upi_id TEXT NOT NULL DEFAULT '',
  upi_payee_name TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS users_owner ON users(owner_id);

CREATE TABLE IF NOT EXISTS categories (
  id TEXT PRIMARY KEY,
  shop_id TEXT NOT NULL,
  name TEXT NOT NULL,
  slug TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (shop_id, name COLLATE NOCASE),
  UNIQUE (shop_id, slug)
);

CREATE TABLE IF NOT EXISTS products (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  shop_id TEXT NOT NULL,
  created_by TEXT NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  code_num INTEGER NOT NULL,
  sku TEXT NOT NULL DEFAULT '',
  price INTEGER NOT NULL DEFAULT 0,
  cost_price INTEGER NOT NULL DEFAULT 0,
  gst_rate REAL NOT NULL DEFAULT 0,
  stock INTEGER NOT NULL DEFAULT 0,
  low_stock_alert INTEGER NOT NULL DEFAULT 10,
  track_stock INTEGER NOT NULL DEFAULT 1,
  category TEXT,
  sale_unit TEXT,
  image TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  hsn_code TEXT NOT NULL DEFAULT '',
  UNIQUE (shop_id, code_num)
);
CREATE INDEX IF NOT EXISTS products_shop ON products(shop_id, seq);
-- Only the products at or below their alert level: the low-stock list reads these alone.
CREATE INDEX IF NOT EXISTS products_low ON products(shop_id, stock) WHERE track_stock = 1 AND stock <= low_stock_alert;

${customersTable('customers')}
-- A removed customer keeps their row (ledger and orders point at it) but not their number.
CREATE UNIQUE INDEX IF NOT EXISTS customers_mobile ON customers(shop_id, mobile) WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS customers_name ON customers(shop_id, name COLLATE NOCASE, id);

CREATE TABLE IF NOT EXISTS orders (
  id TEXT PRIMARY KEY,
  shop_id TEXT NOT NULL,
  created_by TEXT NOT NULL,
  status TEXT NOT NULL,
  payment_method TEXT,
  payment_status TEXT NOT NULL DEFAULT 'unpaid',
  items_price INTEGER NOT NULL DEFAULT 0,
  tax_price INTEGER NOT NULL DEFAULT 0,
  discount_price INTEGER NOT NULL DEFAULT 0,
  total_price INTEGER NOT NULL DEFAULT 0,
  payed_amount INTEGER NOT NULL DEFAULT 0,
  credit_used INTEGER NOT NULL DEFAULT 0,
  pay_later_amount INTEGER NOT NULL DEFAULT 0,
  round_off INTEGER NOT NULL DEFAULT 0,
  wallet_added INTEGER NOT NULL DEFAULT 0,
  customer_name TEXT NOT NULL DEFAULT '',
  customer_phone TEXT NOT NULL DEFAULT '',
  customer_mobile_norm TEXT NOT NULL DEFAULT '',
  customer_id TEXT,
  booked_at TEXT,
  returned_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  invoice_no TEXT,
  credit_note_no TEXT,
  -- JSON list of {method, amount, reference, tendered, change} (paise) when the sale was paid in parts; else NULL
  payments TEXT
);
-- Both end in id, so lists in (created_at, id) order need no sort: with a status, and without one.
CREATE INDEX IF NOT EXISTS orders_status ON orders(shop_id, status, created_at, id);
CREATE INDEX IF NOT EXISTS orders_time ON orders(shop_id, created_at, id);
CREATE INDEX IF NOT EXISTS orders_customer ON orders(customer_id);

CREATE TABLE IF NOT EXISTS order_items (
  order_id TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  product_id TEXT NOT NULL,
  name TEXT NOT NULL,
  qty INTEGER NOT NULL,
  price INTEGER NOT NULL,
  cost_price INTEGER NOT NULL DEFAULT 0,
  gst_rate REAL NOT NULL DEFAULT 0,
  category TEXT,
  -- units the booking took from stock (0 when the product did not track stock); NULL before booking
  stock_taken INTEGER,
  hsn_code TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (order_id, position)
);
CREATE INDEX IF NOT EXISTS order_items_product ON order_items(product_id);

-- Every invoice and credit-note number a shop has issued, one row each: the
-- key keeps a number from being issued twice, whichever kind it was first.
CREATE TABLE IF NOT EXISTS document_numbers (
  shop_id TEXT NOT NULL,
  number_key TEXT NOT NULL,
  number TEXT NOT NULL,
  kind TEXT NOT NULL,
  order_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (shop_id, number_key)
);

CREATE TABLE IF NOT EXISTS customer_transactions (
  id TEXT PRIMARY KEY,
  shop_id TEXT NOT NULL,
  customer_id TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  order_id TEXT,
  type TEXT NOT NULL,
  amount INTEGER NOT NULL,
  balance_after INTEGER NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS transactions_customer ON customer_transactions(customer_id, date);

CREATE TABLE IF NOT EXISTS suppliers (
  id TEXT PRIMARY KEY,
  shop_id TEXT NOT NULL,
  company TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS purchase_orders (
  id TEXT PRIMARY KEY,
  shop_id TEXT NOT NULL,
  order_no TEXT NOT NULL,
  supplier_id TEXT,
  supplier_name TEXT NOT NULL DEFAULT '',
  supplier_phone TEXT NOT NULL DEFAULT '',
  supplier_address TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'pending',
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (shop_id, order_no)
);
CREATE INDEX IF NOT EXISTS purchase_orders_shop ON purchase_orders(shop_id, created_at);

CREATE TABLE IF NOT EXISTS purchase_order_items (
  po_id TEXT NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  product_id TEXT NOT NULL,
  product_name TEXT NOT NULL,
  unit_price INTEGER NOT NULL,
  ordered_qty INTEGER NOT NULL,
  received_qty INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (po_id, position)
);

${notificationsTable('notifications')}
-- Low stock has one notification per product.
CREATE UNIQUE INDEX IF NOT EXISTS notifications_subject ON notifications(shop_id, type, product_id);
CREATE INDEX IF NOT EXISTS notifications_feed ON notifications(shop_id, is_active, updated_at);

CREATE TABLE IF NOT EXISTS idempotency_keys (
  shop_id TEXT NOT NULL,
  key TEXT NOT NULL,
  request_hash TEXT NOT NULL,
  status INTEGER NOT NULL,
  body TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (shop_id, key)
);
CREATE INDEX IF NOT EXISTS idempotency_keys_age ON idempotency_keys(created_at);

CREATE TABLE IF NOT EXISTS builds (
  id TEXT PRIMARY KEY,
  version TEXT NOT NULL,
  build_number INTEGER NOT NULL,
  platform TEXT NOT NULL,
  channel TEXT NOT NULL,
  file_name TEXT NOT NULL,
  original_name TEXT NOT NULL,
  size INTEGER NOT NULL,
  sha256 TEXT NOT NULL,
  notes TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
${SHIFTS_SCHEMA}`;

const MONEY_COLUMNS = {
  products: ['price', 'cost_price'],
  customers: ['credit_balance'],
  orders: ['items_price', 'tax_price', 'discount_price', 'total_price', 'payed_amount', 'credit_used', 'pay_later_amount', 'round_off', 'wallet_added'],
  order_items: ['price', 'cost_price'],
  customer_transactions: ['amount', 'balance_after'],
  purchase_order_items: ['unit_price'],
};

const hasColumn = (db, table, column) => db.prepare(`PRAGMA table_info(${table})`).all().some((c) => c.name === column);

function addColumn(db, table, column, definition) {
  if (!hasColumn(db, table, column)) db.exec(`ALTER TABLE ${table} ADD COLUMN ${column} ${definition}`);
}

// Steps that bring an older data folder to the current schema, in order;
// PRAGMA user_version counts the steps done. A new database starts at the end.
const MIGRATIONS = [
  (db) => {
    for (const [table, cols] of Object.entries(MONEY_COLUMNS)) {
      db.exec(`UPDATE ${table} SET ${cols.map((c) => `${c} = CAST(ROUND(${c} * 100) AS INTEGER)`).join(', ')}`);
    }
    db.exec('ALTER TABLE users ADD COLUMN token_version INTEGER NOT NULL DEFAULT 0');
  },
  // Lines booked before this step keep NULL: a return falls back to the product's current setting.
  (db) => addColumn(db, 'order_items', 'stock_taken', 'INTEGER'),
  // Customers are removed softly; their number's uniqueness moves to an index over the others.
  (db) => {
    if (hasColumn(db, 'customers', 'deleted_at')) return;
    const cols = 'id, shop_id, created_by, name, mobile, email, address, credit_balance, created_at, updated_at';
    db.exec(`${customersTable('customers_next')}
      INSERT INTO customers_next (${cols}) SELECT ${cols} FROM customers;
      DROP TABLE customers;
      ALTER TABLE customers_next RENAME TO customers;`);
  },
  // Replaced by orders_status, which also orders by id.
  (db) => db.exec('DROP INDEX IF EXISTS orders_shop'),
  // One low-stock notification per product instead of one per shop: the shop-wide
  // ones go, and the start-up check writes the products' own.
  (db) => {
    if (hasColumn(db, 'notifications', 'product_id')) return;
    const cols = `id, shop_id, type, title, message, summary, product_count, is_read, is_active, created_at, updated_at,
      last_triggered_at`;
    db.exec(`${notificationsTable('notifications_next')}
      INSERT INTO notifications_next (${cols}) SELECT ${cols} FROM notifications WHERE type <> 'low_stock';
      DROP TABLE notifications;
      ALTER TABLE notifications_next RENAME TO notifications;`);
  },
  // Tax invoices, offline sales and split payments: new columns, all empty on old rows.
  (db) => {
    for (const c of ['shop_legal_name', 'shop_address', 'shop_state', 'gstin', 'upi_id', 'upi_payee_name']) {
      addColumn(db, 'users', c, "TEXT NOT NULL DEFAULT ''");
    }
    addColumn(db, 'customers', 'gstin', "TEXT NOT NULL DEFAULT ''");
    addColumn(db, 'products', 'hsn_code', "TEXT NOT NULL DEFAULT ''");
    addColumn(db, 'order_items', 'hsn_code', "TEXT NOT NULL DEFAULT ''");
    for (const c of ['invoice_no', 'credit_note_no', 'payments']) addColumn(db, 'orders', c, 'TEXT');
  },
];

function openDatabase(file) {
  const db = new Database(file);
  db.engine = 'sqlite';
  db.pragma('journal_mode = WAL');
  db.pragma('busy_timeout = 5000');
  const fresh = !db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='users'").get();
  // Off while steps rebuild tables: dropping the old customers table would
  // otherwise cascade into their transactions. Checked before committing.
  db.pragma('foreign_keys = OFF');
  db.transaction(() => {
    if (fresh) {
      db.exec(SCHEMA);
      db.pragma(`user_version = ${MIGRATIONS.length}`);
      return;
    }
    const done = db.pragma('user_version', { simple: true });
    for (let i = done; i < MIGRATIONS.length; i += 1) MIGRATIONS[i](db);
    db.exec(SCHEMA);
    const broken = done < MIGRATIONS.length ? db.pragma('foreign_key_check') : [];
    if (broken.length) throw new Error(`Upgrading the database broke ${broken.length} references, first in ${broken[0].table}`);
    db.pragma(`user_version = ${MIGRATIONS.length}`);
  })();
  db.pragma('foreign_keys = ON');
  // One writer already: the shop needs no lock of its own.
  db.shopTransaction = (_shopId, fn) => db.transaction(fn);
  return { db, fresh };
}

// PostgreSQL when a DATABASE_URL is given, else SQLite in the data folder.
function openStore({ databaseUrl, databaseSchema, dataDir }) {
  if (!databaseUrl) return openDatabase(path.join(dataDir, 'quivo.db'));
  const { createPgDatabase } = require('./pg');
  const { migratePg } = require('./pg-schema');
  const db = createPgDatabase(databaseUrl, { schema: databaseSchema });
  return { db, ...migratePg(db) };
}

// A unique or primary key refused a row, on either engine.
const isUniqueViolation = (e) => /^SQLITE_CONSTRAINT_(UNIQUE|PRIMARYKEY)$/.test(String(e && e.code)) || (e && e.code === '23505');

module.exports = { openDatabase, openStore, isUniqueViolation, MIGRATIONS };
