'use strict';
const { isUniqueViolation } = require('./db');
const path = require('node:path');
const express = require('express');
const helmet = require('helmet');
const { HttpError } = require('./util');
const { jsonBody } = require('./body');
const { createAuth } = require('./auth');
const { createNotifications } = require('./notifications');
const { createCatalogue } = require('./catalogue');
const { createSales } = require('./sales');
const { createIdempotency } = require('./idempotency');
const { createPurchasing } = require('./purchasing');
const { createAnalytics } = require('./analytics');
const { createSuperAdmin, createUpdates } = require('./platform');
const pages = require('./pages');

function createApp({ db, config, redis = null }) {
  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);

  // JSON is parsed only once the caller is known: after the token check, or
  // on the few public routes that need a body (sign-in and registration).
  const json = jsonBody();
  const auth = createAuth({ db, config, json, redis });
  const notifications = createNotifications({ db });
  const maxSale = config.maxSale ?? 1e9; // paise
  const catalogue = createCatalogue({ db, config, auth, notifications, maxSale });
  const idempotency = createIdempotency({ db });
  const sales = createSales({ db, auth, notifications, idempotency, maxSale });
  const purchasing = createPurchasing({ db, notifications, maxSale });
  const analytics = createAnalytics({ db, ordersJson: sales.ordersJson });
  const superAdmin = createSuperAdmin({ db });
  const updates = createUpdates({ db, config });

  // HSTS is left to whoever puts TLS in front: this server speaks plain HTTP on the shop's network.
  app.use(helmet({ strictTransportSecurity: false }));
  // Pictures are never documents: no scripts, no styles, no sniffing another type.
  app.use('/uploads', express.static(path.join(config.dataDir, 'uploads'), {
    index: false, dotfiles: 'deny', maxAge: '1d',
    setHeaders: (res) => res.set('Content-Security-Policy', "default-src 'none'; sandbox"),
  }));
  app.get('/privacy-policy', pages.privacy);
  app.get('/terms-and-conditions', pages.terms);
  app.get('/health', (_req, res) => res.json({ ok: true }));

  const api = express.Router();
  api.use('/auth', auth.router);
  api.use('/app-updates/download', updates.download);
  api.use(auth.authenticate);
  api.use(json);
  api.use('/notifications', notifications.router);
  api.use('/app-updates', updates.router);
  api.use('/super-admin', auth.requireRole('super_admin'), superAdmin.router);
  api.use(auth.shopStaff);
  api.use('/', catalogue.router);
  api.use('/orders', sales.orders);
  api.use('/customers', sales.customers);
  api.use('/analytics', analytics.router);
  api.use('/shifts', require('./shifts').createShifts({ db, idempotency, maxSale }).router);
  api.use('/supplier', auth.ownerOnly, purchasing.suppliers);
  api.use('/purchaseOrders', auth.ownerOnly, purchasing.purchaseOrders);
  app.use('/api', api);

  app.use((req, _res, next) => next(new HttpError(404, `Not found: ${req.method} ${req.path}`)));

  // Every failure leaves as JSON {"message"}; bad input is a 4xx, never a 500.
  // eslint-disable-next-line no-unused-vars
  app.use((err, req, res, _next) => {
    let status = 500;
    let message = 'Internal server error';
    if (err instanceof HttpError) {
      status = err.status; message = err.message;
    } else if (err.type === 'entity.parse.failed') {
      status = 400; message = 'Malformed JSON body';
    } else if (err.type === 'entity.too.large') {
      status = 413; message = 'Request body is too large';
    } else if (err.name === 'MulterError') {
      status = err.code === 'LIMIT_FILE_SIZE' ? 413 : 400;
      message = err.code === 'LIMIT_FILE_SIZE' ? 'Image is too large (at most 5 MB)'
        : err.code === 'LIMIT_UNEXPECTED_FILE' ? 'Only one file part named "image" is accepted' : err.message;
    } else if (isUniqueViolation(err)) {
      // Another request (on this or another process) saved the same key between our check and our write.
      status = 409; message = 'This record already exists';
    } else if (typeof err.status === 'number' && err.status >= 400 && err.status < 500) {
      status = err.status; message = err.expose && err.message ? err.message : 'Bad request';
    } else {
      console.error(`[error] ${req.method} ${req.originalUrl}:`, err);
    }
    if (res.headersSent) return res.end();
    if (err.retryAfter) res.set('Retry-After', String(err.retryAfter));
    res.status(status).json({ message });
  });

  return { app, auth, notifications, catalogue, sales, purchasing, idempotency };
}

module.exports = { createApp };
