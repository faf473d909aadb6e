'use strict';
const { isUniqueViolation } = require('./db');
const crypto = require('node:crypto');
const express = require('express');
const bcrypt = require('bcrypt');
const jwt = require('jsonwebtoken');
const { RateLimiterMemory, RateLimiterRedis } = require('rate-limiter-flexible');
const {
  HttpError, bad, notFound, newId, nowIso, readString, readBool, requireBody, clip,
} = require('./util');
const { verifyGoogleIdToken } = require('./google');
const { readGstin, readStateCode } = require('./gst');

const INVALID_TOKEN = 'Invalid or expired token';
const BCRYPT_ROUNDS = 10;
const LOGIN_LIMITS = { perAddress: 50, perAccount: 10, windowSeconds: 15 * 60 };

// The shop's details as the user JSON names them; they live on the owner's row.
const SHOP_DETAILS = {
  shopLegalName: 'shop_legal_name', shopAddress: 'shop_address', shopState: 'shop_state', gstin: 'gstin',
  upiId: 'upi_id', upiPayeeName: 'upi_payee_name',
};
const UPI_ID = /^[A-Za-z0-9._-]{2,256}@[A-Za-z][A-Za-z0-9]{1,63}$/;

// `shop` is the row holding the shop's details: the owner's, for a cashier,
// whose till prints them on its invoices.
function userJson(u, shop = u) {
  const out = {
    _id: u.id,
    name: u.name,
    email: u.email,
    phone: u.phone,
    role: u.role,
    shopType: u.shop_type,
    isActive: !!u.is_active,
    autoUpdateEnabled: !!u.auto_update,
    createdAt: u.created_at,
    updatedAt: u.updated_at,
  };
  for (const [key, column] of Object.entries(SHOP_DETAILS)) out[key] = (shop && shop[column]) || '';
  if (u.owner_id) out.ownerId = u.owner_id;
  return out;
}

// The shop's details in a profile update, checked; absent members stay undefined, "" clears.
function readShopDetails(body, current) {
  const f = {
    shopLegalName: readString(body, 'shopLegalName', { max: 120 }),
    shopAddress: readString(body, 'shopAddress', { max: 300 }),
    shopState: readStateCode(body, 'shopState'),
    gstin: readGstin(body, 'gstin'),
    upiId: readString(body, 'upiId', { max: 400 }),
    upiPayeeName: readString(body, 'upiPayeeName', { max: 60 }),
  };
  if (f.upiId && !UPI_ID.test(f.upiId)) throw bad('upiId is not a valid UPI id');
  const state = f.shopState ?? current.shop_state;
  const gstin = f.gstin ?? current.gstin;
  if ((f.shopState !== undefined || f.gstin !== undefined) && state && gstin && gstin.slice(0, 2) !== state) {
    throw bad("gstin does not match the shop's state");
  }
  return f;
}

// The shop a user works in: owners own it, cashiers belong to their owner's.
const shopIdOf = (u) => u.owner_id || u.id;

// bcrypt's asynchronous calls run on libuv's thread pool, so a sign-in never
// holds up other requests; the synchronous form is for the seed only.
const hashPassword = (pw) => bcrypt.hash(pw, BCRYPT_ROUNDS);

function readPassword(body, key = 'password') {
  const pw = readString(body, key, { required: true, trim: false, max: 200 });
  if (pw.length < 6) throw bad('Password must be at least 6 characters');
  return pw;
}

function readEmail(body, { required = true } = {}) {
  const email = readString(body, 'email', { required, max: 254 });
  if (email === undefined) return undefined;
  if (!/^[^\s@]+@[^\s@]+$/.test(email)) throw bad('Please enter a valid email');
  return email.toLowerCase();
}

// Failed sign-ins per client address and per account. Counting starts at the
// first failure and lasts `windowSeconds`; a key that reaches its limit is
// refused (before any password check) until that window has passed.
// With Redis the counts are shared by every server process.
function createLoginGuard(limits, redis) {
  const set = Object.entries(limits || {}).filter(([, v]) => Number.isInteger(v) && v > 0);
  const { perAddress, perAccount, windowSeconds } = { ...LOGIN_LIMITS, ...Object.fromEntries(set) };
  const limiter = (keyPrefix, points) => (redis
    ? new RateLimiterRedis({ storeClient: redis, useRedisPackage: true, keyPrefix: `quivo:${keyPrefix}`, points, duration: windowSeconds })
    : new RateLimiterMemory({ keyPrefix, points, duration: windowSeconds }));
  const byAddress = limiter('login-address', perAddress);
  const byAccount = limiter('login-account', perAccount);

  async function refuseIfBlocked(limiter, points, key) {
    const state = await limiter.get(key);
    if (state && state.consumedPoints >= points) {
      const seconds = Math.max(1, Math.ceil(state.msBeforeNext / 1000));
      const err = new HttpError(429, `Too many failed sign-in attempts. Try again in ${Math.ceil(seconds / 60)} minute(s).`);
      err.retryAfter = seconds;
      throw err;
    }
  }
  return {
    checkAddress: (ip) => refuseIfBlocked(byAddress, perAddress, ip),
    checkAccount: (email) => refuseIfBlocked(byAccount, perAccount, email),
    async failed(ip, email) {
      await Promise.all([byAddress.penalty(ip), byAccount.penalty(email)]);
    },
    succeeded: (email) => byAccount.delete(email),
  };
}

function createAuth({ db, config, json = express.json(), redis = null }) {
  const q = {
    byId: db.prepare('SELECT * FROM users WHERE id = ?'),
    byEmail: db.prepare('SELECT * FROM users WHERE email = ?'),
    insert: db.prepare(`INSERT INTO users (id, name, email, password_hash, role, phone, shop_type, is_active, owner_id,
      auto_update, google_sub, created_at, updated_at) VALUES (@id, @name, @email, @password_hash, @role, @phone,
      @shop_type, @is_active, @owner_id, 0, @google_sub, @created_at, @created_at)`),
    endSessions: db.prepare('UPDATE users SET token_version = token_version + 1 WHERE id = ?'),
  };
  // Parsed once: jsonwebtoken would otherwise rebuild the key from the text on every request.
  const key = crypto.createSecretKey(Buffer.from(config.secret, 'utf8'));
  const guard = createLoginGuard(config.loginLimits, redis);
  // Unknown e-mails are checked against this, so they take as long as known ones.
  const dummyHash = bcrypt.hash(crypto.randomBytes(16).toString('hex'), BCRYPT_ROUNDS);
  let onSessionsEnded = () => {};

  // A user's JSON with their shop's details: a cashier's come from their owner.
  const accountJson = (u) => userJson(u, u.owner_id ? q.byId.get(u.owner_id) : u);

  function sign(user) {
    return jwt.sign({ sub: user.id, role: user.role, tv: user.token_version }, key, { expiresIn: config.tokenTtl, algorithm: 'HS256' });
  }

  // A password change or deactivation invalidates every token issued before
  // it and closes the user's live connections; deletion closes them too.
  function endSessions(userId) {
    q.endSessions.run(userId);
    onSessionsEnded(userId);
  }

  // Resolves a bearer token to an active user, or throws 401.
  const userFromToken = (token) => sessionFromToken(token).user;

  // The user and when the token expires (ms since the epoch; Infinity without an expiry).
  function sessionFromToken(token) {
    if (!token) throw new HttpError(401, 'No token provided, authorization denied');
    let payload;
    try {
      payload = jwt.verify(token, key, { algorithms: ['HS256'] });
    } catch {
      throw new HttpError(401, INVALID_TOKEN);
    }
    const user = q.byId.get(String(payload.sub));
    if (!user) throw new HttpError(401, INVALID_TOKEN);
    if ((payload.tv ?? 0) !== user.token_version) throw new HttpError(401, 'Session has ended, please sign in again');
    if (!user.is_active) throw new HttpError(401, 'Account is deactivated, authorization denied');
    if (user.owner_id) {
      const owner = q.byId.get(user.owner_id);
      if (!owner || !owner.is_active) throw new HttpError(401, 'Shop account is deactivated, authorization denied');
    }
    return { user, expiresAt: typeof payload.exp === 'number' ? payload.exp * 1000 : Infinity };
  }

  function authenticate(req, _res, next) {
    const header = req.get('authorization') || '';
    const m = /^Bearer\s+(.+)$/i.exec(header);
    req.user = userFromToken(m ? m[1].trim() : '');
    req.shopId = shopIdOf(req.user);
    next();
  }

  const requireRole = (...roles) => (req, _res, next) => {
    if (!roles.includes(req.user.role)) {
      throw new HttpError(403, roles.includes('super_admin') && roles.length === 1
        ? 'Only platform administrators can do this'
        : 'Only the shop owner can do this');
    }
    next();
  };
  const shopStaff = requireRole('admin', 'cashier');
  const ownerOnly = requireRole('admin');

  // `passwordHash` from hashPassword; a plain `password` is hashed here, blocking (seeding only).
  function newUser({ name, email, password, passwordHash, role, phone = '', shopType = '', ownerId = null, googleSub = null, isActive = true, createdAt }) {
    const hash = passwordHash ?? (password ? bcrypt.hashSync(password, BCRYPT_ROUNDS) : null);
    const row = {
      id: newId(), name, email, password_hash: hash, role, phone,
      shop_type: shopType, is_active: isActive ? 1 : 0, owner_id: ownerId, google_sub: googleSub,
      created_at: createdAt || nowIso(),
    };
    try {
      q.insert.run(row);
    } catch (e) {
      if (isUniqueViolation(e)) throw new HttpError(409, 'An account with this email already exists');
      throw e;
    }
    return q.byId.get(row.id);
  }

  const router = express.Router();

  router.post('/register', json, async (req, res) => {
    const body = requireBody(req);
    const name = readString(body, 'name', { required: true, max: 120 });
    const email = readEmail(body);
    const password = readPassword(body);
    const shopType = readString(body, 'shopType', { max: 60 }) || 'General Store';
    if (q.byEmail.get(email)) throw new HttpError(409, 'An account with this email already exists');
    const user = newUser({ name, email, passwordHash: await hashPassword(password), role: 'admin', shopType });
    res.status(201).json({ ...accountJson(user), token: sign(user) });
  });

  router.post('/login', (req, _res, next) => guard.checkAddress(req.ip).then(() => next(), next), json, async (req, res) => {
    const body = requireBody(req);
    const email = readString(body, 'email', { required: true, max: 254 }).toLowerCase();
    const password = readString(body, 'password', { required: true, trim: false, max: 200 });
    await guard.checkAccount(email);
    const user = q.byEmail.get(email);
    const ok = await bcrypt.compare(password, user?.password_hash || await dummyHash);
    if (!user || !user.password_hash || !ok) {
      await guard.failed(req.ip, email);
      throw new HttpError(401, 'Invalid email or password');
    }
    await guard.succeeded(email);
    if (!user.is_active) throw new HttpError(403, 'This account is deactivated. Please contact the shop owner.');
    if (user.owner_id) {
      const owner = q.byId.get(user.owner_id);
      if (!owner || !owner.is_active) throw new HttpError(403, 'This shop account is deactivated.');
    }
    res.json({ ...accountJson(user), token: sign(user) });
  });

  router.post('/google-login', json, async (req, res) => {
    const body = requireBody(req);
    const idToken = readString(body, 'idToken', { required: true, max: 8192 });
    const shopType = readString(body, 'shopType', { max: 60 }) || 'General Store';
    const claims = await verifyGoogleIdToken(idToken, config.google);
    // The token's JSON may carry lone surrogates too; stored text stays valid UTF-8.
    const email = String(claims.email).toWellFormed().toLowerCase();
    let user = q.byEmail.get(email);
    let isNewUser = false;
    if (!user) {
      user = newUser({ name: clip(String(claims.name || email.split('@')[0]).toWellFormed(), 120), email, role: 'admin', shopType, googleSub: claims.sub });
      isNewUser = true;
    } else if (!user.is_active) {
      throw new HttpError(403, 'This account is deactivated. Please contact the shop owner.');
    }
    res.json({ ...accountJson(user), token: sign(user), isNewUser });
  });

  router.use(authenticate);
  router.use(json);

  router.get('/profile', (req, res) => res.json(accountJson(req.user)));

  router.put('/profile', (req, res) => {
    const body = requireBody(req);
    const u = req.user;
    const name = readString(body, 'name', { max: 120 });
    const email = readEmail(body, { required: false });
    const phone = readString(body, 'phone', { max: 30 });
    const shopType = readString(body, 'shopType', { max: 60 });
    if (name === '') throw bad('name must not be empty');
    if (u.role !== 'admin' && Object.keys(SHOP_DETAILS).some((k) => body[k] !== undefined && body[k] !== null)) {
      throw new HttpError(403, "Only the shop owner can change the shop's details");
    }
    const shop = readShopDetails(body, u);
    if (email && email !== u.email) {
      const other = q.byEmail.get(email);
      if (other && other.id !== u.id) throw new HttpError(409, 'An account with this email already exists');
    }
    const details = Object.entries(SHOP_DETAILS);
    db.prepare(`UPDATE users SET name = ?, email = ?, phone = ?, shop_type = ?, ${details.map(([, c]) => `${c} = ?`).join(', ')},
      updated_at = ? WHERE id = ?`).run(
      name ?? u.name, email ?? u.email, phone ?? u.phone, shopType || u.shop_type,
      ...details.map(([k, c]) => shop[k] ?? u[c]), nowIso(), u.id);
    res.json(accountJson(q.byId.get(u.id)));
  });

  router.put('/preferences', (req, res) => {
    const body = requireBody(req);
    const enabled = readBool(body, 'autoUpdateEnabled');
    if (enabled === undefined) throw bad('autoUpdateEnabled is required');
    db.prepare('UPDATE users SET auto_update = ?, updated_at = ? WHERE id = ?').run(enabled ? 1 : 0, nowIso(), req.user.id);
    res.json(accountJson(q.byId.get(req.user.id)));
  });

  // Cashier management: owners only, and only their own cashiers.
  const cashierOf = (req) => {
    const c = q.byId.get(String(req.params.id));
    if (!c || c.role !== 'cashier' || c.owner_id !== req.user.id) throw notFound('Cashier');
    return c;
  };

  router.get('/cashiers', ownerOnly, (req, res) => {
    const rows = db.prepare("SELECT * FROM users WHERE owner_id = ? AND role = 'cashier' ORDER BY created_at DESC, id DESC").all(req.user.id);
    res.json(rows.map((c) => userJson(c, req.user)));
  });

  router.post('/cashiers', ownerOnly, async (req, res) => {
    const body = requireBody(req);
    const name = readString(body, 'name', { required: true, max: 120 });
    const email = readEmail(body);
    const phone = readString(body, 'phone', { max: 30 }) || '';
    const password = readPassword(body);
    const isActive = readBool(body, 'isActive');
    if (q.byEmail.get(email)) throw new HttpError(409, 'An account with this email already exists');
    const user = newUser({
      name, email, passwordHash: await hashPassword(password), phone, role: 'cashier', ownerId: req.user.id,
      shopType: req.user.shop_type, isActive: isActive !== false,
    });
    res.status(201).json(userJson(user, req.user));
  });

  router.put('/cashiers/:id', ownerOnly, (req, res) => {
    const body = requireBody(req);
    const c = cashierOf(req);
    const name = readString(body, 'name', { max: 120 });
    const email = readEmail(body, { required: false });
    const phone = readString(body, 'phone', { max: 30 });
    const isActive = readBool(body, 'isActive');
    if (name === '') throw bad('name must not be empty');
    if (email && email !== c.email) {
      const other = q.byEmail.get(email);
      if (other && other.id !== c.id) throw new HttpError(409, 'An account with this email already exists');
    }
    db.prepare('UPDATE users SET name = ?, email = ?, phone = ?, is_active = ?, updated_at = ? WHERE id = ?').run(
      name ?? c.name, email ?? c.email, phone ?? c.phone,
      isActive === undefined ? c.is_active : (isActive ? 1 : 0), nowIso(), c.id);
    if (isActive === false && c.is_active) endSessions(c.id);
    res.json(userJson(q.byId.get(c.id), req.user));
  });

  router.put('/cashiers/:id/password', ownerOnly, async (req, res) => {
    const body = requireBody(req);
    const c = cashierOf(req);
    const hash = await hashPassword(readPassword(body));
    db.prepare('UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?').run(hash, nowIso(), c.id);
    endSessions(c.id);
    res.json({ message: 'Password updated' });
  });

  router.delete('/cashiers/:id', ownerOnly, (req, res) => {
    const c = cashierOf(req);
    db.prepare('DELETE FROM users WHERE id = ?').run(c.id);
    onSessionsEnded(c.id);
    res.json({ message: 'Cashier deleted', _id: c.id });
  });

  return {
    router, authenticate, userFromToken, sessionFromToken, requireRole, shopStaff, ownerOnly, newUser, sign, userJson, accountJson, shopIdOf,
    setSessionEndHandler(fn) { onSessionsEnded = fn; },
  };
}

module.exports = { createAuth, userJson, shopIdOf, INVALID_TOKEN };
