'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { boot } = require('./helpers');
const { productTile } = require('../src/png');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

function form(fields, file) {
  const f = new FormData();
  for (const [k, v] of Object.entries(fields)) f.append(k, String(v));
  if (file) f.append('image', new Blob([file.data], { type: 'application/octet-stream' }), file.name);
  return f;
}
const multipart = (method, p, token, body) => fetch(`${t.url}/api${p}`, { method, headers: { authorization: `Bearer ${token}` }, body })
  .then(async (r) => ({ status: r.status, body: await r.json() }));

test('products page in a stable order and codes are stored as P-{n}', async () => {
  const s = await t.shop();
  for (let i = 1; i <= 5; i += 1) await t.product(s.token, { name: `Item ${i}`, productCode: i === 3 ? '0042' : '' });
  const page = (n) => t.api('GET', `/products?page=${n}&limit=2`, { token: s.token }).then((r) => r.body.map((p) => p.name));
  assert.deepEqual([...await page(1), ...await page(2), ...await page(3)], ['Item 1', 'Item 2', 'Item 3', 'Item 4', 'Item 5']);
  const all = (await t.api('GET', '/products?page=1&limit=20', { token: s.token })).body;
  assert.deepEqual(all.map((p) => p.productCode), ['P-1', 'P-2', 'P-42', 'P-43', 'P-44']);
  assert.equal((await t.api('GET', '/products/next-code', { token: s.token })).body.nextProductCode, '45');
  const taken = await t.api('POST', '/products', { token: s.token, body: { name: 'Dup', price: 1, productCode: 'p-42' } });
  assert.equal(taken.status, 409);
});

test('multipart create and update store the picture under a generated name', async () => {
  const s = await t.shop();
  const png = productTile([10, 20, 30], 1, 16);
  const created = await multipart('POST', '/products', s.token, form(
    { name: 'Soap', price: 38.5, costPrice: 20, stock: 12, gstRate: 18, lowStockAlert: 5, trackStock: true, category: 'Care', sale_unit: 'Piece (pc)', productCode: '' },
    { name: '../../evil name.png', data: png },
  ));
  assert.equal(created.status, 201, JSON.stringify(created.body));
  assert.equal(created.body.price, 38.5);
  assert.equal(created.body.trackStock, true);
  assert.match(created.body.image, /^\/uploads\/[0-9a-f]{32}\.png$/);
  const pic = await fetch(t.url + created.body.image);
  assert.equal(pic.status, 200);
  assert.deepEqual(Buffer.from(await pic.arrayBuffer()), png);

  const notImage = await multipart('PUT', `/products/${created.body._id}`, s.token, form({ price: 40 }, { name: 'x.png', data: Buffer.from('hello') }));
  assert.equal(notImage.status, 400);
  const tooBig = await multipart('PUT', `/products/${created.body._id}`, s.token, form({}, { name: 'big.png', data: Buffer.concat([png, Buffer.alloc(6 * 1024 * 1024)]) }));
  assert.equal(tooBig.status, 413);
  const badNumber = await multipart('PUT', `/products/${created.body._id}`, s.token, form({ price: 'cheap' }));
  assert.equal(badNumber.status, 400);

  const updated = await multipart('PUT', `/products/${created.body._id}`, s.token, form({ price: 40 }, { name: 'y.png', data: productTile([1, 2, 3], 2, 16) }));
  assert.equal(updated.status, 200);
  assert.equal(updated.body.price, 40);
  assert.notEqual(updated.body.image, created.body.image);
  assert.equal(fs.readdirSync(path.join(t.dataDir, 'uploads')).length, 1, 'the replaced picture is removed, refused ones never stored');
});

test('categories get slugs and refuse case-insensitive duplicates', async () => {
  const s = await t.shop();
  const c = await t.api('POST', '/categories', { token: s.token, body: { name: 'Cold Drinks', userId: s.owner._id } });
  assert.equal(c.status, 201);
  assert.equal(c.body.slug, 'cold-drinks');
  const dup = await t.api('POST', '/categories', { token: s.token, body: { name: 'cold drinks' } });
  assert.equal(dup.status, 409);
  assert.equal(dup.body.message, 'Category already exists');
});
