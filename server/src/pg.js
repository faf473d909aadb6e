'use strict';
// PostgreSQL behind the same synchronous interface the server uses for
// better-sqlite3 (prepare → get/all/run, transaction, exec). The queries run
// through libpq's blocking calls (pg-native), so the code above stays one
// synchronous path for both engines: a process waits for each query, and
// throughput grows by running more processes.
const Client = require('pg-native');
const pgTypes = require('pg-types');

// Counts and sums come back as int8/numeric; every such value here is far
// below 2^53 (money is whole paise), so they are plain numbers, as in SQLite.
const TYPES = {
  getTypeParser(oid, format) {
    if (oid === 20 || oid === 1700) return (v) => (v === null ? null : Number(v));
    return pgTypes.getTypeParser(oid, format);
  },
};

const RETRYABLE = new Set(['40001', '40P01']); // serialization failure, deadlock

// SQLite's dialect as the server writes it, turned into PostgreSQL's.
// Column types carry the differences where they can: citext stands for
// COLLATE NOCASE, and customer_transactions has a `seq` for SQLite's rowid.
function translate(sql) {
  const names = [];
  let n = 0;
  let out = '';
  let quote = null;
  for (let i = 0; i < sql.length; i += 1) {
    const ch = sql[i];
    if (quote) {
      out += ch;
      if (ch === quote) quote = null;
    } else if (ch === "'" || ch === '"') {
      quote = ch;
      out += ch;
    } else if (ch === '?') {
      n += 1;
      out += `$${n}`;
    } else if (ch === '@' && /[a-z_]/i.test(sql[i + 1] || '')) {
      const m = /^[a-z_]\w*/i.exec(sql.slice(i + 1));
      names.push(m[0]);
      out += `$${names.length}`;
      i += m[0].length;
    } else {
      out += ch;
    }
  }
  out = out
    .replace(/\s+COLLATE\s+NOCASE/gi, '')
    .replace(/\s+INDEXED\s+BY\s+\w+/gi, '')
    .replace(/\browid\b/g, 'seq')
    .replace(/json_each\((\$\d+)\)/g, 'json_array_elements_text($1::json)')
    .replace(/\bLIKE\b/g, 'ILIKE')
    // A bare parameter tested for NULL has no type PostgreSQL can infer.
    .replace(/(\$\d+) IS (NOT )?NULL/g, '$1::text IS $2NULL');
  // PostgreSQL folds unquoted names to lower case: keep camelCase aliases as written.
  const aliases = new Set([...out.matchAll(/\bAS\s+([a-z_]*[A-Z]\w*)/g)].map((m) => m[1]));
  for (const a of aliases) out = out.replace(new RegExp(`(?<!["\\w.])${a}\\b`, 'g'), `"${a}"`);
  return { text: out, names };
}

function sleepMs(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

class PgError extends Error {
  constructor(pq, message) {
    super(message);
    const fields = pq.resultErrorFields() || {};
    this.code = fields.sqlState;
    this.constraint = fields.constraintName;
  }
}

// A connection that opens itself again after it was lost (PostgreSQL
// restarted, the backend was ended): the query that found it lost fails,
// the next one runs on a new connection.
function connect(url, schema) {
  let client;
  let pq;
  let named; // statements prepared on this connection
  let prepared = 0;
  let lost = false;
  const check = (ok) => {
    const err = pq.resultErrorMessage() || (ok === false ? pq.errorMessage() : '');
    if (!err) return;
    if (pq.transactionStatus() === 4) lost = true; // PQTRANS_UNKNOWN: the connection is gone
    throw new PgError(pq, err.trim());
  };
  const open = () => {
    client = new Client({ types: TYPES });
    client.connectSync(url);
    pq = client.pq;
    named = new Map();
    lost = false;
    check(pq.exec('SET client_min_messages TO warning'));
    if (schema) {
      check(pq.exec(`CREATE SCHEMA IF NOT EXISTS ${client.escapeIdentifier(schema)}`));
      check(pq.exec(`SET search_path TO ${client.escapeIdentifier(schema)}, public`));
    }
  };
  const ready = () => {
    if (!lost) return;
    try { client.end(); } catch { /* already closed */ }
    open();
  };
  const result = () => ({ rows: client._consumeQueryResults(pq).rows, changes: parseInt(pq.cmdTuples(), 10) || 0 });
  const query = (text, values) => {
    ready();
    check(values ? pq.execParams(text, values) : pq.exec(text));
    return result();
  };
  // Statements run often are parsed and planned once per connection.
  const run = (text, values) => {
    ready();
    let name = named.get(text);
    if (!name) {
      name = `q${prepared += 1}`;
      check(pq.prepare(name, text, values.length));
      named.set(text, name);
    }
    check(pq.execPrepared(name, values));
    return result();
  };
  open();
  return {
    query,
    run,
    inTransaction: () => !lost && pq.transactionStatus() !== 0,
    lost: () => lost,
    escapeIdentifier: (v) => client.escapeIdentifier(v),
    end: () => client.end(),
  };
}

const toParam = (v) => {
  if (v === undefined || v === null) return null;
  if (typeof v === 'boolean') return v ? '1' : '0';
  if (typeof v === 'bigint') return v.toString();
  if (Buffer.isBuffer(v)) return `\\x${v.toString('hex')}`;
  return String(v);
};

// One connection per process, used by one synchronous caller at a time.
function createPgDatabase(url, { schema } = {}) {
  const conn = connect(url, schema);
  const { query, run } = conn;
  let depth = 0; // transaction nesting: the outer one is BEGIN…COMMIT, inner ones savepoints
  const cache = new Map();
  const compiled = (sql) => {
    let c = cache.get(sql);
    if (!c) { c = translate(sql); cache.set(sql, c); }
    return c;
  };

  class Statement {
    constructor(source) { this.source = source; this.compiled = compiled(source); }

    params(args) {
      const { names } = this.compiled;
      if (names.length) return names.map((k) => toParam(args[0][k]));
      return args.flat().map(toParam);
    }

    all(...args) { return run(this.compiled.text, this.params(args)).rows; }

    get(...args) { return this.all(...args)[0]; }

    run(...args) { return { changes: run(this.compiled.text, this.params(args)).changes }; }
  }

  const db = {
    engine: 'postgres',
    prepare: (sql) => new Statement(sql),
    exec(sql) { query(sql); return db; },
    // Serializable, so each booking sees the books as if it ran alone (what
    // SQLite's single writer gave); a conflict with another process rolls
    // back and runs the whole function again.
    transaction(fn) {
      return (...args) => {
        if (depth > 0) {
          const sp = `sp${depth}`;
          query(`SAVEPOINT ${sp}`);
          depth += 1;
          try {
            const r = fn(...args);
            query(`RELEASE SAVEPOINT ${sp}`);
            return r;
          } catch (e) {
            query(`ROLLBACK TO SAVEPOINT ${sp}`);
            throw e;
          } finally {
            depth -= 1;
          }
        }
        for (let attempt = 1; ; attempt += 1) {
          query('BEGIN ISOLATION LEVEL SERIALIZABLE');
          depth = 1;
          try {
            const r = fn(...args);
            query('COMMIT');
            return r;
          } catch (e) {
            if (conn.inTransaction()) query('ROLLBACK');
            if (!RETRYABLE.has(e.code) || attempt >= 30) throw e;
            sleepMs(Math.floor(Math.random() * Math.min(50, 2 * attempt)) + 1);
          } finally {
            depth = 0;
          }
        }
      };
    },
    // A transaction of one shop's books. Such transactions take the shop's
    // lock before they begin, so their snapshots follow each other: without
    // it, concurrent sales of one shop fail serializable checking often
    // (they write the same index pages) and rerun.
    shopTransaction(shopId, fn) {
      const tx = db.transaction(fn);
      return (...args) => {
        if (depth > 0) return tx(...args);
        query('SELECT pg_advisory_lock(hashtextextended($1, 2028))', [String(shopId)]);
        try {
          return tx(...args);
        } finally {
          if (!conn.lost()) query('SELECT pg_advisory_unlock(hashtextextended($1, 2028))', [String(shopId)]);
        }
      };
    },
    query,
    close() { conn.end(); },
  };
  return db;
}

module.exports = { createPgDatabase, translate, connect };
