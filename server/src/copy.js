'use strict';
// Copies a SQLite data folder's database into an empty PostgreSQL one, and
// checks the copy: every table's rows, and the books' own invariants.
const crypto = require('node:crypto');

// In the order foreign keys need; `key` orders the rows (keyset pages).
// SQLite's rowid of a transaction becomes its `seq`, keeping the ledger's order.
const TABLES = [
  { name: 'users', key: ['id'] },
  { name: 'categories', key: ['id'] },
  { name: 'products', key: ['seq'] },
  { name: 'customers', key: ['id'] },
  { name: 'orders', key: ['id'] },
  { name: 'order_items', key: ['order_id', 'position'] },
  { name: 'customer_transactions', key: ['seq'], sqliteSeq: 'rowid' },
  { name: 'suppliers', key: ['id'] },
  { name: 'purchase_orders', key: ['id'] },
  { name: 'purchase_order_items', key: ['po_id', 'position'] },
  { name: 'notifications', key: ['id'] },
  { name: 'idempotency_keys', key: ['shop_id', 'key'] },
  { name: 'document_numbers', key: ['shop_id', 'number_key'] },
  { name: 'shifts', key: ['id'] },
  { name: 'shift_entries', key: ['id'] },
  { name: 'builds', key: ['id'] },
];
const PAGE = 2000;

function columnsOf(sqlite, table) {
  const cols = sqlite.prepare(`PRAGMA table_info(${table.name})`).all().map((c) => c.name);
  return table.sqliteSeq ? [...cols, 'seq'] : cols;
}

// Rows of one table in pages, in the engine's own key order.
function* pages(db, table, columns, engine) {
  const select = columns.map((c) => (c === 'seq' && engine === 'sqlite' && table.sqliteSeq ? `${table.sqliteSeq} AS seq` : c)).join(', ');
  const keyExpr = table.key.map((k) => (k === 'seq' && engine === 'sqlite' && table.sqliteSeq ? table.sqliteSeq : k));
  const first = db.prepare(`SELECT ${select} FROM ${table.name} ORDER BY ${keyExpr.join(', ')} LIMIT ${PAGE}`);
  const next = db.prepare(`SELECT ${select} FROM ${table.name} WHERE (${keyExpr.join(', ')}) > (${keyExpr.map(() => '?').join(', ')})
    ORDER BY ${keyExpr.join(', ')} LIMIT ${PAGE}`);
  let rows = first.all();
  while (rows.length) {
    yield rows;
    if (rows.length < PAGE) return;
    const last = rows[rows.length - 1];
    rows = next.all(...table.key.map((k) => last[k]));
  }
}

const isEmpty = (pg) => TABLES.every((t) => !pg.prepare(`SELECT 1 FROM ${t.name} LIMIT 1`).get());

function copyToPostgres(sqlite, pg, { log = () => {} } = {}) {
  if (!isEmpty(pg)) throw new Error('The PostgreSQL database already holds data; copy only into an empty one');
  const counts = {};
  pg.transaction(() => {
    for (const table of TABLES) {
      const columns = columnsOf(sqlite, table);
      let n = 0;
      // Owners before their cashiers: the self-reference must find its row.
      const source = table.name === 'users'
        ? [sqlite.prepare(`SELECT * FROM users ORDER BY owner_id IS NOT NULL, id`).all()]
        : pages(sqlite, table, columns, 'sqlite');
      for (const rows of source) {
        for (let i = 0; i < rows.length; i += 200) {
          const chunk = rows.slice(i, i + 200);
          const values = chunk.map(() => `(${columns.map(() => '?').join(', ')})`).join(', ');
          pg.prepare(`INSERT INTO ${table.name} (${columns.join(', ')}) OVERRIDING SYSTEM VALUE VALUES ${values}`)
            .run(chunk.flatMap((r) => columns.map((c) => r[c])));
        }
        n += rows.length;
      }
      counts[table.name] = n;
      log(`${table.name}: ${n}`);
    }
    // New rows continue after the copied ones.
    for (const t of ['products', 'customer_transactions']) {
      pg.exec(`SELECT setval(pg_get_serial_sequence('${t}', 'seq'), COALESCE((SELECT MAX(seq) FROM ${t}), 0) + 1, false)`);
    }
  })();
  return counts;
}

// A digest of each table on each engine, from its rows in a form both give alike.
function tableDigest(db, table, columns, engine) {
  const hashes = [];
  for (const rows of pages(db, table, columns, engine)) {
    for (const r of rows) {
      hashes.push(crypto.createHash('sha256').update(JSON.stringify(columns.map((c) => r[c]))).digest('hex'));
    }
  }
  hashes.sort();
  return { rows: hashes.length, digest: crypto.createHash('sha256').update(hashes.join('\n')).digest('hex') };
}

// Lists every difference found; an empty list means the copy is whole.
function verifyCopy(sqlite, pg, { unbalanced } = {}) {
  const problems = [];
  for (const table of TABLES) {
    const columns = columnsOf(sqlite, table);
    const a = tableDigest(sqlite, table, columns, 'sqlite');
    const b = tableDigest(pg, table, columns, 'postgres');
    if (a.rows !== b.rows) problems.push(`${table.name}: ${a.rows} rows in SQLite, ${b.rows} in PostgreSQL`);
    else if (a.digest !== b.digest) problems.push(`${table.name}: the rows differ`);
  }
  if (unbalanced) {
    for (const c of unbalanced(pg)) problems.push(`customer ${c.id}: balance ${c.balance} is not the sum of their transactions (${c.transactions})`);
  }
  const booked = (db) => db.prepare(`SELECT COUNT(*) AS n, COALESCE(SUM(total_price), 0) AS total FROM orders WHERE status = 'completed'`).get();
  const [x, y] = [booked(sqlite), booked(pg)];
  if (x.n !== y.n || x.total !== y.total) problems.push(`completed sales: ${x.n} worth ${x.total} in SQLite, ${y.n} worth ${y.total} in PostgreSQL`);
  return problems;
}

module.exports = { copyToPostgres, verifyCopy, TABLES };
