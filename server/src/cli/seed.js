'use strict';
// Adds a shop with generated data to the data folder, e.g. for performance work:
//   npm run seed -- --products 20000 --customers 10000 [--days 90] [--orders-per-day 20]
const fs = require('node:fs');
const path = require('node:path');
const { openStore } = require('../db');
const { createApp } = require('../app');
const { configFromEnv } = require('../server');
const { seedShop, seedDemo, password } = require('../seed');
const { parseArgs } = require('./args');

function main() {
  const args = parseArgs(process.argv.slice(2));
  const num = (k, d) => {
    if (args[k] === undefined) return d;
    const n = Number(args[k]);
    if (!Number.isInteger(n) || n < 0) throw new Error(`--${k} must be a whole number`);
    return n;
  };
  const config = configFromEnv();
  fs.mkdirSync(config.dataDir, { recursive: true });
  const { db, fresh } = openStore(config);
  config.secret = 'unused-by-seeding';
  const ctx = createApp({ db, config });
  if (fresh && !args.products && !args.customers) {
    seedDemo(ctx, { db, dataDir: config.dataDir });
    return;
  }
  const n = db.prepare("SELECT COUNT(*) AS n FROM users WHERE email LIKE 'owner%@perf.quivo'").get().n + 1;
  const email = `owner${n}@perf.quivo`;
  const pw = password();
  const owner = ctx.auth.newUser({ name: `Perf Shop ${n}`, email, password: pw, role: 'admin', shopType: 'General Store',
    createdAt: new Date(Date.now() - 200 * 864e5).toISOString() });
  const started = Date.now();
  const stats = seedShop(ctx, {
    db, dataDir: config.dataDir, owner, products: num('products', 2000), customers: num('customers', 1000),
    days: num('days', 90), ordersPerDay: [num('orders-per-day', 20), num('orders-per-day', 20)], seed: n + 100,
  });
  const line = `perf owner: ${email} / ${pw}`;
  fs.appendFileSync(path.join(config.dataDir, 'demo-credentials.txt'), `${line}\n`, { mode: 0o600 });
  console.log(`Seeded ${stats.products} products, ${stats.customers} customers, ${stats.orders} sales in ${((Date.now() - started) / 1000).toFixed(1)} s.`);
  console.log(line);
  db.close();
}

try {
  main();
} catch (e) {
  console.error(`seed failed: ${e.message}`);
  process.exit(1);
}
