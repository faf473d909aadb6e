'use strict';
// The shop's and customers' tax details, HSN codes, and what a sale's lines keep of them.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { boot, sale } = require('./helpers');
const { openDatabase } = require('../src/db');

let t;
before(async () => { t = await boot(); });
after(() => t.close());

const profile = (token, body) => t.api('PUT', '/auth/profile', { token, body });

// Valid ones carry the check character worked out by hand from the mod-36 rule
// (27AAPFU0939F1ZV is a published example); each broken one has a single fault,
// its check character recomputed where the fault is elsewhere.
const GSTINS = [
  { name: 'Maharashtra', gstin: '27AAPFU0939F1ZV', ok: true },
  { name: 'Karnataka', gstin: '29AAGCB7383J1Z4', ok: true },
  { name: 'Delhi, letter as check character', gstin: '07AAGFF2194N1Z1', ok: true },
  { name: 'Other Territory', gstin: '97AAACA1234B1ZB', ok: true },
  { name: 'second registration on one PAN', gstin: '29ABCDE1234F2ZV', ok: true },
  { name: 'lower case is stored upper', gstin: ' 29aagcb7383j1z4 ', ok: true, stored: '29AAGCB7383J1Z4' },
  { name: 'wrong check character', gstin: '27AAPFU0939F1ZW' },
  { name: 'two characters swapped', gstin: '27AAPFU0993F1ZV' },
  { name: 'one character short', gstin: '27AAPFU0939F1Z' },
  { name: 'one character long', gstin: '27AAPFU0939F1ZVV' },
  { name: 'digit among the PAN letters', gstin: '27AAPF10939F1ZO' },
  { name: 'letter among the PAN digits', gstin: '27AAPFUA939F1ZB' },
  { name: 'entity code 0', gstin: '27AAPFU0939F0ZW' },
  { name: 'no Z', gstin: '27AAPFU0939F1YX' },
  { name: 'state 00', gstin: '00AAPFU0939F1ZB' },
  { name: 'state 40', gstin: '40AAPFU0939F1Z7' },
  { name: 'not text', gstin: 270939 },
];

test('GSTINs: real-shaped ones are accepted, each broken one is refused, for the shop and for customers', async (tc) => {
  const s = await t.shop();
  for (const [i, c] of GSTINS.entries()) {
    await tc.test(c.name, async () => {
      const mine = await profile(s.token, { gstin: c.gstin, shopState: '' });
      const customer = await t.api('POST', '/customers', { token: s.token, body: { name: `B2B ${i}`, mobile: `98000000${String(i).padStart(2, '0')}`, gstin: c.gstin } });
      if (c.ok) {
        const want = c.stored ?? c.gstin;
        assert.equal(mine.status, 200, mine.text);
        assert.equal(mine.body.gstin, want);
        assert.equal(customer.status, 201, customer.text);
        assert.equal(customer.body.gstin, want);
      } else {
        for (const res of [mine, customer]) {
          assert.equal(res.status, 400, res.text);
          assert.match(res.body.message, typeof c.gstin === 'string' ? /^gstin is not a valid GSTIN$/ : /gstin must be a string/);
        }
      }
    });
  }
});

test("the shop's details: owner sets and clears them, the state must match the GSTIN, a cashier sees the owner's and cannot change them", async () => {
  const s = await t.shop({ cashier: true });
  const keys = ['shopLegalName', 'shopAddress', 'shopState', 'gstin', 'upiId', 'upiPayeeName'];
  for (const who of [s.owner, s.cashier]) {
    for (const k of keys) assert.equal(who[k], '', `${k} present and empty on ${who.role}`);
  }
  const details = {
    shopLegalName: 'Verma Stores Pvt Ltd', shopAddress: '12 MG Road\nBengaluru 560001', shopState: '29',
    gstin: '29AAGCB7383J1Z4', upiId: 'verma.stores@okaxis', upiPayeeName: 'Verma Stores',
  };
  const set = await profile(s.token, details);
  assert.equal(set.status, 200, set.text);
  for (const k of keys) assert.equal(set.body[k], details[k], k);

  // What a cashier's till reads: on sign-in and from the profile.
  const login = await t.api('POST', '/auth/login', { body: { email: s.cashier.email, password: 'secret2' } });
  const seen = (await t.api('GET', '/auth/profile', { token: s.cashierToken })).body;
  for (const k of keys) {
    assert.equal(login.body[k], details[k], `login: ${k}`);
    assert.equal(seen[k], details[k], `profile: ${k}`);
  }
  assert.equal(seen.role, 'cashier');
  const listed = (await t.api('GET', '/auth/cashiers', { token: s.token })).body[0];
  assert.equal(listed.gstin, details.gstin, 'the owner\'s list of cashiers carries them too');

  const refusals = [
    ['cashier changes the GSTIN', s.cashierToken, { gstin: '' }, 403, "Only the shop owner can change the shop's details"],
    ['cashier sends the same UPI id', s.cashierToken, { name: 'Cash', upiId: details.upiId }, 403, "Only the shop owner can change the shop's details"],
    ['state of another GSTIN', s.token, { shopState: '07' }, 400, "gstin does not match the shop's state"],
    ['GSTIN of another state', s.token, { gstin: '27AAPFU0939F1ZV' }, 400, "gstin does not match the shop's state"],
    ['unknown state', s.token, { shopState: '41' }, 400, /^shopState must be a GST state code/],
    ['state as a number', s.token, { shopState: 29 }, 400, 'shopState must be a string'],
    ['UPI id without a handle', s.token, { upiId: 'verma.stores' }, 400, 'upiId is not a valid UPI id'],
    ['UPI handle with a dot', s.token, { upiId: 'verma@ok.axis' }, 400, 'upiId is not a valid UPI id'],
    ['UPI id with a space', s.token, { upiId: 'verma stores@okaxis' }, 400, 'upiId is not a valid UPI id'],
    ['payee name too long', s.token, { upiPayeeName: 'x'.repeat(61) }, 400, /upiPayeeName is too long/],
    ['legal name too long', s.token, { shopLegalName: 'x'.repeat(121) }, 400, /shopLegalName is too long/],
    ['address too long', s.token, { shopAddress: 'x'.repeat(301) }, 400, /shopAddress is too long/],
  ];
  for (const [name, token, body, status, message] of refusals) {
    const res = await profile(token, body);
    assert.equal(res.status, status, `${name}: ${res.text}`);
    if (typeof message === 'string') assert.equal(res.body.message, message, name);
    else assert.match(res.body.message, message, name);
  }
  assert.equal((await profile(s.cashierToken, { name: 'Cashier Two' })).status, 200, 'a cashier still edits their own name');
  const unchanged = (await t.api('GET', '/auth/profile', { token: s.token })).body;
  for (const k of keys) assert.equal(unchanged[k], details[k], `${k} untouched by the refusals`);

  // Both moved together is a move; "" clears one at a time.
  const moved = await profile(s.token, { shopState: '27', gstin: '27AAPFU0939F1ZV' });
  assert.equal(moved.status, 200, moved.text);
  const cleared = await profile(s.token, { gstin: '', upiId: '' });
  assert.equal(cleared.status, 200, cleared.text);
  assert.deepEqual([cleared.body.gstin, cleared.body.upiId, cleared.body.shopState, cleared.body.shopLegalName], ['', '', '27', details.shopLegalName]);
});

test('a customer keeps a GSTIN through an update that does not name it, and loses it to ""', async () => {
  const s = await t.shop();
  const c = (await t.api('POST', '/customers', { token: s.token, body: { name: 'Metro', mobile: '9811100000', gstin: '27AAPFU0939F1ZV' } })).body;
  const renamed = await t.api('PUT', `/customers/${c._id}`, { token: s.token, body: { name: 'Metro Cash' } });
  assert.equal(renamed.body.gstin, '27AAPFU0939F1ZV');
  const cleared = await t.api('PUT', `/customers/${c._id}`, { token: s.token, body: { gstin: '' } });
  assert.equal(cleared.body.gstin, '');
  const walkIn = (await t.api('POST', '/customers', { token: s.token, body: { name: 'Walk', mobile: '9811100001' } })).body;
  assert.equal(walkIn.gstin, '');
});

test('HSN codes: 4, 6 or 8 digits or none, on JSON and multipart products', async (tc) => {
  const s = await t.shop();
  const cases = [
    ['four digits', '0902', 201, '0902'],
    ['six digits', '090230', 201, '090230'],
    ['eight digits', '09023010', 201, '09023010'],
    ['none', '', 201, ''],
    ['spaces around', ' 1006 ', 201, '1006'],
    ['a JSON number', 1905, 201, '1905'],
    ['five digits', '09023', 400],
    ['two digits', '09', 400],
    ['nine digits', '090230101', 400],
    ['letters', 'HSN1', 400],
    ['inner space', '0902 30', 400],
  ];
  for (const [name, hsnCode, status, stored] of cases) {
    await tc.test(name, async () => {
      const json = await t.api('POST', '/products', { token: s.token, body: { name: `Tea ${name}`, price: 10, hsnCode } });
      const form = new FormData();
      form.append('name', `Form ${name}`);
      form.append('price', '10');
      form.append('hsnCode', String(hsnCode));
      const multipart = await fetch(`${t.url}/api/products`, { method: 'POST', headers: { authorization: `Bearer ${s.token}` }, body: form });
      const mp = { status: multipart.status, body: await multipart.json() };
      for (const [how, res] of [['json', json], ['multipart', mp]]) {
        // A multipart form has no numbers: 1905 arrives as the text "1905".
        assert.equal(res.status, status, `${how}: ${JSON.stringify(res.body)}`);
        if (status === 201) assert.equal(res.body.hsnCode, stored, how);
        else assert.equal(res.body.message, 'hsnCode must have 4, 6 or 8 digits', how);
      }
    });
  }
  const p = await t.product(s.token, { hsnCode: '0902' });
  const kept = await t.api('PUT', `/products/${p._id}`, { token: s.token, body: { price: 120 } });
  assert.equal(kept.body.hsnCode, '0902', 'an update without it keeps it');
  const changed = await t.api('PUT', `/products/${p._id}`, { token: s.token, body: { hsnCode: '21069099' } });
  assert.equal(changed.body.hsnCode, '21069099');
  assert.equal((await t.api('PUT', `/products/${p._id}`, { token: s.token, body: { hsnCode: '123' } })).status, 400);
});

test("a sale's lines keep the rate and HSN code they were sold with, through a later product edit", async () => {
  const s = await t.shop();
  const tea = await t.product(s.token, { name: 'Tea', price: 100, gstRate: 5, hsnCode: '0902', stock: 50 });
  const soap = await t.product(s.token, { name: 'Soap', price: 40, gstRate: 18, hsnCode: '3401', stock: 50 });
  const line = (p, fields = {}) => ({ product: p._id, name: p.name, qty: 1, price: p.price, ...fields });
  const body = (lines) => {
    const items = lines.reduce((sum, l) => sum + l.price, 0);
    return { ...sale(tea, 1), orderItems: lines, itemsPrice: items, totalPrice: items, payedAmount: items };
  };
  // From the catalogue, as the till sends them, and a held order completed after the product changed.
  const fromCatalogue = await t.api('POST', '/orders', { token: s.token, body: body([line(tea), line(soap)]) });
  const asSent = await t.api('POST', '/orders', { token: s.token, body: body([line(tea, { gstRate: 12, hsnCode: '09023010' }), line(soap, { gstRate: 0, hsnCode: '' })]) });
  const held = await t.api('POST', '/orders', { token: s.token, body: { ...body([line(tea)]), status: 'hold' } });
  for (const r of [fromCatalogue, asSent, held]) assert.equal(r.status, 201, r.text);

  await t.api('PUT', `/products/${tea._id}`, { token: s.token, body: { gstRate: 18, hsnCode: '2101' } });
  await t.api('PUT', `/products/${soap._id}`, { token: s.token, body: { gstRate: 28, hsnCode: '34011190' } });
  const completed = await t.api('PUT', `/orders/${held.body._id}`, { token: s.token, body: body([line(tea)]) });
  assert.equal(completed.status, 200, completed.text);

  const lines = async (o) => (await t.api('GET', `/orders/${o._id}`, { token: s.token })).body.orderItems.map((i) => [i.gstRate, i.hsnCode]);
  assert.deepEqual(await lines(fromCatalogue.body), [[5, '0902'], [18, '3401']]);
  assert.deepEqual(await lines(asSent.body), [[12, '09023010'], [0, '']]);
  assert.deepEqual(await lines(completed.body), [[18, '2101']], 'booked with the product as it was when the sale completed');
  const listed = (await t.api('GET', '/orders', { token: s.token })).body.find((o) => o._id === fromCatalogue.body._id);
  assert.deepEqual(listed.orderItems.map((i) => [i.gstRate, i.hsnCode]), [[5, '0902'], [18, '3401']], 'the register answers them too');

  const bad = [
    [{ gstRate: -1 }, 'orderItems[0].gstRate must be at least 0'],
    [{ gstRate: '5' }, 'orderItems[0].gstRate must be a number'],
    [{ hsnCode: '090' }, 'orderItems[0].hsnCode must have 4, 6 or 8 digits'],
  ];
  for (const [fields, message] of bad) {
    const res = await t.api('POST', '/orders', { token: s.token, body: body([line(tea, fields)]) });
    assert.equal(res.status, 400, res.text);
    assert.equal(res.body.message, message);
  }
});

test('an older data folder gains the tax, payment and document columns in place', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quivo-upgrade-'));
  try {
    const file = path.join(dir, 'quivo.db');
    // A folder from before these columns: the five earlier upgrade steps done, data in it.
    const { db: old } = openDatabase(file);
    old.exec(`DROP TABLE document_numbers;
      ALTER TABLE users DROP COLUMN shop_legal_name; ALTER TABLE users DROP COLUMN shop_address;
      ALTER TABLE users DROP COLUMN shop_state; ALTER TABLE users DROP COLUMN gstin;
      ALTER TABLE users DROP COLUMN upi_id; ALTER TABLE users DROP COLUMN upi_payee_name;
      ALTER TABLE customers DROP COLUMN gstin; ALTER TABLE products DROP COLUMN hsn_code;
      ALTER TABLE order_items DROP COLUMN hsn_code; ALTER TABLE orders DROP COLUMN invoice_no;
      ALTER TABLE orders DROP COLUMN credit_note_no; ALTER TABLE orders DROP COLUMN payments;
      PRAGMA user_version = 5;
      INSERT INTO products (id, shop_id, created_by, name, code_num, price, created_at, updated_at)
        VALUES ('p1', 's1', 'u1', 'Soap', 1, 3855, 'x', 'x');
      INSERT INTO orders (id, shop_id, created_by, status, created_at, updated_at) VALUES ('o1', 's1', 'u1', 'completed', 'x', 'x');`);
    old.close();

    const { db } = openDatabase(file);
    try {
      assert.deepEqual({ ...db.prepare('SELECT hsn_code FROM products').get() }, { hsn_code: '' });
      assert.deepEqual({ ...db.prepare('SELECT invoice_no, credit_note_no, payments FROM orders').get() },
        { invoice_no: null, credit_note_no: null, payments: null });
      const columns = (table) => db.prepare(`PRAGMA table_info(${table})`).all().map((c) => c.name);
      for (const c of ['shop_legal_name', 'shop_address', 'shop_state', 'gstin', 'upi_id', 'upi_payee_name']) assert.ok(columns('users').includes(c), c);
      assert.ok(columns('customers').includes('gstin'));
      assert.ok(columns('order_items').includes('hsn_code'));
      assert.ok(columns('document_numbers').includes('number_key'));
    } finally {
      db.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
