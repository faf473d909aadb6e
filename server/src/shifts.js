'use strict';
// Cash shifts: a user opens one on a till with a counted float, records cash
// in, cash out and drawer openings, and closes it with the drawer counted
// again. The report sets what the drawer should hold against what it holds.
const express = require('express');
const { isUniqueViolation } = require('./db');
const { readOfflineMoment } = require('./sales');
const {
  HttpError, bad, notFound, newId, nowIso, isObject, readString, readMoney, requireBody, toRupees, clip, localDayKey,
} = require('./util');

// Value in paise of each denomination a count may name. 20 and 10 are both
// notes and coins, so coins are keyed "c…" and a count says which it saw.
const DENOMINATIONS = new Map([
  ['500', 50000], ['200', 20000], ['100', 10000], ['50', 5000], ['20', 2000], ['10', 1000],
  ['c20', 2000], ['c10', 1000], ['c5', 500], ['c2', 200], ['c1', 100],
]);
const MAX_PIECES = 100000; // of one denomination in one drawer
const KINDS = ['cash_in', 'cash_out', 'no_sale'];
const METHODS = ['Cash', 'Online', 'Card'];
const DAY_MS = 24 * 60 * 60 * 1000;
const MAX_RANGE_DAYS = 366;
const DEFAULT_MAX_SALE = 1e9;

// A drawer count: the denominations with pieces, and what they come to in paise.
function readCount(body, key) {
  const v = body[key];
  if (v === undefined || v === null) throw bad(`${key} is required`);
  if (!isObject(v)) throw bad(`${key} must be an object of counts by denomination`);
  const count = {};
  let total = 0;
  for (const [k, n] of Object.entries(v)) {
    if (!DENOMINATIONS.has(k)) throw bad(`unknown denomination ${clip(k, 20)}`);
    if (!Number.isInteger(n) || n < 0 || n > MAX_PIECES) throw bad(`${key}["${k}"] must be a whole number from 0 to ${MAX_PIECES}`);
    if (n > 0) {
      count[k] = n;
      total += n * DENOMINATIONS.get(k);
    }
  }
  return { count, total };
}

// A local day as YYYY-MM-DD, answered as its midnight (the shop's days, as analytics has them).
function readDay(value, name) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(value));
  const d = m && new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  if (!d || d.getFullYear() !== Number(m[1]) || d.getMonth() !== Number(m[2]) - 1 || d.getDate() !== Number(m[3])) {
    throw bad(`${name} must be a date as YYYY-MM-DD`);
  }
  return d;
}

const dayAfter = (d) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1);

// A sale's money by method, in paise: its `payments` list, or one line of its
// method. What was paid beyond the bill without going to a wallet was a
// walk-in's change (sales before split payments record it so): it comes off
// the cash first, as change handed back.
function paymentLines(o) {
  const lines = listedPayments(o.payments)
    ?? [{ method: o.payment_method || 'Cash', amount: o.payed_amount, tendered: o.payed_amount, change: 0 }];
  let over = Math.max(0, o.payed_amount + o.credit_used - o.total_price - o.wallet_added);
  for (const l of [...cashOf(lines), ...lines.filter((x) => x.method !== 'Cash')]) {
    const off = Math.min(over, l.amount);
    l.amount -= off;
    if (l.method === 'Cash') l.change += off;
    over -= off;
  }
  return lines;
}

// The stored list, or null when there is none or it cannot be read (the sale's own fields stand then).
function listedPayments(raw) {
  if (raw === undefined || raw === null || raw === '') return null;
  let list = raw;
  if (typeof raw === 'string') {
    try { list = JSON.parse(raw); } catch { return null; }
  }
  if (!Array.isArray(list) || list.length === 0) return null;
  const lines = [];
  for (const l of list) {
    if (!isObject(l) || typeof l.method !== 'string' || !Number.isInteger(l.amount)) return null;
    const tendered = Number.isInteger(l.tendered) ? l.tendered : l.amount;
    const change = Number.isInteger(l.change) ? l.change : Math.max(0, tendered - l.amount);
    lines.push({ method: l.method, amount: l.amount, tendered, change });
  }
  return lines;
}

const cashOf = (lines) => lines.filter((l) => l.method === 'Cash');
const sum = (list, f) => list.reduce((s, x) => s + f(x), 0);
// A rate's tax on one bill, rounded once to the paisa (half up).
const taxOn = (taxable, rate) => Math.round(Number(((taxable * rate) / 100).toPrecision(15)));

function createShifts({ db, idempotency, maxSale = DEFAULT_MAX_SALE }) {
  const q = {
    shift: db.prepare(`SELECT s.*, u.name AS user_now, c.name AS closer_now FROM shifts s
      LEFT JOIN users u ON u.id = s.user_id LEFT JOIN users c ON c.id = s.closed_by WHERE s.id = ? AND s.shop_id = ?`),
    openOf: db.prepare("SELECT id FROM shifts WHERE user_id = ? AND status = 'open'"),
    lastClosed: db.prepare("SELECT MAX(closed_at) AS at FROM shifts WHERE user_id = ? AND status = 'closed'"),
    insert: db.prepare(`INSERT INTO shifts (id, shop_id, user_id, user_name, till, status, opening_float, opening_count, opened_at)
      VALUES (?, ?, ?, ?, ?, 'open', ?, ?, ?)`),
    close: db.prepare(`UPDATE shifts SET status = 'closed', counted_count = ?, counted_cash = ?, report = ?, closed_at = ?,
      closed_by = ?, closed_by_name = ? WHERE id = ? AND status = 'open'`),
    entries: db.prepare('SELECT * FROM shift_entries WHERE shift_id = ? ORDER BY at, id'),
    entriesOf: db.prepare(`SELECT * FROM shift_entries WHERE shift_id IN (SELECT value FROM json_each(?))
      ORDER BY shift_id, at, id`),
    entry: db.prepare('SELECT * FROM shift_entries WHERE id = ?'),
    insertEntry: db.prepare(`INSERT INTO shift_entries (id, shift_id, kind, amount, reason, created_by, at)
      VALUES (?, ?, ?, ?, ?, ?, ?)`),
    // Every sale the user booked in the window, returned since or not: the
    // return is a figure of its own, in the shift it happened in.
    sold: db.prepare(`SELECT * FROM orders WHERE shop_id = ? AND created_by = ? AND booked_at >= ? AND booked_at <= ?`),
    soldLines: db.prepare(`SELECT i.order_id, i.gst_rate AS rate, SUM(i.qty * i.price) AS taxable
      FROM order_items i JOIN orders o ON o.id = i.order_id
      WHERE o.shop_id = ? AND o.created_by = ? AND o.booked_at >= ? AND o.booked_at <= ?
      GROUP BY i.order_id, i.gst_rate`),
    returned: db.prepare('SELECT * FROM orders WHERE shop_id = ? AND returned_at >= ? AND returned_at <= ?'),
    list: db.prepare(`SELECT s.*, u.name AS user_now, c.name AS closer_now FROM shifts s
      LEFT JOIN users u ON u.id = s.user_id LEFT JOIN users c ON c.id = s.closed_by
      WHERE s.shop_id = ? AND s.opened_at >= ? AND s.opened_at < ? AND (? IS NULL OR s.user_id = ?)
      ORDER BY s.opened_at DESC, s.id DESC`),
  };

  // The shift's figures from opening to `end`, in paise.
  function figures(shift, entries, end, countedCash = null) {
    const sales = q.sold.all(shift.shop_id, shift.user_id, shift.opened_at, end);
    const byMethod = new Map(METHODS.map((m) => [m, 0]));
    let cashTaken = 0;
    let changeGiven = 0;
    for (const o of sales) {
      const lines = paymentLines(o);
      for (const l of lines) byMethod.set(l.method, (byMethod.get(l.method) || 0) + l.amount);
      cashTaken += sum(cashOf(lines), (l) => l.tendered);
      changeGiven += sum(cashOf(lines), (l) => l.change);
    }
    // Returns are the owner's work (the only role allowed them), and record no
    // one else: so they are the figures of the owner's own shifts.
    const returns = shift.user_id === shift.shop_id ? q.returned.all(shift.shop_id, shift.opened_at, end) : [];
    // A return gives back the money the sale kept, each part by the way it came;
    // wallet credit and debt are reversed on the customer's ledger instead.
    const cashRefunded = sum(returns, (o) => sum(cashOf(paymentLines(o)), (l) => l.amount));

    const rates = new Map();
    for (const r of q.soldLines.all(shift.shop_id, shift.user_id, shift.opened_at, end)) {
      const e = rates.get(r.rate) || rates.set(r.rate, { rate: r.rate, taxable: 0, tax: 0 }).get(r.rate);
      e.taxable += r.taxable;
      e.tax += taxOn(r.taxable, r.rate);
    }
    const of = (kind) => entries.filter((e) => e.kind === kind);
    const cashIn = sum(of('cash_in'), (e) => e.amount);
    const cashOut = sum(of('cash_out'), (e) => e.amount);
    const expectedCash = shift.opening_float + cashTaken - changeGiven + cashIn - cashOut - cashRefunded;
    return {
      from: shift.opened_at,
      to: end,
      sales: sales.length,
      salesTotal: sum(sales, (o) => o.total_price),
      returns: { count: returns.length, amount: sum(returns, (o) => o.total_price) },
      discounts: sum(sales, (o) => o.discount_price),
      byMethod: Object.fromEntries(byMethod),
      cashTaken,
      changeGiven,
      cashIn,
      cashOut,
      cashRefunded,
      noSales: of('no_sale').length,
      expectedCash,
      countedCash,
      difference: countedCash === null ? null : countedCash - expectedCash,
      taxByRate: [...rates.values()].sort((a, b) => a.rate - b.rate),
    };
  }

  const money = (p) => (p === null ? null : toRupees(p));

  function reportJson(r) {
    return {
      ...r,
      salesTotal: money(r.salesTotal),
      returns: { count: r.returns.count, amount: money(r.returns.amount) },
      discounts: money(r.discounts),
      byMethod: Object.fromEntries(Object.entries(r.byMethod).map(([m, p]) => [m, money(p)])),
      cashTaken: money(r.cashTaken),
      changeGiven: money(r.changeGiven),
      cashIn: money(r.cashIn),
      cashOut: money(r.cashOut),
      cashRefunded: money(r.cashRefunded),
      expectedCash: money(r.expectedCash),
      countedCash: money(r.countedCash),
      difference: money(r.difference),
      taxByRate: r.taxByRate.map((t) => ({ rate: t.rate, taxable: money(t.taxable), tax: money(t.tax) })),
    };
  }

  const entryJson = (e) => ({
    _id: e.id, kind: e.kind, amount: toRupees(e.amount), reason: e.reason, at: e.at, by: e.created_by,
  });

  // An open shift's report is worked out now; a closed one's is the one kept at its close.
  function shiftJson(s, entries = q.entries.all(s.id)) {
    const open = s.status === 'open';
    const out = {
      _id: s.id,
      till: s.till,
      user: { _id: s.user_id, name: s.user_now ?? s.user_name },
      status: s.status,
      openedAt: s.opened_at,
      closedAt: s.closed_at ?? null,
      openingFloat: toRupees(s.opening_float),
      openingCount: JSON.parse(s.opening_count),
      entries: entries.map(entryJson),
      report: reportJson(open ? figures(s, entries, nowIso()) : JSON.parse(s.report)),
    };
    if (!open) {
      out.countedCount = JSON.parse(s.counted_count);
      out.countedCash = toRupees(s.counted_cash);
      out.closedBy = { _id: s.closed_by, name: s.closer_now ?? s.closed_by_name };
    }
    return out;
  }

  function shiftsJson(rows) {
    if (!rows.length) return [];
    const entries = new Map(rows.map((s) => [s.id, []]));
    for (const e of q.entriesOf.all(JSON.stringify(rows.map((s) => s.id)))) entries.get(e.shift_id).push(e);
    return rows.map((s) => shiftJson(s, entries.get(s.id)));
  }

  const isOwner = (req) => req.user.role === 'admin';

  // A cashier sees only their own shifts; others' are unknown to them, as other shops' are.
  function visibleShift(req) {
    const s = q.shift.get(String(req.params.id), req.shopId);
    if (!s || (!isOwner(req) && s.user_id !== req.user.id)) throw notFound('Shift');
    return s;
  }

  // A shift the caller may act on: their own, or any of the shop's for the owner.
  function ownShift(req, refusal) {
    const s = q.shift.get(String(req.params.id), req.shopId);
    if (!s) throw notFound('Shift');
    if (!isOwner(req) && s.user_id !== req.user.id) throw new HttpError(403, refusal);
    return s;
  }

  function readRange(query) {
    const given = (v) => v !== undefined && v !== '';
    // Without dates: the last 30 days, today included.
    const to = readDay(given(query.to) ? query.to : localDayKey(new Date()), 'to');
    const from = given(query.from) ? readDay(query.from, 'from') : new Date(to.getFullYear(), to.getMonth(), to.getDate() - 29);
    if (to < from) throw bad('to must not be before from');
    if (Math.round((dayAfter(to) - from) / DAY_MS) > MAX_RANGE_DAYS) throw bad(`The date range may span at most ${MAX_RANGE_DAYS} days`);
    return { start: from.toISOString(), end: dayAfter(to).toISOString() };
  }

  const router = express.Router();

  router.post('/', (req, res) => {
    const body = requireBody(req);
    const till = readString(body, 'till', { max: 8 }) || 'A';
    const { count, total } = readCount(body, 'openingCount');
    // A shift opened while the till could not reach the server keeps the moment it was opened.
    const openedAt = readOfflineMoment(body, 'openedAt');
    const taken = () => new HttpError(409, 'You already have an open shift');
    try {
      idempotency.run(req, res, (save) => {
        let json;
        db.shopTransaction(req.shopId, () => {
          if (q.openOf.get(req.user.id)) throw taken();
          // Two shifts of one user never overlap: each sale counts in one of them.
          const last = q.lastClosed.get(req.user.id)?.at;
          // A till whose clock runs behind the server's says a moment before that close: the
          // shift starts at the close instead (refused, it could never be sent).
          const start = openedAt !== undefined && last && openedAt < last ? last : openedAt;
          const id = newId();
          q.insert.run(id, req.shopId, req.user.id, req.user.name, till, total, JSON.stringify(count), start ?? nowIso());
          save(201, json = shiftJson(q.shift.get(id, req.shopId), []));
        })();
        res.status(201).json(json);
      });
    } catch (e) {
      // Another process opened one for this user between our check and our insert.
      if (isUniqueViolation(e) && !res.headersSent) throw taken();
      throw e;
    }
  });

  router.get('/current', (req, res) => {
    const open = q.openOf.get(req.user.id);
    const s = open && q.shift.get(open.id, req.shopId);
    if (!s) throw new HttpError(404, 'No open shift');
    res.json(shiftJson(s));
  });

  router.get('/', (req, res) => {
    const { start, end } = readRange(req.query);
    const only = isOwner(req) ? null : req.user.id;
    res.json(shiftsJson(q.list.all(req.shopId, start, end, only, only)));
  });

  router.get('/:id', (req, res) => res.json(shiftJson(visibleShift(req))));

  router.post('/:id/entries', (req, res) => {
    const body = requireBody(req);
    const shift = ownShift(req, 'You can only add entries to your own shift');
    const kind = readString(body, 'kind', { required: true, max: 20 });
    if (!KINDS.includes(kind)) throw bad(`kind must be one of ${KINDS.join(', ')}`);
    const amount = readMoney(body, 'amount', { required: kind !== 'no_sale', max: maxSale }) ?? 0;
    if (kind === 'no_sale' && amount !== 0) throw bad('amount must be 0 for a no_sale entry');
    if (kind !== 'no_sale' && amount <= 0) throw bad('amount must be more than 0');
    const reason = readString(body, 'reason', { required: kind !== 'no_sale', max: 120 }) ?? '';
    // An entry made while the server could not be reached keeps the moment it was made; one
    // the till's clock (behind the server's) puts before the opening counts from the opening.
    const given = readOfflineMoment(body, 'at');
    const at = given !== undefined && given < shift.opened_at ? shift.opened_at : given;
    idempotency.run(req, res, (save) => {
      let json;
      db.shopTransaction(req.shopId, () => {
        // Checked inside: a close on another process may have just won.
        if (q.shift.get(shift.id, req.shopId).status !== 'open') throw new HttpError(409, 'This shift is closed');
        const id = newId();
        q.insertEntry.run(id, shift.id, kind, amount, reason, req.user.id, at ?? nowIso());
        save(201, json = entryJson(q.entry.get(id)));
      })();
      res.status(201).json(json);
    });
  });

  router.post('/:id/close', (req, res) => {
    const body = requireBody(req);
    const shift = ownShift(req, 'You can only close your own shift');
    const { count, total } = readCount(body, 'countedCount');
    // A close made offline: the figures run up to that moment, so sales booked (by their
    // soldAt) after it are not this shift's.
    const closedAt = readOfflineMoment(body, 'closedAt');
    idempotency.run(req, res, (save) => {
      let json;
      // In the shop's booking order: no sale slips in between the figures and the close.
      db.shopTransaction(req.shopId, () => {
        const s = q.shift.get(shift.id, req.shopId);
        if (s.status !== 'open') throw new HttpError(409, 'This shift is already closed');
        const entries = q.entries.all(s.id);
        const last = entries.length ? entries[entries.length - 1].at : s.opened_at;
        // Never before the opening or the last entry (a till's clock behind the server's): the
        // close is then at that moment, rather than refused for good.
        const at = closedAt !== undefined && closedAt < last ? last : closedAt ?? nowIso();
        const report = figures(s, entries, at, total);
        q.close.run(JSON.stringify(count), total, JSON.stringify(report), at, req.user.id, req.user.name, s.id);
        save(200, json = shiftJson(q.shift.get(s.id, req.shopId)));
      })();
      res.json(json);
    });
  });

  return { router, figures };
}

module.exports = { createShifts, DENOMINATIONS, paymentLines };
