'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { boot, sale } = require('./helpers');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

test('dead stock: on the shelf, older than 90 days, and not sold in them', async () => {
  const s = await t.shop();
  const { catalogue, sales } = t.srv.ctx;
  const daysAgo = (n) => new Date(Date.now() - n * 864e5).toISOString();
  const shop = s.owner._id;
  // name, created days ago, stock, sale days ago (a returned sale does not count), dead?
  const cases = [
    ['never sold', 200, 5, null, true],
    ['sold long ago', 200, 5, 120, true],
    ['sold lately', 200, 5, 10, false],
    ['sold lately, returned', 200, 5, -10, true],
    ['new on the shelf', 30, 5, null, false],
    ['sold out', 200, 0, null, false],
  ];
  for (const [name, age, stock, soldAgo] of cases) {
    const p = catalogue.insertProduct(shop, shop, { name, price: 1000, costPrice: 600, stock: stock + 1 }, null, daysAgo(age));
    if (soldAgo !== null) {
      const o = sales.createOrder(shop, shop, sale({ _id: p.id, name, price: 10 }, 1), daysAgo(Math.abs(soldAgo)));
      if (soldAgo < 0) sales.returnOrder(shop, o.id);
    }
    if (soldAgo === null || soldAgo < 0) t.srv.db.prepare('UPDATE products SET stock = ? WHERE id = ?').run(stock, p.id);
  }
  const res = await t.api('POST', '/analytics/dead-stock', { token: s.token, body: {} });
  assert.equal(res.status, 200);
  assert.deepEqual(res.body.map((d) => d.name), cases.filter((c) => c[4]).map((c) => c[0]));
  const longAgo = res.body.find((d) => d.name === 'sold long ago');
  assert.equal(longAgo.lastSoldAt.slice(0, 10), daysAgo(120).slice(0, 10));
  assert.equal(longAgo.stockValue, 30);
  assert.equal(res.body.find((d) => d.name === 'never sold').lastSoldAt, null);
});
