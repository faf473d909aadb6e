'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

test('API answers carry the usual security headers', async () => {
  const s = await t.shop();
  for (const path of ['/api/products', '/api/nope', '/health', '/privacy-policy']) {
    const res = await fetch(t.url + path, { headers: { authorization: `Bearer ${s.token}` } });
    const h = res.headers;
    assert.equal(h.get('x-content-type-options'), 'nosniff', path);
    assert.equal(h.get('x-frame-options'), 'SAMEORIGIN', path);
    assert.match(h.get('content-security-policy') || '', /default-src 'self'/, path);
    assert.equal(h.get('x-powered-by'), null, path);
  }
});

test('Socket.IO speaks Engine.IO 4 only and answers no cross-origin wildcard', async () => {
  const handshake = (eio) => fetch(`${t.url}/socket.io/?EIO=${eio}&transport=polling`, { headers: { origin: 'http://elsewhere.example' } });
  const v3 = await handshake(3);
  assert.equal(v3.status, 400);
  await v3.text();
  const v4 = await handshake(4);
  assert.equal(v4.status, 200);
  assert.match(await v4.text(), /"sid"/);
  assert.equal(v4.headers.get('access-control-allow-origin'), null);
});
