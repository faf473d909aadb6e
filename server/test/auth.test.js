'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot } = require('./helpers');

let t;
before(async () => { t = await boot({ tokenTtl: 60 }); });
after(() => t.close());

test('register and login answer the account record with a token; bad credentials are refused', async () => {
  const reg = await t.api('POST', '/auth/register', { body: { name: 'Asha', email: 'Asha@Shop.in', password: 'secret1', shopType: 'Grocery' } });
  assert.equal(reg.status, 201);
  assert.equal(reg.body.role, 'admin');
  assert.ok(reg.body.token && reg.body._id);
  assert.equal(reg.body.password_hash, undefined);

  const dup = await t.api('POST', '/auth/register', { body: { name: 'X', email: 'asha@shop.in', password: 'secret1', shopType: 'Grocery' } });
  assert.equal(dup.status, 409);

  const ok = await t.api('POST', '/auth/login', { body: { email: 'asha@shop.in', password: 'secret1' } });
  assert.equal(ok.status, 200);
  assert.equal(ok.body._id, reg.body._id);

  const wrong = await t.api('POST', '/auth/login', { body: { email: 'asha@shop.in', password: 'nope!!' } });
  assert.equal(wrong.status, 401);
  assert.match(wrong.body.message, /invalid email or password/i);
});

test('bad input answers 4xx with a JSON message', async () => {
  const cases = [
    ['malformed JSON', { raw: '{"email":', headers: { 'content-type': 'application/json' } }, 400],
    ['missing members', { body: { email: 'a@b.c' } }, 400],
    ['wrong types', { body: { name: 5, email: 'a@b.c', password: 'secret1' } }, 400],
    ['short password', { body: { name: 'A', email: 'a@b.c', password: '12345' } }, 400],
    ['array body', { body: [1, 2] }, 400],
    ['oversized body', { body: { name: 'x'.repeat(2 * 1024 * 1024), email: 'a@b.c', password: 'secret1' } }, 413],
  ];
  for (const [name, opts, status] of cases) {
    const res = await t.api('POST', '/auth/register', opts);
    assert.equal(res.status, status, name);
    assert.equal(typeof res.body.message, 'string', name);
  }
});

test('missing, forged and expired tokens answer 401', async () => {
  const s = await t.shop();
  const expired = await boot({ tokenTtl: 1 });
  try {
    const e = await expired.shop();
    await new Promise((r) => setTimeout(r, 2100));
    const res = await expired.api('GET', '/products', { token: e.token });
    assert.equal(res.status, 401);
    assert.match(res.body.message, /invalid or expired token/i);
  } finally {
    await expired.close();
  }
  assert.equal((await t.api('GET', '/products')).status, 401);
  assert.equal((await t.api('GET', '/products', { token: s.token.slice(0, -2) + 'xx' })).status, 401);
});

test('profile and preference updates answer the updated record', async () => {
  const s = await t.shop();
  const p = await t.api('PUT', '/auth/profile', { token: s.token, body: { name: 'New Name', email: s.owner.email, phone: '+911234567890', shopType: 'Pharmacy' } });
  assert.equal(p.status, 200);
  assert.equal(p.body.name, 'New Name');
  assert.equal(p.body.shopType, 'Pharmacy');
  const pref = await t.api('PUT', '/auth/preferences', { token: s.token, body: { autoUpdateEnabled: true } });
  assert.equal(pref.body.autoUpdateEnabled, true);
  assert.equal((await t.api('PUT', '/auth/preferences', { token: s.token, body: { autoUpdateEnabled: 'yes' } })).status, 400);
});

test('cashiers: owners manage their own; inactive cashiers cannot sign in or keep using a token', async () => {
  const s = await t.shop({ cashier: true });
  assert.equal(s.cashier.role, 'cashier');
  assert.equal(s.cashier.ownerId, s.owner._id);

  const list = await t.api('GET', '/auth/cashiers', { token: s.token });
  assert.equal(list.body.length, 1);
  const id = list.body[0]._id;

  // Cashiers may not manage staff; another owner cannot touch this cashier.
  assert.equal((await t.api('GET', '/auth/cashiers', { token: s.cashierToken })).status, 403);
  const other = await t.shop();
  assert.equal((await t.api('PUT', `/auth/cashiers/${id}`, { token: other.token, body: { isActive: false } })).status, 404);

  const pw = await t.api('PUT', `/auth/cashiers/${id}/password`, { token: s.token, body: { password: 'changed1' } });
  assert.equal(pw.status, 200);
  assert.equal((await t.api('POST', '/auth/login', { body: { email: s.cashier.email, password: 'changed1' } })).status, 200);

  const off = await t.api('PUT', `/auth/cashiers/${id}`, { token: s.token, body: { isActive: false } });
  assert.equal(off.body.isActive, false);
  const login = await t.api('POST', '/auth/login', { body: { email: s.cashier.email, password: 'changed1' } });
  assert.equal(login.status, 403);
  assert.match(login.body.message, /deactivated/);
  assert.equal((await t.api('GET', '/products', { token: s.cashierToken })).status, 401);
});

test('google login: unconfigured answers 400; configured verifies signature, audience and expiry', async () => {
  const res = await t.api('POST', '/auth/google-login', { body: { idToken: 'abc', shopType: 'General Store' } });
  assert.equal(res.status, 400);
  assert.match(res.body.message, /not configured/);

  const crypto = require('node:crypto');
  const fs = require('node:fs');
  const path = require('node:path');
  const jwt = require('jsonwebtoken');
  const { privateKey, publicKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
  const jwk = { ...publicKey.export({ format: 'jwk' }), kid: 'k1', alg: 'RS256', use: 'sig' };
  const keyFile = path.join(t.dataDir, 'jwks.json');
  fs.writeFileSync(keyFile, JSON.stringify({ keys: [jwk] }));
  const g = await boot({ google: { clientIds: ['client-1'], jwksFile: keyFile } });
  try {
    const sign = (claims, opts = {}) => jwt.sign(
      { email: 'g@user.in', email_verified: true, name: 'G User', sub: '42', exp: Math.floor(Date.now() / 1000) + 60, ...claims },
      privateKey, { algorithm: 'RS256', keyid: 'k1', issuer: 'https://accounts.google.com', audience: 'client-1', ...opts });
    const first = await g.api('POST', '/auth/google-login', { body: { idToken: sign({}), shopType: 'General Store' } });
    assert.equal(first.status, 200);
    assert.equal(first.body.isNewUser, true);
    assert.ok(first.body.token);
    const again = await g.api('POST', '/auth/google-login', { body: { idToken: sign({}), shopType: 'General Store' } });
    assert.equal(again.body.isNewUser, false);
    assert.equal(again.body._id, first.body._id);

    const otherKey = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 }).privateKey;
    const refused = [
      ['wrong audience', sign({}, { audience: 'someone-else' })],
      ['expired', sign({ exp: Math.floor(Date.now() / 1000) - 10 })],
      ['forged signature', jwt.sign({ email: 'g@user.in', sub: '42' }, otherKey, { algorithm: 'RS256', keyid: 'k1', issuer: 'accounts.google.com', audience: 'client-1' })],
    ];
    for (const [name, token] of refused) {
      const r = await g.api('POST', '/auth/google-login', { body: { idToken: token, shopType: 'General Store' } });
      assert.equal(r.status, 401, name);
    }
  } finally {
    await g.close();
  }
});

test('failed sign-ins are limited per account and per address; the limit holds even for the right password', async () => {
  const limited = await boot({ loginLimits: { perAccount: 3, perAddress: 6, windowSeconds: 60 } });
  try {
    const s = await limited.shop();
    const email = s.owner.email;
    const login = (e, password) => limited.api('POST', '/auth/login', { body: { email: e, password } });
    // Each step: who signs in, with which password, and the answer.
    const steps = [
      [email, 'wrong1', 401], [email, 'wrong2', 401], [email, 'secret1', 200], // success clears the account's count
      [email, 'wrong3', 401], [email, 'wrong4', 401], [email, 'wrong5', 401],
      [email, 'secret1', 429], // account limit reached: refused before the password is looked at
      ['nobody@test.quivo', 'wrong6', 401], // unknown accounts count against the address too
      ['other@test.quivo', 'whatever', 429], // address limit reached (6 failures)
    ];
    for (const [i, [who, password, status]] of steps.entries()) {
      const res = await login(who, password);
      assert.equal(res.status, status, `step ${i}: ${res.text}`);
      if (status === 429) {
        assert.match(res.body.message, /too many failed sign-in attempts/i, `step ${i}`);
        const wait = Number(res.headers.get('retry-after'));
        assert.ok(wait > 0 && wait <= 60, `step ${i}: Retry-After ${wait}`);
      }
    }
    assert.equal((await login('nobody@test.quivo', 'x')).body.message, (await login(email, 'x')).body.message, 'same answer, known or not');
  } finally {
    await limited.close();
  }
});

test('JSON is read only after the token check, and deep nesting is refused', async () => {
  const deep = `${'['.repeat(100000)}${']'.repeat(100000)}`;
  const cases = [
    ['no token, malformed body', '/products', false, '{"name":', 401, /no token/i],
    ['no token, deep body', '/orders', false, deep, 401, /no token/i],
    ['token, deep body', '/orders', true, deep, 400, /nested too deeply \(at most 32 levels\)/],
    ['token, nesting just allowed', '/customers', true, `{"name":"N","mobile":"9800000001","address":${'['.repeat(31)}${']'.repeat(31)}}`, 400, /address must be/],
    ['brackets inside strings', '/customers', true, JSON.stringify({ name: '['.repeat(100), mobile: '9800000002' }), 201, /./],
  ];
  const s = await t.shop();
  for (const [name, path, withToken, raw, status, message] of cases) {
    const res = await t.api('POST', path, { token: withToken ? s.token : undefined, raw, headers: { 'content-type': 'application/json' } });
    assert.equal(res.status, status, `${name}: ${res.text}`);
    if (status !== 201) assert.match(res.body.message, message, name);
  }
});
