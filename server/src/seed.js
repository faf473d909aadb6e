'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { productTile } = require('./png');
const { round2, toPaise, toRupees } = require('./util');

const DAY_MS = 24 * 60 * 60 * 1000;

// Category, tile colour, and each product's name, price, GST rate and HSN heading.
const CATALOGUE = [
  ['Beverages', [214, 96, 40], [
    ['Masala Chai 250g', 140, 18, '0902'], ['Filter Coffee 200g', 180, 18, '0901'], ['Mango Drink 1L', 95, 12, '2202'],
    ['Cola 750ml', 40, 28, '2202'], ['Lemon Soda 600ml', 30, 28, '2202'], ['Green Tea 25 bags', 160, 5, '0902'],
    ['Coconut Water 200ml', 45, 12, '2202'], ['Badam Milk 180ml', 35, 12, '2202'], ['Orange Juice 1L', 120, 12, '2009'],
    ['Mineral Water 1L', 20, 18, '2201']]],
  ['Snacks', [230, 170, 30], [
    ['Potato Chips 52g', 20, 12, '2005'], ['Aloo Bhujia 200g', 55, 12, '2106'], ['Salted Peanuts 150g', 45, 12, '2008'],
    ['Cream Biscuits 120g', 30, 18, '1905'], ['Marie Biscuits 250g', 35, 18, '1905'], ['Nachos 150g', 60, 12, '1904'],
    ['Chakli 200g', 70, 12, '2106'], ['Roasted Chana 200g', 50, 5, '2008'], ['Chocolate Bar 50g', 40, 18, '1806'],
    ['Popcorn 100g', 35, 12, '1904']]],
  ['Dairy', [70, 130, 200], [
    ['Toned Milk 500ml', 27, 0, '0401'], ['Curd 400g', 35, 0, '0403'], ['Paneer 200g', 90, 5, '0406'],
    ['Butter 100g', 56, 12, '0405'], ['Ghee 500ml', 310, 12, '0405'], ['Cheese Slices 200g', 125, 12, '0406'],
    ['Lassi 200ml', 25, 12, '0403'], ['Buttermilk 500ml', 20, 0, '0403'], ['Fresh Cream 200ml', 65, 5, '0401'],
    ['Milk Powder 500g', 240, 5, '0402']]],
  ['Staples', [150, 110, 60], [
    ['Basmati Rice 5kg', 520, 5, '1006'], ['Wheat Atta 5kg', 260, 0, '1101'], ['Toor Dal 1kg', 165, 0, '0713'],
    ['Sugar 1kg', 48, 5, '1701'], ['Iodised Salt 1kg', 25, 0, '2501'], ['Sunflower Oil 1L', 150, 5, '1512'],
    ['Mustard Oil 1L', 170, 5, '1514'], ['Besan 500g', 60, 5, '1106'], ['Poha 500g', 45, 5, '1904'],
    ['Rava 500g', 40, 5, '1103']]],
  ['Personal Care', [160, 80, 170], [
    ['Bath Soap 100g', 38, 18, '3401'], ['Shampoo 180ml', 140, 18, '3305'], ['Toothpaste 150g', 95, 18, '3306'],
    ['Toothbrush Soft', 30, 18, '9603'], ['Coconut Hair Oil 200ml', 110, 18, '3305'], ['Face Wash 100ml', 150, 18, '3401'],
    ['Talcum Powder 300g', 180, 18, '3304'], ['Hand Wash 200ml', 99, 18, '3401'], ['Shaving Cream 70g', 60, 18, '3307'],
    ['Body Lotion 200ml', 199, 18, '3304']]],
  ['Household', [60, 150, 110], [
    ['Detergent Powder 1kg', 120, 18, '3402'], ['Dishwash Bar 200g', 20, 18, '3402'], ['Floor Cleaner 1L', 180, 18, '3402'],
    ['Toilet Cleaner 500ml', 95, 18, '3402'], ['Agarbatti 100 sticks', 50, 5, '3307'], ['Matchbox Pack of 10', 20, 12, '3605'],
    ['Garbage Bags 30pc', 99, 18, '3923'], ['Scrub Pad 3pc', 45, 18, '6805'], ['Mosquito Coil 10pc', 40, 18, '3808'],
    ['Candles 6pc', 60, 12, '3406']]],
];

const FIRST = ['Aarav', 'Priya', 'Rahul', 'Sneha', 'Vikram', 'Ananya', 'Karan', 'Divya', 'Arjun', 'Pooja', 'Rohan', 'Kavya',
  'Sanjay', 'Neha', 'Manoj', 'Lakshmi', 'Imran', 'Farah', 'Suresh', 'Geeta'];
const LAST = ['Sharma', 'Patel', 'Iyer', 'Reddy', 'Singh', 'Nair', 'Gupta', 'Khan', 'Das', 'Menon', 'Joshi', 'Rao'];

// Small deterministic generator so every fresh demo looks the same.
function rng(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { next, int: (a, b) => a + Math.floor(next() * (b - a + 1)), pick: (arr) => arr[Math.floor(next() * arr.length)] };
}

const password = () => crypto.randomBytes(9).toString('base64url');

function writeImages(dataDir, tag, count, colour) {
  const dir = path.join(dataDir, 'uploads');
  fs.mkdirSync(dir, { recursive: true });
  const out = [];
  for (let i = 0; i < count; i += 1) {
    const name = `${tag}-${crypto.randomBytes(8).toString('hex')}.png`;
    fs.writeFileSync(path.join(dir, name), productTile(colour, i + 1));
    out.push(`/uploads/${name}`);
  }
  return out;
}

function seedShop(ctx, { db, dataDir, owner, products: productCount = 60, customers: customerCount = 16, days = 90, ordersPerDay = [6, 14], seed = 7 }) {
  const r = rng(seed);
  const { catalogue, sales, purchasing, auth } = ctx;
  const shopId = owner.id;
  const now = Date.now();
  const iso = (ms) => new Date(ms).toISOString();
  const made = iso(now - (days + 30) * DAY_MS);

  const products = [];
  db.transaction(() => {
    const perCat = Math.ceil(productCount / CATALOGUE.length);
    for (const [catName, colour, items] of CATALOGUE) {
      catalogue.insertCategory(shopId, catName, made);
      const images = writeImages(dataDir, catName.toLowerCase().replace(/\s+/g, '-'), Math.min(perCat, items.length), colour);
      for (let i = 0; i < perCat && products.length < productCount; i += 1) {
        const [baseName, price, gst, hsnCode] = items[i % items.length];
        const name = i < items.length ? baseName : `${baseName} #${Math.floor(i / items.length) + 1}`;
        const p = catalogue.insertProduct(shopId, owner.id, {
          name, description: `${name} – ${catName.toLowerCase()}`, sku: `890${String(100000 + products.length * 7).padStart(9, '0')}`,
          price: toPaise(price), costPrice: toPaise(price * (0.68 + r.next() * 0.14)), gstRate: gst, stock: r.int(250, 450), lowStockAlert: 10,
          trackStock: true, category: catName, saleUnit: /kg|1kg|5kg/.test(name) ? 'Kilogram (kg)' : 'Piece (pc)', hsnCode,
        }, images[i % images.length], made);
        products.push(p);
      }
    }
  })();

  const customers = [];
  db.transaction(() => {
    for (let i = 0; i < customerCount; i += 1) {
      const name = `${FIRST[i % FIRST.length]} ${LAST[(i * 7 + Math.floor(i / FIRST.length)) % LAST.length]}`;
      const mobile = `9${String(800000000 + i * 7919 + seed * 13).padStart(9, '0')}`;
      const c = sales.insertCustomer(shopId, owner.id, {
        name, mobile, email: i % 3 === 0 ? `${name.split(' ')[0].toLowerCase()}${i}@example.com` : '',
        address: i % 4 === 0 ? { addressLine: `${10 + i} MG Road`, city: r.pick(['Pune', 'Chennai', 'Jaipur', 'Kochi']) } : '',
        // Two trade buyers, one in another state: made-up GSTINs on the placeholder PAN's pattern.
        gstin: ['', '', '27ABCDE5678G1ZA', '', '', '', '29ABCDE9012H1ZK'][i] ?? '',
      }, made);
      // A few regulars keep money with the shop from the start.
      if (i % 5 === 1) sales.openingBalance(shopId, c.id, toPaise(r.int(2, 10) * 100), made);
      customers.push(c);
    }
  })();

  // 90 days of trade through the real booking path, so stock, wallets and
  // debts add up exactly as they would after real sales.
  const sellable = products.slice(0, Math.max(1, products.length - Math.ceil(products.length / 15)));
  const cashier = db.prepare("SELECT id FROM users WHERE owner_id = ? AND role = 'cashier' AND is_active = 1").get(shopId);
  const sellers = [owner.id, cashier ? cashier.id : owner.id];
  const completed = [];
  db.transaction(() => {
    for (let d = days - 1; d >= 0; d -= 1) {
      const dayStart = new Date(now - d * DAY_MS);
      dayStart.setHours(9, 0, 0, 0);
      const n = r.int(ordersPerDay[0], ordersPerDay[1]);
      const times = Array.from({ length: n }, () => dayStart.getTime() + r.int(0, 12 * 60) * 60000).sort((a, b) => a - b);
      for (const t of times) {
        if (t > now) continue;
        const lines = [];
        for (let k = r.int(1, 4); k > 0; k -= 1) {
          const p = r.pick(sellable);
          if (lines.some((l) => l.p.id === p.id)) continue;
          lines.push({ p, qty: r.int(1, 3) });
        }
        const itemsPrice = round2(lines.reduce((s, l) => s + toRupees(l.p.price) * l.qty, 0));
        const taxPrice = round2(lines.reduce((s, l) => s + (toRupees(l.p.price) * l.qty * l.p.gst_rate) / 100, 0));
        const discountPrice = r.next() < 0.15 ? round2((itemsPrice + taxPrice) * 0.05) : 0;
        const totalPrice = round2(itemsPrice + taxPrice - discountPrice);
        const withCustomer = r.next() < 0.35;
        const c = withCustomer ? r.pick(customers) : null;
        const fresh = c ? toRupees(db.prepare('SELECT credit_balance FROM customers WHERE id = ?').get(c.id).credit_balance) : 0;
        let creditUsed = 0;
        let payedAmount = Math.round(totalPrice);
        if (c) {
          const roll = r.next();
          if (fresh > 0 && roll < 0.3) creditUsed = round2(Math.min(fresh, totalPrice));
          payedAmount = round2(Math.max(0, totalPrice - creditUsed));
          if (roll >= 0.3 && roll < 0.5) payedAmount = Math.floor(payedAmount * 0.6); // part now, rest on credit
          else if (roll >= 0.5 && roll < 0.6) payedAmount = Math.ceil(payedAmount / 100) * 100 + 100; // keep the change
        }
        if (payedAmount < totalPrice - creditUsed - 0.99 && !c) payedAmount = Math.ceil(totalPrice);
        const body = {
          orderItems: lines.map((l) => ({ product: l.p.id, name: l.p.name, qty: l.qty, price: toRupees(l.p.price) })),
          itemsPrice, taxPrice, discountPrice, totalPrice, creditUsed, payedAmount,
          paymentMethod: r.next() < 0.55 ? 'Cash' : (r.next() < 0.7 ? 'Online' : 'Card'),
          status: 'completed',
          customerInfo: c ? { name: c.name, phone: c.mobile } : { name: 'Customer', phone: '' },
        };
        // Now and then a bill paid partly in cash, the larger rest by UPI.
        if (!c && completed.length % 9 === 4 && payedAmount >= 100) {
          const cash = Math.floor(payedAmount / 3);
          body.paymentMethod = 'Online';
          body.payments = [{ method: 'Cash', amount: cash }, { method: 'Online', amount: round2(payedAmount - cash) }];
        }
        try {
          const o = sales.createOrder(shopId, r.pick(sellers), body, iso(t));
          completed.push(o);
        } catch (e) {
          if (!/^Not enough stock/.test(e.message)) throw e; // a sale the stock cannot cover is simply skipped
        }
      }
    }
  })();

  // A few returns, two carts on hold and some products running low.
  for (const o of completed.slice(-40, -37)) sales.returnOrder(shopId, o.id);
  for (let i = 0; i < 2; i += 1) {
    const p = sellable[i * 3];
    const price = toRupees(p.price);
    const taxPrice = round2((price * 2 * p.gst_rate) / 100);
    sales.createOrder(shopId, owner.id, {
      status: 'hold', orderItems: [{ product: p.id, name: p.name, qty: 2, price }],
      itemsPrice: price * 2, taxPrice, discountPrice: 0,
      totalPrice: round2(price * 2 + taxPrice), customerInfo: { name: i ? 'Table 5' : 'Walk-in', phone: '' },
    });
  }
  const low = [sellable[8], sellable[12], sellable[25]].filter(Boolean);
  low.forEach((p, i) => db.prepare('UPDATE products SET stock = ? WHERE id = ?').run([3, 0, 7][i], p.id));

  // Suppliers and one purchase order in every status.
  const suppliers = [
    ['Sharma Distributors', 'Ramesh Sharma', '9811122233'], ['Fresh Dairy Co-op', 'Lata Pillai', '9822233344'],
    ['Metro Wholesale', 'Ajay Mehta', '9833344455'], ['CleanHome Supplies', 'Farhan Ali', '9844455566'],
  ].map(([company, name, phone], i) => purchasing.insertSupplier(shopId, {
    company, name, phone, email: `orders@${company.toLowerCase().replace(/[^a-z]/g, '')}.example`, address: `Unit ${i + 4}, Industrial Area`,
  }, made));
  const poBody = (s, ps) => ({
    supplierId: s.id, orderItems: ps.map((p) => ({ product_id: p.id, unit_price: toRupees(p.cost_price), ordered_qty: 24 })),
  });
  const po = (k, ps, ago) => purchasing.createPurchaseOrder(shopId, owner.id, poBody(suppliers[k % suppliers.length], ps), iso(now - ago * DAY_MS));
  const done = po(0, products.slice(0, 3), 40);
  purchasing.receive(shopId, done.id, { items: products.slice(0, 3).map((p) => ({ product_id: p.id, received_qty: 24 })) }, iso(now - 37 * DAY_MS));
  const partial = po(1, products.slice(20, 23), 12);
  purchasing.receive(shopId, partial.id, { items: [{ product_id: products[20].id, received_qty: 10 }] }, iso(now - 10 * DAY_MS));
  po(2, products.slice(30, 33), 3);
  po(3, products.slice(50, 52), 2);
  const cancelled = po(2, products.slice(40, 42), 20);
  db.prepare("UPDATE purchase_orders SET status = 'cancelled' WHERE id = ?").run(cancelled.id);
  ctx.notifications.refreshLowStock(shopId);

  return { products: products.length, customers: customers.length, orders: completed.length, auth };
}

// The demo: one shop with staff, a platform operator and a few other shops
// so the console has a registration history.
function seedDemo(ctx, { db, dataDir, log = true }) {
  const { auth } = ctx;
  const creds = { owner: password(), cashier: password(), inactive: password(), platform: password() };
  const started = new Date(Date.now() - 150 * DAY_MS).toISOString();
  const owner = auth.newUser({ name: 'Asha Verma', email: 'owner@demo.quivo', password: creds.owner, role: 'admin', phone: '+919876500001', shopType: 'Grocery', createdAt: started });
  // A registered shop, so its bills are tax invoices; the GSTIN is made up and the UPI handle does not exist.
  db.prepare(`UPDATE users SET shop_legal_name = ?, shop_address = ?, shop_state = ?, gstin = ?, upi_id = ?, upi_payee_name = ?
    WHERE id = ?`).run('Verma General Stores', '14 Residency Road, Bengaluru 560025', '29', '29ABCDE1234F1ZW',
    'vermastores@demobank', 'Verma General Stores', owner.id);
  auth.newUser({ name: 'Ravi Kumar', email: 'cashier@demo.quivo', password: creds.cashier, role: 'cashier', phone: '+919876500002', ownerId: owner.id, shopType: 'Grocery', createdAt: started });
  auth.newUser({ name: 'Meena Das', email: 'inactive.cashier@demo.quivo', password: creds.inactive, role: 'cashier', phone: '+919876500003', ownerId: owner.id, shopType: 'Grocery', isActive: false, createdAt: started });
  auth.newUser({ name: 'Platform Operator', email: 'platform@demo.quivo', password: creds.platform, role: 'super_admin', createdAt: started });
  const stats = seedShop(ctx, { db, dataDir, owner });

  const shops = [['Gupta Electronics', 'Electronics'], ['Style Corner', 'Fashion'], ['Wellness Pharmacy', 'Pharmacy'], ['Tool House', 'Hardware'], ['Spice Route Cafe', 'Restaurant']];
  shops.forEach(([name, type], i) => {
    const at = new Date();
    at.setMonth(at.getMonth() - i, Math.min(10 + i, 28));
    auth.newUser({ name, email: `shop${i + 1}@demo.quivo`, password: password(), role: 'admin', shopType: type, createdAt: at.toISOString() });
  });

  const lines = [
    `owner: owner@demo.quivo / ${creds.owner}`,
    `cashier: cashier@demo.quivo / ${creds.cashier}`,
    `inactive cashier (sign-in refused): inactive.cashier@demo.quivo / ${creds.inactive}`,
    `super_admin: platform@demo.quivo / ${creds.platform}`,
  ];
  fs.writeFileSync(path.join(dataDir, 'demo-credentials.txt'), `${lines.join('\n')}\n`, { mode: 0o600 });
  if (log) {
    process.stderr.write(`Seeded demo shop: ${stats.products} products, ${stats.customers} customers, ${stats.orders} sales.\n`);
    process.stderr.write(`Demo accounts (also in ${path.join(dataDir, 'demo-credentials.txt')}):\n  ${lines.join('\n  ')}\n`);
  }
  return creds;
}

module.exports = { seedDemo, seedShop, password };
