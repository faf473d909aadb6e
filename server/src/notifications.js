'use strict';
const express = require('express');
const { newId, nowIso, notFound, pageParams } = require('./util');

const LOW_STOCK = 'low_stock';

function notificationJson(n) {
  const out = {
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
  if (n.product_id) out.productId = n.product_id;
  return out;
}

// Low stock is kept per product: each product at or below its alert level has
// its own `low_stock` notification (summary and count in the same shape the
// shop-wide one had, for one product). A sale, return or delivery looks only
// at its own products and pushes only the notifications that changed, so its
// cost does not grow with the number of low products. The client keeps its
// feed by id: a push replaces that product's card; a product that recovers is
// pushed inactive, and `notifications:clear` follows when none is low any more.
function createNotifications({ db }) {
  let emit = () => {};
  const q = {
    product: db.prepare('SELECT id, name, code_num, stock, low_stock_alert, track_stock FROM products WHERE id = ? AND shop_id = ?'),
    forProduct: db.prepare('SELECT * FROM notifications WHERE shop_id = ? AND type = ? AND product_id = ?'),
    insert: db.prepare(`INSERT INTO notifications (id, shop_id, type, product_id, title, message, summary, product_count,
      is_read, is_active, created_at, updated_at, last_triggered_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, 1, ?, ?, ?)`),
    raise: db.prepare(`UPDATE notifications SET title = ?, message = ?, summary = ?, is_read = 0, is_active = 1,
      updated_at = ?, last_triggered_at = ? WHERE id = ?`),
    figures: db.prepare('UPDATE notifications SET title = ?, message = ?, summary = ?, updated_at = ? WHERE id = ?'),
    settle: db.prepare(`UPDATE notifications SET message = ?, summary = ?, is_active = 0, is_read = 1, updated_at = ?
      WHERE id = ?`),
    remove: db.prepare('DELETE FROM notifications WHERE id = ?'),
    byId: db.prepare('SELECT * FROM notifications WHERE id = ? AND shop_id = ?'),
    anyLow: db.prepare('SELECT 1 FROM notifications WHERE shop_id = ? AND is_active = 1 AND type = ? LIMIT 1'),
    list: db.prepare(`SELECT * FROM notifications WHERE shop_id = ? ORDER BY is_active DESC, updated_at DESC, id DESC
      LIMIT ? OFFSET ?`),
    // Every product that is low or has a low-stock notification: what a whole-shop check looks at.
    subjects: db.prepare(`SELECT id FROM products INDEXED BY products_low
        WHERE shop_id = ? AND track_stock = 1 AND stock <= low_stock_alert
      UNION SELECT product_id FROM notifications WHERE shop_id = ? AND type = ? AND product_id IS NOT NULL`),
    shops: db.prepare(`SELECT shop_id FROM products INDEXED BY products_low WHERE track_stock = 1 AND stock <= low_stock_alert
      UNION SELECT shop_id FROM notifications WHERE type = ?`),
  };

  const TITLE = 'Low stock alert';
  const messageOf = (p) => `${p.name} is at or below its alert level (${p.stock} left)`;
  const summaryOf = (p) => JSON.stringify({
    products: [{ _id: p.id, name: p.name, productCode: `P-${p.code_num}`, stock: p.stock, lowStockAlert: p.low_stock_alert }],
  });

  // Brings one product's notification in line with its stock. Answers the
  // notification as it now is when it changed (null otherwise).
  function syncProduct(shopId, productId, now) {
    const p = q.product.get(productId, shopId);
    const n = q.forProduct.get(shopId, LOW_STOCK, productId);
    const low = p && p.track_stock && p.stock <= p.low_stock_alert;
    if (!low) {
      if (!n) return null;
      if (!p) { // deleted: its card is pushed inactive once, then it is gone from the list
        q.remove.run(n.id);
        return { ...n, is_active: 0, is_read: 1, updated_at: now };
      }
      if (!n.is_active) return null;
      // The card keeps the product's present figures, above its alert level now.
      q.settle.run(`${p.name} is back above its alert level (${p.stock} in stock)`, summaryOf(p), now, n.id);
      return q.byId.get(n.id, shopId);
    }
    const summary = summaryOf(p);
    const message = messageOf(p);
    if (!n) {
      const id = newId();
      q.insert.run(id, shopId, LOW_STOCK, p.id, TITLE, message, summary, now, now, now);
      return q.byId.get(id, shopId);
    }
    if (!n.is_active) q.raise.run(TITLE, message, summary, now, now, n.id);
    else if (n.summary !== summary || n.message !== message) q.figures.run(TITLE, message, summary, now, n.id);
    else return null;
    return q.byId.get(n.id, shopId);
  }

  // Inside the caller's transaction, after stock changed: syncs these
  // products (or, without them, every product of the shop that is low or
  // listed). Answers the changes, to publish once the transaction committed.
  function lowStock(shopId, productIds) {
    const ids = productIds ?? q.subjects.all(shopId, shopId, LOW_STOCK).map((r) => r.id);
    const now = nowIso();
    const changed = [];
    for (const id of new Set(ids)) {
      if (typeof id !== 'string') continue;
      const n = syncProduct(shopId, id, now);
      if (n) changed.push(n);
    }
    return changed;
  }

  function publish(shopId, changed) {
    if (!changed || !changed.length) return;
    for (const n of changed) emit(shopId, 'notifications:upsert', { notification: notificationJson(n) });
    if (changed.some((n) => !n.is_active) && !q.anyLow.get(shopId, LOW_STOCK)) {
      emit(shopId, 'notifications:clear', { type: LOW_STOCK });
    }
  }

  // Its own transaction, then the pushes: for changes made outside a sale's.
  function refreshLowStock(shopId, { products } = {}) {
    publish(shopId, db.shopTransaction(shopId, () => lowStock(shopId, products))());
  }

  // Every shop, e.g. on start: a crash between a stock change and its
  // notification, or an older data folder, leaves nothing out of line.
  function reconcile() {
    for (const { shop_id: shopId } of q.shops.all(LOW_STOCK)) refreshLowStock(shopId);
  }

  const router = express.Router();
  // Active first, the most recently changed first; at most a page of them.
  const page = (req) => {
    const { limit, offset } = pageParams(req.query, { defLimit: 100, maxLimit: 500 });
    return q.list.all(req.shopId, limit, offset).map(notificationJson);
  };
  router.get('/', (req, res) => res.json(page(req)));
  router.put('/read-all', (req, res) => {
    db.prepare('UPDATE notifications SET is_read = 1 WHERE shop_id = ? AND is_read = 0').run(req.shopId);
    res.json(page(req));
  });
  router.put('/:id/read', (req, res) => {
    const n = q.byId.get(String(req.params.id), req.shopId);
    if (!n) throw notFound('Notification');
    db.prepare('UPDATE notifications SET is_read = 1 WHERE id = ?').run(n.id);
    res.json(notificationJson(q.byId.get(n.id, req.shopId)));
  });

  return {
    router,
    lowStock,
    publish,
    refreshLowStock,
    reconcile,
    setEmitter(fn) { emit = fn; },
  };
}

module.exports = { createNotifications, notificationJson, LOW_STOCK };
