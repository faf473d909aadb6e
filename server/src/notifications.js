'use strict';
const express = require('express');
const { newId, nowIso, notFound } = require('./util');

const LOW_STOCK = 'low_stock';

function notificationJson(n) {
  return {
    _id: n.id,
    type: n.type,
    title: n.title,
    message: n.message,
    isRead: !!n.is_read,
    isActive: !!n.is_active,
    productCount: n.product_count,
    summary: n.summary ? JSON.parse(n.summary) : null,
    createdAt: n.created_at,
    updatedAt: n.updated_at,
    lastTriggeredAt: n.last_triggered_at,
  };
}

function createNotifications({ db }) {
  let emit = () => {};
  const q = {
    low: db.prepare(`SELECT id, name, code_num, stock, low_stock_alert FROM products INDEXED BY products_low
      WHERE shop_id = ? AND track_stock = 1 AND stock <= low_stock_alert ORDER BY stock ASC, seq ASC`),
    lowAmong: db.prepare(`SELECT 1 FROM products WHERE id IN (SELECT value FROM json_each(?))
      AND track_stock = 1 AND stock <= low_stock_alert LIMIT 1`),
    get: db.prepare('SELECT * FROM notifications WHERE shop_id = ? AND type = ?'),
    byId: db.prepare('SELECT * FROM notifications WHERE id = ? AND shop_id = ?'),
    list: db.prepare('SELECT * FROM notifications WHERE shop_id = ? ORDER BY is_active DESC, updated_at DESC'),
  };

  // Could a change to these products alter the low-stock list? Only if one
  // of them is low now or was listed before. After a sale (`falling`: stock
  // only went down) a listed product is still low, so the first test is enough.
  function mayChange(shopId, products, falling) {
    if (products.length && q.lowAmong.get(JSON.stringify(products))) return true;
    if (falling) return false;
    const existing = q.get.get(shopId, LOW_STOCK);
    if (!existing || !existing.is_active || !existing.summary) return false;
    const listed = new Set(JSON.parse(existing.summary).products.map((p) => p._id));
    return products.some((id) => listed.has(id));
  }

  // Brings the shop's low-stock notification in line with the catalogue and
  // tells connected clients when it changed. Call after stock changes commit,
  // naming the products that changed; without them the whole shop is checked.
  function refreshLowStock(shopId, { products: changed, falling = false } = {}) {
    if (changed && !mayChange(shopId, changed.filter((id) => typeof id === 'string'), falling)) return;
    const low = q.low.all(shopId);
    const existing = q.get.get(shopId, LOW_STOCK);
    const now = nowIso();
    if (low.length === 0) {
      if (existing && existing.is_active) {
        db.prepare('UPDATE notifications SET is_active = 0, is_read = 1, updated_at = ? WHERE id = ?').run(now, existing.id);
        emit(shopId, 'notifications:clear', { type: LOW_STOCK });
      }
      return;
    }
    const products = low.map((p) => ({
      _id: p.id, name: p.name, productCode: `P-${p.code_num}`, stock: p.stock, lowStockAlert: p.low_stock_alert,
    }));
    const summary = JSON.stringify({ products });
    if (existing && existing.is_active && existing.summary === summary) return;
    const title = 'Low stock alert';
    const message = low.length === 1
      ? `${low[0].name} is at or below its alert level (${low[0].stock} left)`
      : `${low.length} products are at or below their alert level`;
    if (existing) {
      db.prepare(`UPDATE notifications SET title = ?, message = ?, summary = ?, product_count = ?, is_read = 0,
        is_active = 1, updated_at = ?, last_triggered_at = ? WHERE id = ?`)
        .run(title, message, summary, low.length, now, now, existing.id);
    } else {
      db.prepare(`INSERT INTO notifications (id, shop_id, type, title, message, summary, product_count, is_read,
        is_active, created_at, updated_at, last_triggered_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 1, ?, ?, ?)`)
        .run(newId(), shopId, LOW_STOCK, title, message, summary, low.length, now, now, now);
    }
    emit(shopId, 'notifications:upsert', { notification: notificationJson(q.get.get(shopId, LOW_STOCK)) });
  }

  const router = express.Router();
  router.get('/', (req, res) => res.json(q.list.all(req.shopId).map(notificationJson)));
  router.put('/read-all', (req, res) => {
    db.prepare('UPDATE notifications SET is_read = 1 WHERE shop_id = ?').run(req.shopId);
    res.json(q.list.all(req.shopId).map(notificationJson));
  });
  router.put('/:id/read', (req, res) => {
    const n = q.byId.get(String(req.params.id), req.shopId);
    if (!n) throw notFound('Notification');
    db.prepare('UPDATE notifications SET is_read = 1 WHERE id = ?').run(n.id);
    res.json(notificationJson(q.byId.get(n.id, req.shopId)));
  });

  return {
    router,
    refreshLowStock,
    setEmitter(fn) { emit = fn; },
  };
}

module.exports = { createNotifications, notificationJson, LOW_STOCK };
