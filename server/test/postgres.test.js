'use strict';
// What only the PostgreSQL engine has: a connection that can be lost.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { boot, sale, engine } = require('./helpers');
const { connect } = require('../src/pg');

test('a server whose database connection was ended opens a new one and carries on', {
  skip: engine === 'postgres' ? false : 'needs PostgreSQL: set QUIVO_TEST_DATABASE_URL (./test does)',
}, async () => {
  const t = await boot();
  try {
    const s = await t.shop();
    const p = await t.product(s.token, { stock: 5 });
    const admin = connect(process.env.QUIVO_TEST_DATABASE_URL);
    try {
      const { pid } = t.srv.db.query('SELECT pg_backend_pid() AS pid').rows[0];
      assert.equal(admin.query(`SELECT pg_terminate_backend(${Number(pid)}) AS ok`).rows[0].ok, true);
    } finally {
      admin.end();
    }
    // The request that finds the connection gone fails; those after it are served.
    const first = await t.api('GET', `/products/${p._id}`, { token: s.token });
    assert.ok([200, 500].includes(first.status), first.text);
    assert.equal((await t.api('POST', '/orders', { token: s.token, body: sale(p, 2) })).status, 201);
    assert.equal((await t.api('GET', `/products/${p._id}`, { token: s.token })).body.stock, 3);
  } finally {
    await t.close();
  }
});
