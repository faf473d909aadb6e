'use strict';
const express = require('express');
const {
  HttpError, bad, notFound, newId, nowIso, isObject, readString, readNumber, requireBody, normalizeMobile,
  parseDate, localDayKey, toRupees, rupeeText, readMoney, clip,
} = require('./util');
const { isUniqueViolation } = require('./db');
const { readGstin, readHsnCode, readDocumentNo, DOCUMENT_NO } = require('./gst');

const PAYMENT_METHODS = ['Cash', 'Online', 'Card'];
const MAX_ITEMS = 500;
const MAX_PAYMENTS = 10;
// A sale made offline names its moment; a till's clock may run this far ahead.
const SOLD_AT_SLACK_MS = 5 * 60 * 1000;
const ISO_DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:?\d{2})?$/i;
const SLICE = 500; // orders of a long list sent between two turns of the event loop
const DEFAULT_MAX_SALE = 1e9; // paise: ₹1 crore

// How each transaction type moves a customer's balance.
const TXN_SIGN = { payment: 1, credit_restored: 1, debt_reversed: 1, credit_used: -1, debt_added: -1, payment_reversed: -1 };

function customerJson(c) {
  let address = c.address;
  if (address.startsWith('{')) {
    try { address = JSON.parse(address); } catch { /* keep the text */ }
  }
  const out = {
    _id: c.id, user: c.shop_id, userId: c.created_by, name: c.name, mobile: c.mobile, email: c.email, address,
    creditBalance: toRupees(c.credit_balance), gstin: c.gstin || '', createdAt: c.created_at, updatedAt: c.updated_at,
  };
  if (c.deleted_at) out.deletedAt = c.deleted_at;
  return out;
}

// A body's member refused with the path of the member in front of the reader's message.
function under(where, read) {
  try {
    return read();
  } catch (e) {
    if (e instanceof HttpError && e.status === 400) e.message = `${where}.${e.message}`;
    throw e;
  }
}

// The lines of a sale paid in parts, checked against payedAmount, in paise.
// An empty list is no list: a sale left wholly on credit has no payment.
function readPayments(body, payedAmount, maxSale) {
  const list = body.payments;
  if (list === undefined || list === null) return undefined;
  if (!Array.isArray(list)) throw bad('payments must be a list');
  if (list.length === 0) return undefined;
  if (list.length > MAX_PAYMENTS) throw bad(`payments may have at most ${MAX_PAYMENTS} lines`);
  const lines = list.map((x, i) => {
    const at = `payments[${i}]`;
    if (!isObject(x)) throw bad(`${at} must be an object`);
    if (!PAYMENT_METHODS.includes(x.method)) throw bad(`${at}.method must be one of ${PAYMENT_METHODS.join(', ')}`);
    const amount = under(at, () => readMoney(x, 'amount', { required: true, max: maxSale }));
    if (amount === 0) throw bad(`${at}.amount must be more than 0`);
    const reference = under(at, () => readString(x, 'reference', { max: 64 })) || null;
    const given = (k) => x[k] !== undefined && x[k] !== null;
    let tendered = null;
    let change = null;
    if (given('tendered') || given('change')) {
      if (x.method !== 'Cash') throw bad(`${at}: tendered and change are only for Cash lines`);
      if (!given('tendered') || !given('change')) throw bad(`${at}: tendered and change go together`);
      tendered = under(at, () => readMoney(x, 'tendered', { max: maxSale }));
      change = under(at, () => readMoney(x, 'change', { max: maxSale }));
      if (tendered - change !== amount) throw bad('tendered minus change must equal the cash amount');
    }
    return { method: x.method, amount, reference, tendered, change };
  });
  if (lines.reduce((sum, l) => sum + l.amount, 0) !== payedAmount) throw bad('payments do not add up to payedAmount');
  return lines;
}

function paymentsJson(text) {
  return JSON.parse(text).map((l) => {
    const out = { method: l.method, amount: toRupees(l.amount) };
    if (l.reference !== null && l.reference !== undefined) out.reference = l.reference;
    if (l.tendered !== null && l.tendered !== undefined) out.tendered = toRupees(l.tendered);
    if (l.change !== null && l.change !== undefined) out.change = toRupees(l.change);
    return out;
  });
}

// A moment something was done offline (a sale's soldAt, a shift entry's at), as an ISO text
// in UTC; none when the body has no such field.
function readOfflineMoment(body, key, now = Date.now()) {
  const v = body[key];
  if (v === undefined || v === null) return undefined;
  // Date would roll 30 February over into March: the fields are checked first.
  const m = typeof v === 'string' ? ISO_DATE_TIME.exec(v.trim()) : null;
  const [y, mo, day, h, mi, sec] = m ? m.slice(1).map((x) => Number(x ?? 0)) : [];
  const fits = m && mo >= 1 && mo <= 12 && day >= 1 && day <= new Date(Date.UTC(y, mo, 0)).getUTCDate()
    && h <= 23 && mi <= 59 && sec <= 59;
  const d = fits ? new Date(v.trim()) : null;
  if (!d || Number.isNaN(d.getTime())) throw bad(`${key} must be a date and time`);
  if (d.getTime() > now + SOLD_AT_SLACK_MS) throw bad(`${key} is in the future`);
  return d.toISOString();
}

const readSoldAt = (body) => readOfflineMoment(body, 'soldAt');

function createSales({ db, auth, notifications, idempotency, maxSale = DEFAULT_MAX_SALE }) {
  const q = {
    order: db.prepare('SELECT * FROM orders WHERE id = ? AND shop_id = ?'),
    items: db.prepare('SELECT * FROM order_items WHERE order_id = ? ORDER BY position'),
    product: db.prepare('SELECT * FROM products WHERE id = ? AND shop_id = ?'),
    customer: db.prepare('SELECT * FROM customers WHERE id = ? AND shop_id = ?'),
    // Removed customers keep their rows but not their numbers: a sale never finds them by mobile.
    customerByMobile: db.prepare('SELECT * FROM customers WHERE shop_id = ? AND mobile = ? AND deleted_at IS NULL'),
    txns: db.prepare('SELECT * FROM customer_transactions WHERE order_id = ? ORDER BY date, rowid'),
    takeStock: db.prepare('UPDATE products SET stock = stock - ?, updated_at = ? WHERE id = ? AND stock >= ?'),
    // A sale made offline happened already: its goods left the shop, whatever the books said.
    takeStockAnyway: db.prepare('UPDATE products SET stock = stock - ?, updated_at = ? WHERE id = ?'),
    insertTxn: db.prepare(`INSERT INTO customer_transactions (id, shop_id, customer_id, order_id, type, amount, balance_after,
      note, date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`),
    setBalance: db.prepare('UPDATE customers SET credit_balance = ?, updated_at = ? WHERE id = ?'),
    deleteItems: db.prepare('DELETE FROM order_items WHERE order_id = ?'),
    insertItem: db.prepare(`INSERT INTO order_items (order_id, position, product_id, name, qty, price, cost_price,
      gst_rate, hsn_code, category) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`),
    setTaken: db.prepare('UPDATE order_items SET stock_taken = ? WHERE order_id = ? AND position = ?'),
    // What the booking took; lines booked before that was recorded follow the product's setting.
    giveBack: db.prepare(`UPDATE products SET stock = stock + ?, updated_at = ? WHERE id = ? AND shop_id = ?
      AND (? IS NOT NULL OR track_stock = 1)`),
    insertOrder: db.prepare(`INSERT INTO orders (id, shop_id, created_by, status, created_at, updated_at)
      VALUES (?, ?, ?, 'hold', ?, ?)`),
    booked: db.prepare(`UPDATE orders SET status = 'completed', payment_method = ?, payment_status = ?, payed_amount = ?,
      credit_used = ?, pay_later_amount = ?, round_off = ?, wallet_added = ?, customer_id = ?, invoice_no = ?, payments = ?,
      booked_at = ?, updated_at = ? WHERE id = ?`),
    numberTaken: db.prepare('SELECT 1 FROM document_numbers WHERE shop_id = ? AND number_key = ?'),
    insertNumber: db.prepare(`INSERT INTO document_numbers (shop_id, number_key, number, kind, order_id, created_at)
      VALUES (?, ?, ?, ?, ?, ?)`),
    figures: db.prepare(`UPDATE orders SET items_price = ?, tax_price = ?, discount_price = ?, total_price = ?,
      customer_name = ?, customer_phone = ?, customer_mobile_norm = ?, updated_at = ? WHERE id = ?`),
  };

  const lineJson = (i) => ({
    product: i.product_id, name: i.name, qty: i.qty, price: toRupees(i.price), gstRate: i.gst_rate, hsnCode: i.hsn_code,
  });

  function orderJson(o, items = q.items.all(o.id)) {
    const out = {
      _id: o.id,
      user: o.shop_id,
      createdBy: o.created_by,
      orderItems: items.map(lineJson),
      itemsPrice: toRupees(o.items_price),
      taxPrice: toRupees(o.tax_price),
      discountPrice: toRupees(o.discount_price),
      totalPrice: toRupees(o.total_price),
      payedAmount: toRupees(o.payed_amount),
      creditUsed: toRupees(o.credit_used),
      payLaterAmount: toRupees(o.pay_later_amount),
      roundOff: toRupees(o.round_off),
      walletCredit: toRupees(o.wallet_added),
      status: o.status,
      paymentStatus: o.payment_status,
      isPaid: o.payment_status === 'paid',
      customerInfo: { name: o.customer_name, phone: o.customer_phone },
      customer: o.customer_id,
      createdAt: o.created_at,
      updatedAt: o.updated_at,
    };
    if (o.payment_method) out.paymentMethod = o.payment_method;
    if (o.payments) out.payments = paymentsJson(o.payments);
    if (o.invoice_no) out.invoiceNo = o.invoice_no;
    if (o.credit_note_no) out.creditNoteNo = o.credit_note_no;
    if (o.returned_at) out.returnedAt = o.returned_at;
    return out;
  }

  // Many orders with one query for all their lines, not one per order.
  const linesOf = db.prepare(`SELECT order_id, product_id, name, qty, price, gst_rate, hsn_code FROM order_items
    WHERE order_id IN (SELECT value FROM json_each(?)) ORDER BY order_id, position`);
  function ordersJson(rows) {
    if (!rows.length) return [];
    const lines = new Map(rows.map((o) => [o.id, []]));
    for (const i of linesOf.all(JSON.stringify(rows.map((o) => o.id)))) lines.get(i.order_id).push(i);
    return rows.map((o) => orderJson(o, lines.get(o.id)));
  }

  function readItems(body, shopId) {
    const list = body.orderItems;
    if (!Array.isArray(list) || list.length === 0) throw bad('orderItems must be a non-empty list');
    if (list.length > MAX_ITEMS) throw bad(`An order may have at most ${MAX_ITEMS} lines`);
    return list.map((it, i) => {
      if (!isObject(it)) throw bad(`orderItems[${i}] must be an object`);
      const productId = it.product ?? it.id;
      if (typeof productId !== 'string' || !productId) throw bad(`orderItems[${i}].product is required`);
      const qty = readNumber(it, 'qty', { integer: true, min: 1, max: 1e6 }) ?? 1;
      const price = readMoney(it, 'price', { required: true, max: maxSale });
      if (price * qty > maxSale) throw bad(`orderItems[${i}] comes to more than ${rupeeText(maxSale)}, the most a sale may be`);
      // As sold, when the till says; else the product's at booking (see writeItems).
      const gstRate = under(`orderItems[${i}]`, () => readNumber(it, 'gstRate', { min: 0, max: 100 }));
      const hsnCode = under(`orderItems[${i}]`, () => readHsnCode(it, 'hsnCode'));
      const p = q.product.get(productId, shopId);
      let name = readString(it, 'name', { max: 200 });
      if (!name) name = p ? p.name : 'Item';
      return { productId, name, qty, price, product: p, gstRate, hsnCode };
    });
  }

  function readCustomerInfo(body) {
    const ci = body.customerInfo;
    if (ci === undefined || ci === null) return undefined;
    if (!isObject(ci)) throw bad('customerInfo must be an object');
    return {
      name: readString(ci, 'name', { max: 120 }) ?? '',
      phone: readString(ci, 'phone', { max: 30 }) ?? '',
    };
  }

  // Everything a create or complete body carries, checked, money in paise.
  // The figures must add up to the paisa: the client sends them unrounded
  // or rounded to paise, so one paisa of rounding either way is accepted.
  function readOrderBody(body, shopId, status) {
    const items = readItems(body, shopId);
    const lines = items.reduce((sum, it) => sum + it.price * it.qty, 0);
    if (lines > maxSale) throw bad(`An order may come to at most ${rupeeText(maxSale)}`);
    const money = (key, required = false) => readMoney(body, key, { required, max: maxSale });
    const itemsPrice = money('itemsPrice') ?? lines;
    if (Math.abs(itemsPrice - lines) > 1) {
      throw bad(`itemsPrice (${rupeeText(itemsPrice)}) does not match the order lines (${rupeeText(lines)})`);
    }
    const taxPrice = money('taxPrice') ?? 0;
    const discountPrice = money('discountPrice') ?? 0;
    if (discountPrice > itemsPrice + taxPrice + 1) throw bad('discountPrice cannot be more than itemsPrice plus taxPrice');
    const totalPrice = money('totalPrice', true);
    const expected = itemsPrice + taxPrice - discountPrice;
    if (Math.abs(totalPrice - expected) > 1) {
      throw bad(`totalPrice (${rupeeText(totalPrice)}) does not match itemsPrice + taxPrice - discountPrice (${rupeeText(Math.max(0, expected))})`);
    }
    const f = {
      items, itemsPrice, taxPrice, discountPrice, totalPrice,
      customerInfo: readCustomerInfo(body) ?? { name: 'Walk-in', phone: '' },
    };
    if (status === 'completed') {
      f.paymentMethod = readString(body, 'paymentMethod', { max: 20 }) || 'Cash';
      if (!PAYMENT_METHODS.includes(f.paymentMethod)) throw bad(`paymentMethod must be one of ${PAYMENT_METHODS.join(', ')}`);
      f.payedAmount = money('payedAmount', true);
      f.creditUsed = money('creditUsed') ?? 0;
      f.payments = readPayments(body, f.payedAmount, maxSale);
      f.invoiceNo = readDocumentNo(body, 'invoiceNo');
    }
    return f;
  }

  function writeItems(orderId, items) {
    q.deleteItems.run(orderId);
    items.forEach((it, i) => q.insertItem.run(orderId, i, it.productId, it.name, it.qty, it.price,
      it.product ? it.product.cost_price : 0, it.gstRate ?? (it.product ? it.product.gst_rate : 0),
      it.hsnCode ?? (it.product ? it.product.hsn_code : ''), it.product ? it.product.category : null));
  }

  // Every balance change is a transaction, so a balance is always the sum of its customer's transactions.
  function addTxn(shopId, customer, orderId, type, amount, date, note = '') {
    customer.credit_balance += TXN_SIGN[type] * amount;
    q.insertTxn.run(newId(), shopId, customer.id, orderId, type, amount, customer.credit_balance, note, date);
  }

  // An amount the customer already owes or keeps with the shop when the shop starts using Quivo.
  function openingBalance(shopId, customerId, amount, at = nowIso()) {
    if (!amount) return;
    db.shopTransaction(shopId, () => {
      const c = q.customer.get(customerId, shopId);
      if (!c) throw notFound('Customer');
      addTxn(shopId, c, null, amount > 0 ? 'payment' : 'debt_added', Math.abs(amount), at, 'Opening balance');
      q.setBalance.run(c.credit_balance, at, c.id);
    })();
  }

  // Customers whose balance is not the sum of their transactions (none, if the books are right).
  const signOf = Object.entries(TXN_SIGN).map(([type, sign]) => `WHEN '${type}' THEN ${sign}`).join(' ');
  const unbalanced = db.prepare(`SELECT * FROM (SELECT c.id, c.credit_balance AS balance,
      COALESCE(SUM((CASE t.type ${signOf} ELSE NULL END) * t.amount), 0) AS transactions,
      SUM(CASE WHEN t.id IS NOT NULL AND t.type NOT IN (${Object.keys(TXN_SIGN).map((k) => `'${k}'`).join(', ')}) THEN 1 ELSE 0 END) AS unknown
    FROM customers c LEFT JOIN customer_transactions t ON t.customer_id = c.id
    GROUP BY c.id, c.credit_balance) b WHERE balance <> transactions OR unknown > 0`);

  // Claims an invoice or credit-note number for the shop, inside the caller's
  // transaction: one number is one document, whichever kind it was issued as.
  function claimNumber(shopId, number, kind, orderId, at) {
    const taken = () => new HttpError(409, `${kind === 'invoice' ? 'Invoice' : 'Credit note'} number ${number} is already used`);
    const key = number.toUpperCase();
    if (q.numberTaken.get(shopId, key)) throw taken();
    try {
      q.insertNumber.run(shopId, key, number, kind, orderId, at);
    } catch (e) {
      throw isUniqueViolation(e) ? taken() : e;
    }
  }

  // The one place where a sale changes stock and money. Runs inside the
  // caller's transaction, exactly once per order: when it becomes completed.
  // Sells at the catalogue's price: a line priced otherwise is refused.
  // `at` is the moment of sale (its ledger entries carry it), `now` when it
  // reached the books; they differ for a sale made offline, whose stock is
  // taken even below zero.
  function book(order, f, at, now = at) {
    const shopId = order.shop_id;
    const need = new Map();
    for (const it of f.items) {
      const p = it.product;
      if (!p) throw bad(`Product "${it.name}" is not in this shop's catalogue`);
      // A sale made offline was sold at the price the till knew then: a fact, booked as sold.
      if (it.price !== p.price && !f.soldAt) {
        throw bad(`The price of ${p.name} is ${rupeeText(p.price)}, not ${rupeeText(it.price)}: refresh the products and try again`);
      }
      if (p.track_stock) need.set(p.id, { p, qty: (need.get(p.id)?.qty || 0) + it.qty });
    }
    for (const { p, qty } of need.values()) {
      if (f.soldAt) q.takeStockAnyway.run(qty, now, p.id);
      else if (!q.takeStock.run(qty, now, p.id, qty).changes) {
        const left = q.product.get(p.id, shopId).stock;
        throw bad(`Not enough stock for ${p.name}: ${left} left, ${qty} requested`);
      }
    }
    // Remembered per line, so a return gives back exactly this even if trackStock changes meanwhile.
    f.items.forEach((it, i) => q.setTaken.run(it.product.track_stock ? it.qty : 0, order.id, i));

    const mobile = normalizeMobile(f.customerInfo.phone);
    const customer = mobile ? q.customerByMobile.get(shopId, mobile) : undefined;
    const T = f.totalPrice;
    const P = f.payedAmount;
    const C = f.creditUsed;
    if (C > 0) {
      if (!customer) throw bad('Wallet credit can only be used with a registered customer');
      if (C > T) throw bad('creditUsed cannot be more than totalPrice');
      const available = Math.max(customer.credit_balance, 0);
      if (C > available) throw bad(`Credit used (${rupeeText(C)}) exceeds the customer's wallet balance (${rupeeText(available)})`);
    }
    // The unpaid part becomes debt in whole rupees; the paise below a rupee are written off.
    const remaining = T - P - C;
    const payLater = remaining > 0 ? Math.floor(remaining / 100) * 100 : 0;
    const roundOff = remaining > 0 ? remaining - payLater : 0;
    if (payLater > 0 && !customer) throw bad('A customer is required for a pay-later balance');
    const walletAdded = remaining < 0 && customer ? -remaining : 0;

    if (customer) {
      if (C > 0) addTxn(shopId, customer, order.id, 'credit_used', C, at);
      if (walletAdded > 0) addTxn(shopId, customer, order.id, 'payment', walletAdded, at);
      if (payLater > 0) addTxn(shopId, customer, order.id, 'debt_added', payLater, at);
      q.setBalance.run(customer.credit_balance, now, customer.id);
    }
    if (f.invoiceNo) claimNumber(shopId, f.invoiceNo, 'invoice', order.id, now);
    const paymentStatus = payLater > 0 ? (P + C > 0 ? 'partial_paid' : 'unpaid') : 'paid';
    q.booked.run(f.paymentMethod, paymentStatus, P, C, payLater, roundOff, walletAdded,
      customer ? customer.id : null, f.invoiceNo ?? null, f.payments ? JSON.stringify(f.payments) : null, at, now, order.id);
    return [...need.keys()];
  }

  // The lines' products as of the booking's own transaction: read before it,
  // a price or stock setting changed on another process would be missed.
  function freshProducts(f, shopId) {
    for (const it of f.items) it.product = q.product.get(it.productId, shopId);
  }

  function writeFigures(orderId, f, at) {
    q.figures.run(f.itemsPrice, f.taxPrice, f.discountPrice, f.totalPrice, f.customerInfo.name, f.customerInfo.phone,
      normalizeMobile(f.customerInfo.phone), at, orderId);
    writeItems(orderId, f.items);
  }

  // Creates an order (held or completed); `at` lets the demo seed backdate sales.
  // A sale made offline says when in `soldAt`: it is booked at that moment.
  // `within(order)` runs at the end of the same transaction.
  function createOrder(shopId, userId, body, at = nowIso(), within = () => {}) {
    const status = body.status === undefined ? 'completed' : body.status;
    if (status !== 'completed' && status !== 'hold') throw bad('status must be "completed" or "hold"');
    const f = readOrderBody(body, shopId, status);
    f.soldAt = readSoldAt(body);
    const when = f.soldAt ?? at;
    const id = newId();
    let low = [];
    db.shopTransaction(shopId, () => {
      if (status === 'completed') freshProducts(f, shopId);
      q.insertOrder.run(id, shopId, userId, when, at);
      writeFigures(id, f, at);
      if (status === 'completed') low = notifications.lowStock(shopId, book(q.order.get(id, shopId), f, when, at));
      within(q.order.get(id, shopId));
    })();
    notifications.publish(shopId, low);
    return q.order.get(id, shopId);
  }

  function updateOrder(shopId, id, body, within = () => {}) {
    const order = q.order.get(id, shopId);
    if (!order) throw notFound('Order');
    const at = nowIso();
    if (order.status === 'returned') throw bad('A returned order cannot be changed');
    if (body.status !== undefined && !['completed', 'hold'].includes(body.status)) throw bad('status must be "completed" or "hold"');
    if (order.status === 'hold') {
      if (body.status === 'completed') {
        const f = readOrderBody(body, shopId, 'completed');
        // A held cart completed on a till that was offline is booked when it was sold.
        f.soldAt = readSoldAt(body);
        let low = [];
        db.shopTransaction(shopId, () => {
          // Checked again inside: another process may have completed or deleted it meanwhile.
          const now = q.order.get(order.id, shopId);
          if (!now) throw notFound('Order');
          if (now.status !== 'hold') throw bad('This order has already been completed');
          freshProducts(f, shopId);
          writeFigures(order.id, f, at);
          low = notifications.lowStock(shopId, book(q.order.get(order.id, shopId), f, f.soldAt ?? at, at));
          within(q.order.get(order.id, shopId));
        })();
        notifications.publish(shopId, low);
        return { order: q.order.get(order.id, shopId), booked: true };
      }
      const cur = orderJson(order);
      const merged = { ...cur, ...body, status: 'hold' };
      const f = readOrderBody(merged, shopId, 'hold');
      db.shopTransaction(shopId, () => {
        writeFigures(order.id, f, at);
        within(q.order.get(order.id, shopId));
      })();
      return { order: q.order.get(order.id, shopId), booked: false };
    }
    // A completed sale is booked already: only who bought it may change.
    if (body.status === 'hold') throw bad('A completed order cannot be put on hold');
    const ci = readCustomerInfo(body);
    db.shopTransaction(shopId, () => {
      if (ci) {
        db.prepare('UPDATE orders SET customer_name = ?, customer_phone = ?, customer_mobile_norm = ?, updated_at = ? WHERE id = ?')
          .run(ci.name, ci.phone, normalizeMobile(ci.phone), at, order.id);
      }
      within(q.order.get(order.id, shopId));
    })();
    return { order: q.order.get(order.id, shopId), booked: false };
  }

  // `body` may name the credit note the return issues (`creditNoteNo`).
  function returnOrder(shopId, id, body = {}) {
    const order = q.order.get(id, shopId);
    if (!order) throw notFound('Order');
    const creditNoteNo = readDocumentNo(body, 'creditNoteNo');
    if (order.status === 'returned') throw bad('This order has already been returned');
    if (order.status !== 'completed') throw bad('Only completed orders can be returned');
    const at = nowIso();
    let low = [];
    db.shopTransaction(shopId, () => {
      // Checked again inside: a return on another process may have won.
      if (q.order.get(order.id, shopId).status !== 'completed') throw bad('This order has already been returned');
      const lines = q.items.all(order.id);
      for (const it of lines) {
        if (it.stock_taken !== 0) q.giveBack.run(it.stock_taken ?? it.qty, at, it.product_id, shopId, it.stock_taken);
      }
      low = notifications.lowStock(shopId, lines.map((it) => it.product_id));
      const reversal = { credit_used: 'credit_restored', payment: 'payment_reversed', debt_added: 'debt_reversed' };
      const customer = order.customer_id ? q.customer.get(order.customer_id, shopId) : undefined;
      if (customer) {
        for (const t of q.txns.all(order.id)) {
          if (reversal[t.type]) addTxn(shopId, customer, order.id, reversal[t.type], t.amount, at);
        }
        q.setBalance.run(customer.credit_balance, at, customer.id);
      }
      if (creditNoteNo) claimNumber(shopId, creditNoteNo, 'credit_note', order.id, at);
      db.prepare(`UPDATE orders SET status = 'returned', payment_status = 'refunded', returned_at = ?, updated_at = ?,
        credit_note_no = ? WHERE id = ?`).run(at, at, creditNoteNo ?? null, order.id);
    })();
    notifications.publish(shopId, low);
    return q.order.get(order.id, shopId);
  }

  const orders = express.Router();

  orders.get('/', async (req, res) => {
    const where = ['shop_id = ?'];
    const args = [req.shopId];
    const start = parseDate(req.query.startDate, 'startDate');
    const end = parseDate(req.query.endDate, 'endDate');
    if (start) { where.push('created_at >= ?'); args.push(start.toISOString()); }
    if (end) { where.push('created_at <= ?'); args.push(end.toISOString()); }
    if (req.query.paymentMethod) {
      // A sale paid in parts is found under each of its lines' methods. Its list
      // is JSON written here, where `"method":"Cash"` can only be a line's method
      // (a quote inside a text value is escaped).
      const method = String(req.query.paymentMethod);
      const inLines = PAYMENT_METHODS.includes(method) ? ' OR payments LIKE ?' : '';
      where.push(`((payments IS NULL AND COALESCE(payment_method, 'Cash') = ?)${inLines})`);
      args.push(method);
      if (inLines) args.push(`%"method":"${method}"%`);
    }
    if (req.query.status) { where.push('status = ?'); args.push(String(req.query.status)); }
    if (req.query.customerPhone) {
      const raw = String(req.query.customerPhone).trim();
      where.push("(customer_mobile_norm = ? OR customer_phone LIKE ? ESCAPE '\\')");
      args.push(normalizeMobile(raw), `%${raw.replace(/[\\%_]/g, '\\$&')}%`);
    }
    const limit = Math.min(Math.max(parseInt(req.query.limit, 10) || 1000, 1), 5000);
    const slice = (after) => db.prepare(`SELECT * FROM orders WHERE ${[...where, ...after].join(' AND ')}
      ORDER BY created_at DESC, id DESC LIMIT ?`);
    let rows = slice([]).all(...args, Math.min(limit, SLICE));
    if (limit <= SLICE || rows.length < SLICE) return res.json(ordersJson(rows));
    // A long register goes out in slices with the event loop free between
    // them, so other tills are not held up behind it. Each slice continues
    // below the last (created_at, id): sales booked meanwhile are newer and
    // cannot slip in or shift it.
    const below = slice(['(created_at, id) < (?, ?)']);
    const json = (list) => ordersJson(list).map((o) => JSON.stringify(o)).join(',');
    res.type('json');
    res.write(`[${json(rows)}`);
    for (let sent = rows.length; sent < limit && rows.length === SLICE;) {
      await new Promise((r) => { setImmediate(r); });
      if (res.destroyed) return undefined;
      const last = rows[rows.length - 1];
      rows = below.all(...args, last.created_at, last.id, Math.min(SLICE, limit - sent));
      if (rows.length) res.write(`,${json(rows)}`);
      sent += rows.length;
    }
    return res.end(']');
  });

  orders.get('/held', (req, res) => {
    const rows = db.prepare("SELECT * FROM orders WHERE shop_id = ? AND status = 'hold' ORDER BY created_at DESC, id DESC").all(req.shopId);
    res.json(ordersJson(rows));
  });

  // The last number issued in a till's series (invoices and credit notes that
  // start with the prefix and end in digits), so a reinstalled till goes on from it.
  orders.get('/document-series/last', (req, res) => {
    const prefix = req.query.prefix;
    if (typeof prefix !== 'string' || prefix === '') throw bad('prefix is required');
    if (!DOCUMENT_NO.test(prefix)) throw bad('prefix must be at most 16 letters, digits, - or /');
    // The prefix holds no LIKE wildcard; matching ignores case, as the numbers' uniqueness does.
    const rows = db.prepare('SELECT number FROM document_numbers WHERE shop_id = ? AND number_key LIKE ?')
      .all(req.shopId, `${prefix.toUpperCase()}%`);
    let last = null;
    let highest = -1n;
    for (const { number } of rows) {
      const rest = number.slice(prefix.length);
      if (!/^\d+$/.test(rest)) continue;
      const n = BigInt(rest);
      if (n > highest || (n === highest && number > last)) { highest = n; last = number; }
    }
    res.json({ prefix, last, number: last === null ? 0 : Number(highest) });
  });

  orders.get('/:id', (req, res) => {
    const o = q.order.get(String(req.params.id), req.shopId);
    if (!o) throw notFound('Order');
    res.json(orderJson(o));
  });

  orders.post('/', (req, res) => {
    const body = requireBody(req);
    idempotency.run(req, res, (save) => {
      let json;
      createOrder(req.shopId, req.user.id, body, nowIso(), (row) => save(201, json = orderJson(row)));
      res.status(201).json(json);
    });
  });

  orders.put('/:id/return', auth.ownerOnly, (req, res) => {
    res.json(orderJson(returnOrder(req.shopId, String(req.params.id), isObject(req.body) ? req.body : {})));
  });

  orders.put('/:id', (req, res) => {
    const body = requireBody(req);
    idempotency.run(req, res, (save) => {
      let json;
      updateOrder(req.shopId, String(req.params.id), body, (row) => save(200, json = orderJson(row)));
      res.json(json);
    });
  });

  orders.delete('/:id', (req, res) => {
    const o = q.order.get(String(req.params.id), req.shopId);
    if (!o) throw notFound('Order');
    if (o.status !== 'hold') throw bad('Only held orders can be deleted; return a completed order instead');
    // Held still when deleted: another process may have completed it meanwhile.
    if (!db.prepare("DELETE FROM orders WHERE id = ? AND status = 'hold'").run(o.id).changes) {
      throw bad('Only held orders can be deleted; return a completed order instead');
    }
    res.json({ message: 'Order deleted', _id: o.id });
  });

  // ---- customers ----
  function readAddress(body) {
    const a = body.address;
    if (a === undefined || a === null) return undefined;
    if (typeof a === 'string') return clip(a.trim(), 500);
    if (isObject(a)) {
      return JSON.stringify({
        addressLine: readString(a, 'addressLine', { max: 300 }) ?? '', city: readString(a, 'city', { max: 100 }) ?? '',
      });
    }
    throw bad('address must be a string or an object');
  }

  function readMobile(body, required) {
    const raw = body.mobile;
    if (raw === undefined || raw === null) {
      if (required) throw bad('mobile is required');
      return undefined;
    }
    if (typeof raw !== 'string' && typeof raw !== 'number') throw bad('mobile must be a string');
    const m = normalizeMobile(raw);
    if (!m) throw bad('mobile is required');
    if (m.length > 30) throw bad('mobile is too long');
    return m;
  }

  // A removed customer can still be read by id (their ledger and orders), but not changed.
  function customerOf(req, { removed = true } = {}) {
    const c = q.customer.get(String(req.params.id), req.shopId);
    if (!c || (c.deleted_at && !removed)) throw notFound('Customer');
    return c;
  }

  function insertCustomer(shopId, userId, body, at = nowIso()) {
    const name = readString(body, 'name', { required: true, max: 120 });
    const mobile = readMobile(body, true);
    const email = readString(body, 'email', { max: 254 }) ?? '';
    const address = readAddress(body) ?? '';
    const gstin = readGstin(body, 'gstin') ?? '';
    // A balance in the body is ignored: balances move only through transactions.
    if (q.customerByMobile.get(shopId, mobile)) throw new HttpError(409, 'A customer with this mobile number already exists');
    const id = newId();
    db.prepare(`INSERT INTO customers (id, shop_id, created_by, name, mobile, email, address, gstin, credit_balance, created_at,
      updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)`).run(id, shopId, userId, name, mobile, email, address, gstin, at, at);
    return q.customer.get(id, shopId);
  }

  const customers = express.Router();

  customers.get('/', (req, res) => {
    const kw = String(req.query.keyword ?? '').trim();
    let rows;
    if (!kw) {
      rows = db.prepare(`SELECT * FROM customers WHERE shop_id = ? AND deleted_at IS NULL
        ORDER BY name COLLATE NOCASE, id LIMIT 200`).all(req.shopId);
    } else {
      const like = `%${kw.replace(/[\\%_]/g, '\\$&')}%`;
      const digits = kw.replace(/\D/g, '');
      rows = db.prepare(`SELECT * FROM customers WHERE shop_id = ? AND deleted_at IS NULL
        AND (name LIKE ? ESCAPE '\\' OR mobile LIKE ? ESCAPE '\\'
        OR (? <> '' AND mobile LIKE ?)) ORDER BY name COLLATE NOCASE, id LIMIT 200`)
        .all(req.shopId, like, like, digits, `%${digits}%`);
    }
    res.json(rows.map(customerJson));
  });

  customers.post('/', (req, res) => {
    const body = requireBody(req);
    res.status(201).json(customerJson(insertCustomer(req.shopId, req.user.id, body)));
  });

  customers.put('/:id', (req, res) => {
    const body = requireBody(req);
    const c = customerOf(req, { removed: false });
    const name = readString(body, 'name', { max: 120 });
    if (name === '') throw bad('name is required');
    const mobile = readMobile(body, false);
    const email = readString(body, 'email', { max: 254 });
    const address = readAddress(body);
    const gstin = readGstin(body, 'gstin');
    if (mobile && mobile !== c.mobile && q.customerByMobile.get(req.shopId, mobile)) {
      throw new HttpError(409, 'A customer with this mobile number already exists');
    }
    db.prepare('UPDATE customers SET name = ?, mobile = ?, email = ?, address = ?, gstin = ?, updated_at = ? WHERE id = ?')
      .run(name ?? c.name, mobile ?? c.mobile, email ?? c.email, address ?? c.address, gstin ?? c.gstin, nowIso(), c.id);
    res.json(customerJson(q.customer.get(c.id, req.shopId)));
  });

  // A soft delete: the row, its ledger and its orders stay (a later return
  // still reverses onto them); the customer leaves lists and search and their
  // number is free for someone new. Only a settled customer may go.
  customers.delete('/:id', auth.ownerOnly, (req, res) => {
    const { id } = customerOf(req, { removed: false });
    const at = nowIso();
    let c;
    db.shopTransaction(req.shopId, () => {
      // The balance as of this transaction: a sale on another process may have just moved it.
      c = q.customer.get(id, req.shopId);
      if (!c || c.deleted_at) throw notFound('Customer');
      if (c.credit_balance < 0) {
        throw new HttpError(409, `This customer still owes ${rupeeText(-c.credit_balance)}: settle it before deleting them`);
      }
      if (c.credit_balance > 0) {
        throw new HttpError(409, `This customer has ${rupeeText(c.credit_balance)} of wallet credit: use it up before deleting them`);
      }
      // Walk-in sales under their number were theirs; a new holder of the number does not inherit them.
      db.prepare(`UPDATE orders SET customer_id = ? WHERE shop_id = ? AND customer_id IS NULL AND customer_mobile_norm = ?
        AND status <> 'hold'`).run(c.id, req.shopId, c.mobile);
      db.prepare('UPDATE customers SET deleted_at = ?, updated_at = ? WHERE id = ?').run(at, at, c.id);
    })();
    res.json({ message: 'Customer deleted', _id: c.id });
  });

  // Sales booked to the customer, and walk-in sales under their number (none for a removed customer).
  const customerOrdersSql = `SELECT * FROM orders WHERE shop_id = ? AND status <> 'hold'
    AND (customer_id = ? OR (customer_id IS NULL AND customer_mobile_norm = ?)) ORDER BY created_at DESC, id DESC`;
  const ordersOfCustomer = (shopId, c) => db.prepare(customerOrdersSql).all(shopId, c.id, c.deleted_at ? null : c.mobile);

  customers.get('/:id', (req, res) => res.json(customerJson(customerOf(req))));

  customers.get('/:id/detail', (req, res) => {
    const c = customerOf(req);
    const done = ordersOfCustomer(req.shopId, c).filter((o) => o.status === 'completed');
    const totalSpent = done.reduce((s, o) => s + o.total_price, 0);
    const months = [];
    const now = new Date();
    for (let i = 5; i >= 0; i -= 1) {
      const d = new Date(now.getFullYear(), now.getMonth() - i, 1);
      months.push({ month: `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`, totalSpent: 0, orders: 0 });
    }
    for (const o of done) {
      const key = localDayKey(new Date(o.created_at)).slice(0, 7);
      const m = months.find((x) => x.month === key);
      if (m) { m.totalSpent += o.total_price; m.orders += 1; }
    }
    res.json({
      customer: customerJson(c),
      analytics: {
        totalOrders: done.length,
        totalSpent: toRupees(totalSpent),
        averageOrderValue: done.length ? toRupees(Math.round(totalSpent / done.length)) : 0,
        monthlyPurchases: months.map((m) => ({ ...m, totalSpent: toRupees(m.totalSpent) })),
      },
    });
  });

  customers.get('/:id/orders', (req, res) => {
    const c = customerOf(req);
    res.json(ordersJson(ordersOfCustomer(req.shopId, c)));
  });

  customers.get('/:id/transactions', (req, res) => {
    const c = customerOf(req);
    const rows = db.prepare('SELECT * FROM customer_transactions WHERE customer_id = ? ORDER BY date DESC, rowid DESC').all(c.id);
    res.json(rows.map((t) => {
      const o = t.order_id ? q.order.get(t.order_id, req.shopId) : undefined;
      return {
        _id: t.id, customer: t.customer_id, type: t.type, amount: toRupees(t.amount), balanceAfter: toRupees(t.balance_after),
        date: t.date, note: t.note,
        orderId: o ? { _id: o.id, totalPrice: toRupees(o.total_price), createdAt: o.created_at, status: o.status } : (t.order_id || null),
      };
    }));
  });

  return {
    orders, customers, createOrder, updateOrder, returnOrder, insertCustomer, openingBalance, orderJson, ordersJson,
    unbalancedCustomers: () => unbalanced.all(),
  };
}

module.exports = { createSales, customerJson, TXN_SIGN, readOfflineMoment };
