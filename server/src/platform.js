'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const express = require('express');
const { newId, nowIso, notFound, pageParams, toRupees } = require('./util');

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function createSuperAdmin({ db }) {
  const router = express.Router();
  router.get('/stats', (req, res) => {
    const count = (sql) => db.prepare(sql).get().n;
    const now = new Date();
    const registrationStats = [];
    for (let i = 5; i >= 0; i -= 1) {
      const from = new Date(now.getFullYear(), now.getMonth() - i, 1);
      const to = new Date(now.getFullYear(), now.getMonth() - i + 1, 1);
      const n = db.prepare("SELECT COUNT(*) AS n FROM users WHERE role = 'admin' AND created_at >= ? AND created_at < ?")
        .get(from.toISOString(), to.toISOString()).n;
      registrationStats.push({ month: MONTHS[from.getMonth()], year: from.getFullYear(), count: n });
    }
    res.json({
      totalShops: count("SELECT COUNT(*) AS n FROM users WHERE role = 'admin'"),
      totalCashiers: count("SELECT COUNT(*) AS n FROM users WHERE role = 'cashier'"),
      activeCashiers: count("SELECT COUNT(*) AS n FROM users WHERE role = 'cashier' AND is_active = 1"),
      totalProducts: count('SELECT COUNT(*) AS n FROM products'),
      totalOrders: count("SELECT COUNT(*) AS n FROM orders WHERE status = 'completed'"),
      registrationStats,
    });
  });

  router.get('/admins', (req, res) => {
    const { page, limit, offset } = pageParams(req.query, { defLimit: 20, maxLimit: 100 });
    const total = db.prepare("SELECT COUNT(*) AS n FROM users WHERE role = 'admin'").get().n;
    const rows = db.prepare(`SELECT u.*,
        (SELECT COUNT(*) FROM users c WHERE c.owner_id = u.id AND c.role = 'cashier') AS cashiers_count,
        (SELECT COUNT(*) FROM products p WHERE p.shop_id = u.id) AS products_count,
        (SELECT COUNT(*) FROM orders o WHERE o.shop_id = u.id AND o.status = 'completed') AS orders_count,
        (SELECT COALESCE(SUM(o.total_price), 0) FROM orders o WHERE o.shop_id = u.id AND o.status = 'completed') AS total_sales
      FROM users u WHERE u.role = 'admin' ORDER BY u.created_at DESC, u.id DESC LIMIT ? OFFSET ?`).all(limit, offset);
    res.json({
      users: rows.map((u) => ({
        _id: u.id, name: u.name, email: u.email, phone: u.phone, shopType: u.shop_type, isActive: !!u.is_active,
        createdAt: u.created_at, cashiersCount: u.cashiers_count, productsCount: u.products_count,
        ordersCount: u.orders_count, totalSales: toRupees(u.total_sales),
      })),
      page,
      pages: Math.max(1, Math.ceil(total / limit)),
      total,
    });
  });
  return { router };
}

// ---- published client builds ----

function parseVersion(v) {
  return String(v ?? '').split('.').map((p) => parseInt(p, 10) || 0);
}
function compareVersions(a, b) {
  const x = parseVersion(a);
  const y = parseVersion(b);
  for (let i = 0; i < Math.max(x.length, y.length); i += 1) {
    const d = (x[i] || 0) - (y[i] || 0);
    if (d) return d > 0 ? 1 : -1;
  }
  return 0;
}

function buildJson(b) {
  return {
    _id: b.id, version: b.version, buildNumber: b.build_number, platform: b.platform, channel: b.channel,
    fileUrl: `/api/app-updates/download/${b.id}`, fileName: b.original_name, size: b.size, sha256: b.sha256,
    notes: b.notes, createdAt: b.created_at,
  };
}

function buildsDir(dataDir) {
  return path.join(dataDir, 'builds');
}

function publishBuild(db, dataDir, { file, version, buildNumber, platform = 'windows', channel = 'production', notes = '' }) {
  if (!file || !fs.existsSync(file)) throw new Error(`installer file not found: ${file}`);
  if (!/^\d+(\.\d+)*$/.test(String(version))) throw new Error('version must be dotted numbers, e.g. 1.4.0');
  const bn = Number(buildNumber);
  if (!Number.isInteger(bn) || bn < 0) throw new Error('build number must be a whole number');
  const ext = path.extname(file).toLowerCase() || '.bin';
  const id = newId();
  fs.mkdirSync(buildsDir(dataDir), { recursive: true });
  const stored = `${id}${ext}`;
  const data = fs.readFileSync(file);
  fs.writeFileSync(path.join(buildsDir(dataDir), stored), data);
  db.prepare(`INSERT INTO builds (id, version, build_number, platform, channel, file_name, original_name, size, sha256, notes, created_at)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`).run(id, String(version), bn, platform.toLowerCase(), channel.toLowerCase(),
    stored, path.basename(file), data.length, crypto.createHash('sha256').update(data).digest('hex'), notes, nowIso());
  return buildJson(db.prepare('SELECT * FROM builds WHERE id = ?').get(id));
}

function createUpdates({ db, config }) {
  function latest(platform, channel) {
    const rows = db.prepare('SELECT * FROM builds WHERE platform = ? AND channel = ?').all(
      String(platform || 'windows').toLowerCase(), String(channel || 'production').toLowerCase());
    rows.sort((a, b) => compareVersions(b.version, a.version) || b.build_number - a.build_number || b.created_at.localeCompare(a.created_at));
    return rows[0];
  }

  const router = express.Router();
  router.get('/check', (req, res) => {
    const b = latest(req.query.platform, req.query.channel);
    const installedBuild = parseInt(req.query.buildNumber, 10) || 0;
    // Same rule as the client: a higher build number or a higher version is newer.
    const newer = !!b && (compareVersions(b.version, req.query.version ?? '0') > 0 || b.build_number > installedBuild);
    res.json({ updateAvailable: newer, build: newer ? buildJson(b) : null, latestVersion: b ? b.version : null });
  });
  router.get('/latest', (req, res) => {
    const b = latest(req.query.platform, req.query.channel);
    res.json({ build: b ? buildJson(b) : null });
  });

  // Installers are public: the client streams them with or without a session.
  const download = express.Router();
  download.get('/:id', (req, res) => {
    const b = db.prepare('SELECT * FROM builds WHERE id = ?').get(String(req.params.id));
    if (!b) throw notFound('Build');
    const file = path.join(buildsDir(config.dataDir), b.file_name);
    if (!fs.existsSync(file)) throw notFound('Build file');
    res.download(file, b.original_name);
  });
  return { router, download };
}

module.exports = { createSuperAdmin, createUpdates, publishBuild, compareVersions };
