'use strict';
// Moves a shop platform from its SQLite data folder to an empty PostgreSQL database:
//   npm run copy-to-postgres -- --to postgres://user@host/db [--schema NAME]
// The data folder is QUIVO_DATA_DIR's (token secret and pictures stay there).
// Stop the server first: the copy reads the folder as it is.
const path = require('node:path');
const { openDatabase, openStore } = require('../db');
const { configFromEnv } = require('../server');
const { createApp } = require('../app');
const { copyToPostgres, verifyCopy } = require('../copy');
const { parseArgs } = require('./args');

try {
  const args = parseArgs(process.argv.slice(2));
  const url = args.to || process.env.DATABASE_URL;
  if (!url || url === true) throw new Error('usage: npm run copy-to-postgres -- --to postgres://user@host/db [--schema NAME]');
  const config = { ...configFromEnv(), databaseUrl: String(url), databaseSchema: args.schema ? String(args.schema) : '' };
  const { db: sqlite } = openDatabase(path.join(config.dataDir, 'quivo.db'));
  const { db: pg } = openStore(config);
  const counts = copyToPostgres(sqlite, pg, { log: (line) => console.error(`copied ${line}`) });
  const unbalanced = (db) => createApp({ db, config: { ...config, secret: 'x'.repeat(32) } }).sales.unbalancedCustomers();
  const problems = verifyCopy(sqlite, pg, { unbalanced });
  sqlite.close();
  pg.close();
  if (problems.length) {
    console.error(`The copy does not match:\n  ${problems.join('\n  ')}`);
    process.exit(2);
  }
  const total = Object.values(counts).reduce((a, b) => a + b, 0);
  console.log(`Copied ${total} rows in ${Object.keys(counts).length} tables; every table matches and every balance equals its transactions.`);
} catch (e) {
  console.error(`copy-to-postgres failed: ${e.message}`);
  process.exit(1);
}
