'use strict';
const express = require('express');
const { bad, parseDate, round2, localDayKey, toRupees } = require('./util');

const DAY_MS = 24 * 60 * 60 * 1000;
const DEAD_STOCK_DAYS = 90;
const MAX_RANGE_DAYS = 366; // day-by-day answers build one entry per day

function createAnalytics({ db, ordersJson }) {
  // Only completed sales count; held and returned orders are not revenue.
  function range(req, src) {
    const end = parseDate(src.endDate, 'endDate') || new Date();
    const start = parseDate(src.startDate, 'startDate') || new Date(end.getTime() - 30 * DAY_MS);
    if (end < start) throw bad('endDate must not be before startDate');
    if (end - start > MAX_RANGE_DAYS * DAY_MS) throw bad(`The date range may span at most ${MAX_RANGE_DAYS} days`);
    return { start, end };
  }

  function totals(shopId, start, end) {
    return db.prepare(`SELECT COUNT(*) AS orders, COALESCE(SUM(total_price), 0) AS sales,
      COALESCE(SUM(items_price - discount_price), 0) AS revenue FROM orders
      WHERE shop_id = ? AND status = 'completed' AND created_at >= ? AND created_at <= ?`)
      .get(shopId, start.toISOString(), end.toISOString());
  }

  function daily(shopId, start, end) {
    const rows = db.prepare(`SELECT created_at, total_price FROM orders WHERE shop_id = ? AND status = 'completed'
      AND created_at >= ? AND created_at <= ?`).all(shopId, start.toISOString(), end.toISOString());
    const days = new Map();
    for (let d = new Date(start.getFullYear(), start.getMonth(), start.getDate()); d <= end; d.setDate(d.getDate() + 1)) {
      days.set(localDayKey(d), { date: localDayKey(d), sales: 0, orders: 0 });
    }
    for (const r of rows) {
      const k = localDayKey(new Date(r.created_at));
      const e = days.get(k) || days.set(k, { date: k, sales: 0, orders: 0 }).get(k);
      e.sales += r.total_price;
      e.orders += 1;
    }
    return [...days.values()].sort((a, b) => a.date.localeCompare(b.date)).map((e) => ({ ...e, sales: toRupees(e.sales) }));
  }

  // Sales by payment method. A sale paid in parts counts each part under its
  // own method (and once in that method's count); the others count their
  // total under their one method, as they always have.
  const wholeSales = db.prepare(`SELECT COALESCE(payment_method, 'Cash') AS method, COUNT(*) AS count,
    SUM(total_price) AS amount FROM orders WHERE shop_id = ? AND status = 'completed' AND created_at >= ? AND created_at <= ?
    AND payments IS NULL GROUP BY 1`);
  const splitSales = db.prepare(`SELECT payments FROM orders WHERE shop_id = ? AND status = 'completed'
    AND created_at >= ? AND created_at <= ? AND payments IS NOT NULL`);
  function paymentSplit(args) {
    const by = new Map(wholeSales.all(...args).map((r) => [r.method, { method: r.method, count: r.count, amount: r.amount }]));
    for (const { payments } of splitSales.all(...args)) {
      const seen = new Set();
      for (const line of JSON.parse(payments)) {
        const e = by.get(line.method) || by.set(line.method, { method: line.method, count: 0, amount: 0 }).get(line.method);
        e.amount += line.amount;
        if (!seen.has(line.method)) { e.count += 1; seen.add(line.method); }
      }
    }
    return [...by.values()].sort((a, b) => b.amount - a.amount).map((e) => ({ ...e, amount: toRupees(e.amount) }));
  }

  const router = express.Router();

  router.post('/profit', (req, res) => {
    const src = req.body && typeof req.body === 'object' ? req.body : {};
    const start = parseDate(src.startDate, 'startDate') || new Date(0);
    const end = parseDate(src.endDate, 'endDate') || new Date();
    const t = totals(req.shopId, start, end);
    const cogs = db.prepare(`SELECT COALESCE(SUM(i.qty * i.cost_price), 0) AS c FROM order_items i JOIN orders o ON o.id = i.order_id
      WHERE o.shop_id = ? AND o.status = 'completed' AND o.created_at >= ? AND o.created_at <= ?`)
      .get(req.shopId, start.toISOString(), end.toISOString()).c;
    const netProfit = t.revenue - cogs;
    res.json({
      totalSales: toRupees(t.sales),
      totalRevenue: toRupees(t.revenue),
      totalCost: toRupees(cogs),
      netProfit: toRupees(netProfit),
      margin: t.revenue > 0 ? round2((netProfit / t.revenue) * 100) : 0,
      totalOrders: t.orders,
    });
  });

  router.post('/top-selling', (req, res) => {
    const rows = db.prepare(`SELECT i.product_id, MAX(i.name) AS name, SUM(i.qty) AS totalSold, SUM(i.qty * i.price) AS revenue
      FROM order_items i JOIN orders o ON o.id = i.order_id WHERE o.shop_id = ? AND o.status = 'completed'
      GROUP BY i.product_id ORDER BY totalSold DESC, revenue DESC LIMIT 10`).all(req.shopId);
    const prod = db.prepare('SELECT name, code_num, stock, image, category FROM products WHERE id = ?');
    res.json(rows.map((r) => {
      const p = prod.get(r.product_id);
      return {
        _id: r.product_id, name: p ? p.name : r.name, productCode: p ? `P-${p.code_num}` : null, category: p ? p.category : null,
        image: p ? p.image : null, stock: p ? p.stock : null, totalSold: r.totalSold, revenue: toRupees(r.revenue),
      };
    }));
  });

  // Dead stock: still on the shelf and neither sold nor added in the last 90 days.
  // The products sold since the cutoff come from one range scan of recent
  // orders; the last sale date is looked up only for the hundred answered.
  const deadStock = db.prepare(`SELECT p.* FROM products p
    WHERE p.shop_id = ? AND p.stock > 0 AND p.created_at < ? AND p.id NOT IN (
      SELECT i.product_id FROM orders o JOIN order_items i ON i.order_id = o.id
      WHERE o.shop_id = ? AND o.status = 'completed' AND o.created_at >= ?)
    ORDER BY p.seq LIMIT 100`);
  const lastSold = db.prepare(`SELECT i.product_id AS id, MAX(o.created_at) AS at FROM order_items i
    JOIN orders o ON o.id = i.order_id WHERE o.status = 'completed' AND i.product_id IN (SELECT value FROM json_each(?))
    GROUP BY i.product_id`);
  router.post('/dead-stock', (req, res) => {
    const cutoff = new Date(Date.now() - DEAD_STOCK_DAYS * DAY_MS).toISOString();
    const rows = deadStock.all(req.shopId, cutoff, req.shopId, cutoff);
    const sold = new Map(lastSold.all(JSON.stringify(rows.map((p) => p.id))).map((r) => [r.id, r.at]));
    res.json(rows.map((p) => ({
      _id: p.id, name: p.name, productCode: `P-${p.code_num}`, category: p.category, stock: p.stock,
      stockValue: toRupees(p.stock * p.cost_price), lastSoldAt: sold.get(p.id) ?? null,
    })));
  });

  router.get('/sales', (req, res) => {
    const { start, end } = range(req, req.query);
    const t = totals(req.shopId, start, end);
    res.json({ dailySales: daily(req.shopId, start, end), totalSales: toRupees(t.sales), totalOrders: t.orders });
  });

  router.get('/sales/summary', (req, res) => {
    const { start, end } = range(req, req.query);
    const t = totals(req.shopId, start, end);
    res.json({
      summary: { totalSales: toRupees(t.sales), totalOrders: t.orders, averageOrderValue: t.orders ? toRupees(Math.round(t.sales / t.orders)) : 0 },
      dailySales: daily(req.shopId, start, end),
    });
  });

  router.get('/sales/insights', (req, res) => {
    const { start, end } = range(req, req.query);
    const args = [req.shopId, start.toISOString(), end.toISOString()];
    const categorySales = db.prepare(`SELECT COALESCE(i.category, 'Uncategorized') AS category, SUM(i.qty * i.price) AS sales,
      SUM(i.qty) AS quantity FROM order_items i JOIN orders o ON o.id = i.order_id
      WHERE o.shop_id = ? AND o.status = 'completed' AND o.created_at >= ? AND o.created_at <= ?
      GROUP BY 1 ORDER BY sales DESC`).all(...args).map((r) => ({ ...r, sales: toRupees(r.sales) }));
    const paymentMethods = paymentSplit(args);
    const recent = db.prepare(`SELECT * FROM orders WHERE shop_id = ? AND status = 'completed' AND created_at >= ? AND created_at <= ?
      ORDER BY created_at DESC LIMIT 10`).all(...args);
    res.json({ categorySales, paymentMethods, recentOrders: ordersJson(recent) });
  });

  return { router };
}

module.exports = { createAnalytics };
