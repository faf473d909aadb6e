'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const express = require('express');
const multer = require('multer');
const sharp = require('sharp');
const {
  HttpError, bad, notFound, newId, nowIso, readString, readNumber, readBool, isObject, pageParams, slugify,
  readMoney, toRupees, clip,
} = require('./util');
const { readHsnCode } = require('./gst');

const MAX_IMAGE_BYTES = 5 * 1024 * 1024;
const MAX_IMAGE_PIXELS = 50e6;
const MAX_IMAGE_SIDE = 2048;
const SALE_UNITS = ['Piece (pc)', 'Kilogram (kg)'];
const NOT_A_PICTURE = 'Image must be a PNG, JPEG, GIF, WebP or TIFF picture';

// The kind of picture by its first bytes: the client labels every file
// application/octet-stream, so the declared type tells nothing.
function imageFormat(buf) {
  const b = buf.subarray(0, 12);
  if (b.length >= 8 && b.readUInt32BE(0) === 0x89504e47) return 'png';
  if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return 'jpeg';
  if (b.toString('latin1', 0, 4) === 'GIF8') return 'gif';
  if (b.toString('latin1', 0, 4) === 'RIFF' && b.toString('latin1', 8, 12) === 'WEBP') return 'webp';
  if (b.toString('latin1', 0, 4) === 'II*\0' || b.toString('latin1', 0, 4) === 'MM\0*') return 'tiff';
  return null;
}

// First bytes prove nothing (a "GIF89a<script>" file has them), so every
// picture is decoded and written anew: JPEG stays JPEG, the rest become PNG,
// which the client shows without extra plugins. Whatever else the file
// carried (metadata, trailing bytes, further frames) is left behind.
async function reencodeImage(buf) {
  const format = imageFormat(buf);
  if (!format) throw bad(NOT_A_PICTURE);
  let out;
  try {
    const img = sharp(buf, { limitInputPixels: MAX_IMAGE_PIXELS, failOn: 'error' });
    const meta = await img.metadata();
    if (meta.format !== format) throw new Error(`decodes as ${meta.format}`);
    img.rotate().resize({ width: MAX_IMAGE_SIDE, height: MAX_IMAGE_SIDE, fit: 'inside', withoutEnlargement: true });
    out = format === 'jpeg' ? { data: await img.jpeg({ quality: 90 }).toBuffer(), ext: '.jpg' }
      : { data: await img.png().toBuffer(), ext: '.png' };
  } catch {
    throw bad(`${NOT_A_PICTURE} that can be read`);
  }
  return out;
}

function productJson(p) {
  return {
    _id: p.id,
    user: p.shop_id,
    name: p.name,
    description: p.description,
    productCode: `P-${p.code_num}`,
    sku: p.sku,
    price: toRupees(p.price),
    costPrice: toRupees(p.cost_price),
    gstRate: p.gst_rate,
    hsnCode: p.hsn_code,
    stock: p.stock,
    lowStockAlert: p.low_stock_alert,
    trackStock: !!p.track_stock,
    category: p.category,
    sale_unit: p.sale_unit,
    image: p.image,
    createdAt: p.created_at,
    updatedAt: p.updated_at,
  };
}

function categoryJson(c) {
  return { _id: c.id, name: c.name, slug: c.slug, user: c.shop_id, createdAt: c.created_at, updatedAt: c.updated_at };
}

// Digits, optionally behind "P-"; empty means "give it the next number".
function parseCode(value) {
  if (value === undefined || value === null) return undefined;
  const s = String(value).trim();
  if (s === '') return undefined;
  const m = /^(?:p-)?(\d{1,12})$/i.exec(s);
  if (!m) throw bad('productCode must be a number, optionally prefixed with "P-"');
  return parseInt(m[1], 10);
}

// Prices come back in paise.
function readProductFields(body, { creating, maxSale }) {
  const opt = { loose: true };
  const f = {
    name: readString(body, 'name', { required: creating, max: 200 }),
    description: readString(body, 'description', { max: 2000 }),
    code: parseCode(body.productCode),
    sku: body.sku === undefined || body.sku === null ? undefined : clip(String(body.sku).trim(), 100),
    price: readMoney(body, 'price', { ...opt, max: maxSale, required: creating }),
    costPrice: readMoney(body, 'costPrice', { ...opt, max: maxSale }),
    gstRate: readNumber(body, 'gstRate', { ...opt, min: 0, max: 100 })
      ?? readNumber(body, 'taxRate', { ...opt, min: 0, max: 100 }),
    stock: readNumber(body, 'stock', { ...opt, integer: true, min: 0, max: 1e9 }),
    lowStockAlert: readNumber(body, 'lowStockAlert', { ...opt, integer: true, min: 0, max: 1e9 }),
    trackStock: readBool(body, 'trackStock', opt),
    category: readString(body, 'category', { max: 100 }),
    saleUnit: readString(body, 'sale_unit', { max: 40 }),
    hsnCode: readHsnCode(body, 'hsnCode'),
  };
  if (f.saleUnit && !SALE_UNITS.includes(f.saleUnit)) throw bad(`sale_unit must be one of ${SALE_UNITS.join(', ')}`);
  return f;
}

function createCatalogue({ db, config, auth, notifications, maxSale }) {
  const uploadsDir = path.join(config.dataDir, 'uploads');
  fs.mkdirSync(uploadsDir, { recursive: true });

  const upload = multer({
    storage: multer.memoryStorage(),
    limits: { fileSize: MAX_IMAGE_BYTES, files: 1, fields: 40, fieldSize: 64 * 1024 },
  });
  // Accepts both JSON and multipart bodies; only an "image" file part is allowed.
  const maybeMultipart = (req, res, next) => {
    if (!req.is('multipart/form-data')) return next();
    upload.single('image')(req, res, next);
  };

  async function storeImage(file) {
    if (!file) return undefined;
    const { data, ext } = await reencodeImage(file.buffer);
    const name = crypto.randomBytes(16).toString('hex') + ext;
    await fs.promises.writeFile(path.join(uploadsDir, name), data);
    return `/uploads/${name}`;
  }

  function removeImage(image) {
    if (!image || !image.startsWith('/uploads/')) return;
    const file = path.join(uploadsDir, path.basename(image));
    try { fs.rmSync(file, { force: true }); } catch { /* a leftover file is harmless */ }
  }

  const q = {
    byId: db.prepare('SELECT * FROM products WHERE id = ? AND shop_id = ?'),
    // The offset is walked on the index alone; only the page's own rows are read.
    page: db.prepare(`SELECT * FROM products WHERE shop_id = ? AND seq >= (
      SELECT seq FROM products WHERE shop_id = ? ORDER BY seq LIMIT 1 OFFSET ?) ORDER BY seq LIMIT ?`),
    maxCode: db.prepare('SELECT COALESCE(MAX(code_num), 0) AS n FROM products WHERE shop_id = ?'),
    codeTaken: db.prepare('SELECT id FROM products WHERE shop_id = ? AND code_num = ?'),
    categories: db.prepare('SELECT * FROM categories WHERE shop_id = ? ORDER BY name COLLATE NOCASE, id'),
  };

  function insertProduct(shopId, userId, f, image, createdAt) {
    const now = createdAt || nowIso();
    let code = f.code;
    if (code === undefined) code = q.maxCode.get(shopId).n + 1;
    else if (q.codeTaken.get(shopId, code)) throw new HttpError(409, `Product code P-${code} is already in use`);
    const id = newId();
    db.prepare(`INSERT INTO products (id, shop_id, created_by, name, description, code_num, sku, price, cost_price,
      gst_rate, stock, low_stock_alert, track_stock, category, sale_unit, image, created_at, updated_at, hsn_code)
      VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`).run(
      id, shopId, userId, f.name, f.description ?? '', code, f.sku ?? '', f.price ?? 0, f.costPrice ?? 0,
      f.gstRate ?? 0, f.stock ?? 0, f.lowStockAlert ?? 10, f.trackStock === false ? 0 : 1, f.category || null,
      f.saleUnit || null, image || null, now, now, f.hsnCode ?? '');
    return q.byId.get(id, shopId);
  }

  const router = express.Router();

  router.get('/products', (req, res) => {
    const { limit, offset } = pageParams(req.query, { defLimit: 20, maxLimit: 200 });
    res.json(q.page.all(req.shopId, req.shopId, offset, limit).map(productJson));
  });

  router.get('/products/next-code', (req, res) => {
    res.json({ nextProductCode: String(q.maxCode.get(req.shopId).n + 1) });
  });

  router.get('/products/:id', (req, res) => {
    const p = q.byId.get(String(req.params.id), req.shopId);
    if (!p) throw notFound('Product');
    res.json(productJson(p));
  });

  router.post('/products', auth.ownerOnly, maybeMultipart, async (req, res) => {
    const body = isObject(req.body) ? req.body : (() => { throw bad('Request body must be a JSON object'); })();
    const f = readProductFields(body, { creating: true, maxSale });
    const image = await storeImage(req.file);
    let p;
    try {
      p = db.shopTransaction(req.shopId, () => insertProduct(req.shopId, req.user.id, f, image))();
    } catch (e) {
      removeImage(image);
      throw e;
    }
    notifications.refreshLowStock(req.shopId, { products: [p.id] });
    res.status(201).json(productJson(p));
  });

  router.put('/products/:id', auth.ownerOnly, maybeMultipart, async (req, res) => {
    const body = isObject(req.body) ? req.body : (() => { throw bad('Request body must be a JSON object'); })();
    const id = String(req.params.id);
    if (!q.byId.get(id, req.shopId)) throw notFound('Product');
    const f = readProductFields(body, { creating: false, maxSale });
    if (f.name === '') throw bad('name is required');
    const image = await storeImage(req.file);
    // Read the product only now: sales may have moved its stock while the picture was prepared.
    const old = q.byId.get(id, req.shopId);
    try {
      if (!old) throw notFound('Product');
      if (f.code !== undefined && f.code !== old.code_num) {
        const taken = q.codeTaken.get(req.shopId, f.code);
        if (taken && taken.id !== old.id) throw new HttpError(409, `Product code P-${f.code} is already in use`);
      }
      const pick = (v, d) => (v === undefined ? d : v);
      db.prepare(`UPDATE products SET name = ?, description = ?, code_num = ?, sku = ?, price = ?, cost_price = ?,
        gst_rate = ?, stock = ?, low_stock_alert = ?, track_stock = ?, category = ?, sale_unit = ?, image = ?,
        hsn_code = ?, updated_at = ? WHERE id = ?`).run(
        pick(f.name, old.name), pick(f.description, old.description), pick(f.code, old.code_num), pick(f.sku, old.sku),
        pick(f.price, old.price), pick(f.costPrice, old.cost_price), pick(f.gstRate, old.gst_rate),
        pick(f.stock, old.stock), pick(f.lowStockAlert, old.low_stock_alert),
        f.trackStock === undefined ? old.track_stock : (f.trackStock ? 1 : 0),
        f.category === undefined ? old.category : (f.category || null),
        f.saleUnit === undefined ? old.sale_unit : (f.saleUnit || null),
        image || old.image, pick(f.hsnCode, old.hsn_code), nowIso(), old.id);
    } catch (e) {
      removeImage(image);
      throw e;
    }
    if (image) removeImage(old.image);
    notifications.refreshLowStock(req.shopId, { products: [old.id] });
    res.json(productJson(q.byId.get(old.id, req.shopId)));
  });

  router.delete('/products/:id', auth.ownerOnly, (req, res) => {
    const p = q.byId.get(String(req.params.id), req.shopId);
    if (!p) throw notFound('Product');
    db.prepare('DELETE FROM products WHERE id = ?').run(p.id);
    removeImage(p.image);
    notifications.refreshLowStock(req.shopId, { products: [p.id] });
    res.json({ message: 'Product deleted', _id: p.id });
  });

  router.get('/categories', (req, res) => res.json(q.categories.all(req.shopId).map(categoryJson)));

  function insertCategory(shopId, name, createdAt) {
    if (db.prepare('SELECT 1 FROM categories WHERE shop_id = ? AND name = ? COLLATE NOCASE').get(shopId, name)) {
      throw new HttpError(409, 'Category already exists');
    }
    const base = slugify(name);
    let slug = base;
    for (let i = 2; db.prepare('SELECT 1 FROM categories WHERE shop_id = ? AND slug = ?').get(shopId, slug); i += 1) slug = `${base}-${i}`;
    const id = newId();
    const now = createdAt || nowIso();
    db.prepare('INSERT INTO categories (id, shop_id, name, slug, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)')
      .run(id, shopId, name, slug, now, now);
    return db.prepare('SELECT * FROM categories WHERE id = ?').get(id);
  }

  router.post('/categories', auth.ownerOnly, (req, res) => {
    if (!isObject(req.body)) throw bad('Request body must be a JSON object');
    const name = readString(req.body, 'name', { required: true, max: 100 });
    res.status(201).json(categoryJson(db.shopTransaction(req.shopId, () => insertCategory(req.shopId, name))()));
  });

  router.delete('/categories/:id', auth.ownerOnly, (req, res) => {
    const info = db.prepare('DELETE FROM categories WHERE id = ? AND shop_id = ?').run(String(req.params.id), req.shopId);
    if (!info.changes) throw notFound('Category');
    res.json({ message: 'Category deleted' });
  });

  return { router, insertProduct, insertCategory, productJson };
}

module.exports = { createCatalogue, productJson, imageFormat, reencodeImage };
