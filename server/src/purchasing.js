'use strict';
const express = require('express');
const PDFDocument = require('pdfkit');
const {
  HttpError, bad, notFound, newId, nowIso, isObject, readString, readNumber, requireBody, pageParams,
  readMoney, toRupees, rupeeText,
} = require('./util');

function supplierJson(s) {
  return {
    _id: s.id, user: s.shop_id, userId: s.shop_id, company: s.company, name: s.name, phone: s.phone, email: s.email,
    address: s.address, createdAt: s.created_at, updatedAt: s.updated_at,
  };
}

const SORTABLE = { createdAt: 'created_at', updatedAt: 'updated_at', order_no: 'order_no', status: 'status' };

function createPurchasing({ db, notifications, maxSale }) {
  const q = {
    supplier: db.prepare('SELECT * FROM suppliers WHERE id = ? AND shop_id = ?'),
    po: db.prepare('SELECT * FROM purchase_orders WHERE id = ? AND shop_id = ?'),
    lines: db.prepare('SELECT * FROM purchase_order_items WHERE po_id = ? ORDER BY position'),
    product: db.prepare('SELECT * FROM products WHERE id = ? AND shop_id = ?'),
  };

  function poJson(po) {
    const lines = q.lines.all(po.id);
    const orderItems = lines.map((l) => ({
      product_id: l.product_id, product_name: l.product_name, unit_price: toRupees(l.unit_price), ordered_qty: l.ordered_qty,
      received_qty: l.received_qty, total_price: toRupees(l.unit_price * l.ordered_qty),
    }));
    const supplier = { supplier_id: po.supplier_id || '', name: po.supplier_name };
    if (po.supplier_phone) supplier.phone = po.supplier_phone;
    if (po.supplier_address) supplier.address = po.supplier_address;
    return {
      _id: po.id,
      order_no: po.order_no,
      user: po.shop_id,
      supplier,
      status: po.status,
      order_received: po.status === 'completed',
      total_order_price: toRupees(lines.reduce((s, l) => s + l.unit_price * l.ordered_qty, 0)),
      total_items: lines.length,
      total_quantity: lines.reduce((s, l) => s + l.ordered_qty, 0),
      orderItems,
      createdAt: po.created_at,
      updatedAt: po.updated_at,
    };
  }

  function readSupplier(body, creating) {
    const f = {
      company: readString(body, 'company', { max: 200 }),
      name: readString(body, 'name', { max: 120 }),
      phone: readString(body, 'phone', { max: 30 }),
      email: readString(body, 'email', { max: 254 }),
      address: readString(body, 'address', { max: 500 }),
    };
    if (creating && !f.company && !f.name) throw bad('Company name or contact person is required');
    return f;
  }

  function insertSupplier(shopId, f, at = nowIso()) {
    const id = newId();
    db.prepare(`INSERT INTO suppliers (id, shop_id, company, name, phone, email, address, created_at, updated_at)
      VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`).run(id, shopId, f.company ?? '', f.name ?? '', f.phone ?? '', f.email ?? '',
      f.address ?? '', at, at);
    return q.supplier.get(id, shopId);
  }

  function createPurchaseOrder(shopId, userId, body, at = nowIso()) {
    const supplierId = readString(body, 'supplierId', { required: true, max: 64 });
    const supplier = q.supplier.get(supplierId, shopId);
    if (!supplier) throw notFound('Supplier');
    const items = body.orderItems;
    if (!Array.isArray(items) || items.length === 0) throw bad('orderItems must be a non-empty list');
    if (items.length > 500) throw bad('A purchase order may have at most 500 lines');
    const lines = items.map((it, i) => {
      if (!isObject(it)) throw bad(`orderItems[${i}] must be an object`);
      const productId = readString(it, 'product_id', { required: true, max: 64 });
      const p = q.product.get(productId, shopId);
      if (!p) throw bad(`orderItems[${i}]: product not found in this shop`);
      const line = {
        productId, name: p.name,
        unitPrice: readMoney(it, 'unit_price', { required: true, max: maxSale }),
        qty: readNumber(it, 'ordered_qty', { required: true, integer: true, min: 1, max: 1e7 }),
      };
      if (line.unitPrice * line.qty > maxSale) throw bad(`orderItems[${i}] comes to more than ${rupeeText(maxSale)}`);
      return line;
    });
    const id = newId();
    db.shopTransaction(shopId, () => {
      const n = db.prepare('SELECT COUNT(*) AS n FROM purchase_orders WHERE shop_id = ?').get(shopId).n + 1;
      db.prepare(`INSERT INTO purchase_orders (id, shop_id, order_no, supplier_id, supplier_name, supplier_phone,
        supplier_address, status, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?)`)
        .run(id, shopId, `PO-${String(n).padStart(5, '0')}`, supplier.id, supplier.company || supplier.name,
          supplier.phone, supplier.address, userId, at, at);
      const ins = db.prepare(`INSERT INTO purchase_order_items (po_id, position, product_id, product_name, unit_price,
        ordered_qty) VALUES (?, ?, ?, ?, ?, ?)`);
      lines.forEach((l, i) => ins.run(id, i, l.productId, l.name, l.unitPrice, l.qty));
    })();
    return q.po.get(id, shopId);
  }

  // Receiving raises stock by what arrived now; lines never go above what was ordered.
  function receive(shopId, id, body, at = nowIso()) {
    const po = q.po.get(id, shopId);
    if (!po) throw notFound('Purchase order');
    if (po.status === 'completed' || po.status === 'cancelled') throw bad(`This purchase order is ${po.status}`);
    const entries = body.items;
    if (!Array.isArray(entries) || entries.length === 0) throw bad('items must be a non-empty list');
    const parsed = entries.map((e, i) => {
      if (!isObject(e)) throw bad(`items[${i}] must be an object`);
      return {
        productId: readString(e, 'product_id', { required: true, max: 64 }),
        qty: readNumber(e, 'received_qty', { required: true, integer: true, min: 1, max: 1e7 }),
      };
    });
    let low = [];
    db.shopTransaction(shopId, () => {
      // Read again inside the transaction: another process may have received meanwhile.
      const now = q.po.get(id, shopId);
      if (now.status === 'completed' || now.status === 'cancelled') throw bad(`This purchase order is ${now.status}`);
      const lines = q.lines.all(po.id);
      for (const e of parsed) {
        const mine = lines.filter((l) => l.product_id === e.productId);
        if (!mine.length) throw bad('A received product is not on this purchase order');
        const remaining = mine.reduce((s, l) => s + l.ordered_qty - l.received_qty, 0);
        if (e.qty > remaining) {
          throw bad(`Cannot receive ${e.qty} of ${mine[0].product_name}: only ${remaining} remaining`);
        }
        let left = e.qty;
        for (const l of mine) {
          const take = Math.min(left, l.ordered_qty - l.received_qty);
          if (take <= 0) continue;
          l.received_qty += take;
          left -= take;
          db.prepare('UPDATE purchase_order_items SET received_qty = ? WHERE po_id = ? AND position = ?').run(l.received_qty, po.id, l.position);
        }
        db.prepare('UPDATE products SET stock = stock + ?, updated_at = ? WHERE id = ? AND shop_id = ?').run(e.qty, at, e.productId, shopId);
      }
      const all = lines.every((l) => l.received_qty >= l.ordered_qty);
      const any = lines.some((l) => l.received_qty > 0);
      db.prepare('UPDATE purchase_orders SET status = ?, updated_at = ? WHERE id = ?').run(all ? 'completed' : (any ? 'partial' : 'pending'), at, po.id);
      low = notifications.lowStock(shopId, parsed.map((e) => e.productId));
    })();
    notifications.publish(shopId, low);
    return q.po.get(po.id, shopId);
  }

  function renderPdf(po, res) {
    const j = poJson(po);
    const doc = new PDFDocument({ size: 'A4', margin: 50, info: { Title: `Purchase order ${j.order_no}` } });
    res.setHeader('Content-Type', 'application/pdf');
    res.setHeader('Content-Disposition', `attachment; filename="${j.order_no}.pdf"`);
    doc.pipe(res);
    // The standard fonts have no rupee sign, so amounts are written "Rs.".
    const money = (n) => `Rs. ${n.toFixed(2)}`;
    doc.fontSize(20).text('Purchase Order', { align: 'left' });
    doc.moveDown(0.5).fontSize(11);
    doc.text(`Order no: ${j.order_no}`);
    doc.text(`Date: ${new Date(j.createdAt).toDateString()}`);
    doc.text(`Status: ${j.status}`);
    doc.moveDown();
    doc.fontSize(13).text('Supplier');
    doc.fontSize(11).text(j.supplier.name || '-');
    if (j.supplier.phone) doc.text(`Phone: ${j.supplier.phone}`);
    if (j.supplier.address) doc.text(j.supplier.address);
    doc.moveDown();
    const cols = [50, 270, 340, 410, 480];
    const row = (cells, bold) => {
      const y = doc.y;
      doc.font(bold ? 'Helvetica-Bold' : 'Helvetica');
      cells.forEach((c, i) => doc.text(String(c), cols[i], y, { width: (cols[i + 1] || 560) - cols[i] - 6 }));
      doc.moveDown(0.4);
    };
    row(['Product', 'Ordered', 'Received', 'Unit price', 'Total'], true);
    for (const l of j.orderItems) row([l.product_name, l.ordered_qty, l.received_qty, money(l.unit_price), money(l.total_price)]);
    doc.moveDown();
    doc.font('Helvetica-Bold').text(`Order total: ${money(j.total_order_price)}`, 50, doc.y);
    doc.end();
  }

  const suppliers = express.Router();
  suppliers.get('/', (req, res) => {
    res.json(db.prepare('SELECT * FROM suppliers WHERE shop_id = ? ORDER BY company COLLATE NOCASE, id').all(req.shopId).map(supplierJson));
  });
  suppliers.get('/:id', (req, res) => {
    const s = q.supplier.get(String(req.params.id), req.shopId);
    if (!s) throw notFound('Supplier');
    res.json(supplierJson(s));
  });
  suppliers.post('/', (req, res) => {
    res.status(201).json(supplierJson(insertSupplier(req.shopId, readSupplier(requireBody(req), true))));
  });
  suppliers.put('/:id', (req, res) => {
    const body = requireBody(req);
    const s = q.supplier.get(String(req.params.id), req.shopId);
    if (!s) throw notFound('Supplier');
    const f = readSupplier(body, false);
    const next = { ...s, ...Object.fromEntries(Object.entries(f).filter(([, v]) => v !== undefined)) };
    if (!next.company && !next.name) throw bad('Company name or contact person is required');
    db.prepare('UPDATE suppliers SET company = ?, name = ?, phone = ?, email = ?, address = ?, updated_at = ? WHERE id = ?')
      .run(next.company, next.name, next.phone, next.email, next.address, nowIso(), s.id);
    res.json(supplierJson(q.supplier.get(s.id, req.shopId)));
  });
  suppliers.delete('/:id', (req, res) => {
    const info = db.prepare('DELETE FROM suppliers WHERE id = ? AND shop_id = ?').run(String(req.params.id), req.shopId);
    if (!info.changes) throw notFound('Supplier');
    res.json({ message: 'Supplier deleted' });
  });

  const purchaseOrders = express.Router();
  purchaseOrders.get('/', (req, res) => {
    const { page, limit, offset } = pageParams(req.query, { defLimit: 10, maxLimit: 100 });
    const col = Object.hasOwn(SORTABLE, req.query.sortBy) ? SORTABLE[req.query.sortBy] : 'created_at';
    const dir = String(req.query.sortOrder).toLowerCase() === 'asc' ? 'ASC' : 'DESC';
    const where = ['shop_id = ?'];
    const args = [req.shopId];
    if (req.query.status) { where.push('status = ?'); args.push(String(req.query.status)); }
    const totalCount = db.prepare(`SELECT COUNT(*) AS n FROM purchase_orders WHERE ${where.join(' AND ')}`).get(...args).n;
    const rows = db.prepare(`SELECT * FROM purchase_orders WHERE ${where.join(' AND ')} ORDER BY ${col} ${dir}, id ${dir} LIMIT ? OFFSET ?`)
      .all(...args, limit, offset);
    res.json({ purchaseOrders: rows.map(poJson), page, limit, totalPages: Math.max(1, Math.ceil(totalCount / limit)), totalCount });
  });
  purchaseOrders.get('/:id', (req, res) => {
    const po = q.po.get(String(req.params.id), req.shopId);
    if (!po) throw notFound('Purchase order');
    res.json(poJson(po));
  });
  purchaseOrders.get('/:id/pdf', (req, res) => {
    const po = q.po.get(String(req.params.id), req.shopId);
    if (!po) throw notFound('Purchase order');
    renderPdf(po, res);
  });
  purchaseOrders.post('/', (req, res) => {
    res.status(201).json(poJson(createPurchaseOrder(req.shopId, req.user.id, requireBody(req))));
  });
  purchaseOrders.put('/:id/receive', (req, res) => {
    const body = requireBody(req);
    res.json(poJson(receive(req.shopId, String(req.params.id), body)));
  });
  purchaseOrders.put('/:id/cancel', (req, res) => {
    const po = q.po.get(String(req.params.id), req.shopId);
    if (!po) throw notFound('Purchase order');
    if (po.status !== 'pending') throw new HttpError(400, 'Only pending purchase orders can be cancelled');
    db.prepare("UPDATE purchase_orders SET status = 'cancelled', updated_at = ? WHERE id = ?").run(nowIso(), po.id);
    res.json(poJson(q.po.get(po.id, req.shopId)));
  });

  return { suppliers, purchaseOrders, insertSupplier, createPurchaseOrder, receive };
}

module.exports = { createPurchasing };
