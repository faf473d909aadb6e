'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { boot } = require('./helpers');
const sharp = require('sharp');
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
const pixels = (buf) => sharp(buf).raw().toBuffer();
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
  assert.deepEqual(await pixels(Buffer.from(await pic.arrayBuffer())), await pixels(png), 'the same picture, written anew');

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

test('pictures are decoded and written anew; anything that does not decode is refused', async () => {
  const s = await t.shop();
  const p = await t.product(s.token);
  const raw = { raw: { width: 20, height: 10, channels: 3 } };
  const picture = (format, opts) => sharp(Buffer.alloc(20 * 10 * 3, 90), raw).toFormat(format, opts).toBuffer();
  const gif = await picture('gif');
  const accepted = [
    ['png', await picture('png'), /\.png$/, 'image/png'],
    ['jpeg', await picture('jpeg'), /\.jpg$/, 'image/jpeg'],
    ['gif', gif, /\.png$/, 'image/png'],
    ['webp', await picture('webp'), /\.png$/, 'image/png'],
    ['tiff', await picture('tiff'), /\.png$/, 'image/png'],
    ['gif with a script after its end', Buffer.concat([gif, Buffer.from('<script>alert(1)</script>')]), /\.png$/, 'image/png'],
    ['jpeg with metadata', await sharp(await picture('jpeg')).withExif({ IFD0: { Copyright: 'GPS 12.97,77.59' } }).toBuffer(), /\.jpg$/, 'image/jpeg'],
  ];
  for (const [name, data, ext, type] of accepted) {
    const res = await multipart('PUT', `/products/${p._id}`, s.token, form({}, { name: 'pic', data }));
    assert.equal(res.status, 200, `${name}: ${JSON.stringify(res.body)}`);
    assert.match(res.body.image, ext, name);
    const served = await fetch(t.url + res.body.image);
    assert.equal(served.headers.get('content-type'), type, name);
    assert.equal(served.headers.get('x-content-type-options'), 'nosniff', name);
    assert.match(served.headers.get('content-security-policy'), /default-src 'none'.*sandbox/, name);
    const bytes = Buffer.from(await served.arrayBuffer());
    const meta = await sharp(bytes).metadata();
    assert.deepEqual([meta.width, meta.height, meta.exif], [20, 10, undefined], name);
    assert.equal(bytes.includes('<script>'), false, name);
  }
  const refused = [
    ['script behind GIF bytes', Buffer.from('GIF89a<script>alert(1)</script>')],
    ['PNG signature, no picture', Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 1)])],
    ['SVG', Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>')],
    ['HTML', Buffer.from('<!doctype html><script>alert(1)</script>')],
    ['truncated JPEG', (await picture('jpeg')).subarray(0, 200)],
  ];
  const before = fs.readdirSync(path.join(t.dataDir, 'uploads')).length;
  for (const [name, data] of refused) {
    const res = await multipart('PUT', `/products/${p._id}`, s.token, form({}, { name: 'pic.gif', data }));
    assert.equal(res.status, 400, name);
    assert.match(res.body.message, /PNG, JPEG, GIF, WebP or TIFF/, name);
  }
  assert.equal(fs.readdirSync(path.join(t.dataDir, 'uploads')).length, before, 'nothing refused is stored');
});
