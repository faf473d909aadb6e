'use strict';
const { isUniqueViolation } = require('./db');
const crypto = require('node:crypto');
const { bad } = require('./util');

const HEADER = 'idempotency-key';
const RETENTION_MS = 7 * 24 * 60 * 60 * 1000;
const REUSED = 'This Idempotency-Key was already used for a different request';

// Same document whatever order its members were written in.
function canonical(v) {
  if (Array.isArray(v)) return `[${v.map(canonical).join(',')}]`;
  if (v !== null && typeof v === 'object') {
    return `{${Object.keys(v).sort().map((k) => `${JSON.stringify(k)}:${canonical(v[k])}`).join(',')}}`;
  }
  return JSON.stringify(v) ?? 'null';
}

// A repeated Idempotency-Key (per shop) answers the first successful result
// instead of doing the work again. The key is written in the same
// transaction as the booking, so a crash cannot keep one without the other.
// Failed requests store nothing: they booked nothing, so a retry runs afresh.
function createIdempotency({ db, retentionMs = RETENTION_MS }) {
  const q = {
    get: db.prepare('SELECT * FROM idempotency_keys WHERE shop_id = ? AND key = ?'),
    insert: db.prepare(`INSERT INTO idempotency_keys (shop_id, key, request_hash, status, body, created_at)
      VALUES (?, ?, ?, ?, ?, ?)`),
    prune: db.prepare('DELETE FROM idempotency_keys WHERE created_at < ?'),
  };

  function readKey(req) {
    const raw = req.get(HEADER);
    if (raw === undefined) return undefined;
    // Accept the structured-field form ("…") as well as the bare value.
    const key = raw.trim().replace(/^"(.*)"$/, '$1');
    if (!/^[\x21-\x7e]{1,200}$/.test(key)) throw bad('Idempotency-Key must be 1 to 200 visible ASCII characters');
    return key;
  }

  function fingerprint(req) {
    return crypto.createHash('sha256')
      .update(`${req.method} ${req.baseUrl}${req.path}\n${canonical(req.body ?? null)}`).digest('hex');
  }

  function replay(req, res, key, hash) {
    const row = q.get.get(req.shopId, key);
    if (!row) return false;
    if (row.request_hash !== hash) {
      // The answer also carries what was booked under the key, so a till that
      // changed its cart while retrying can show the sale that went through.
      res.status(422).json({ message: REUSED, order: JSON.parse(row.body) });
      return true;
    }
    res.set('Idempotent-Replayed', 'true').status(row.status).type('application/json').send(row.body);
    return true;
  }

  // `work(save)` does the request: inside its transaction it calls
  // save(status, json) with the answer it is about to send, then sends it.
  // Without the header `save` does nothing.
  function run(req, res, work) {
    const key = readKey(req);
    if (key === undefined) return work(() => {});
    const hash = fingerprint(req);
    if (replay(req, res, key, hash)) return undefined;
    try {
      return work((status, json) => {
        q.insert.run(req.shopId, key, hash, status, JSON.stringify(json), new Date().toISOString());
      });
    } catch (e) {
      // Another process booked the same key first: its transaction won, ours rolled back.
      if (isUniqueViolation(e) && replay(req, res, key, hash)) return undefined;
      throw e;
    }
  }

  function prune(now = Date.now()) {
    return q.prune.run(new Date(now - retentionMs).toISOString()).changes;
  }

  return { run, prune };
}

module.exports = { createIdempotency, canonical };
