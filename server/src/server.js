'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { openStore } = require('./db');
const { createApp } = require('./app');
const { attachSocket } = require('./socket');
const { seedDemo } = require('./seed');
const { toPaise } = require('./util');
const { connectRedis } = require('./redis');

function loadSecret(dataDir) {
  const file = path.join(dataDir, 'token-secret');
  if (fs.existsSync(file)) {
    const s = fs.readFileSync(file, 'utf8').trim();
    if (s.length >= 32) return s;
  }
  const secret = crypto.randomBytes(48).toString('hex');
  fs.writeFileSync(file, `${secret}\n`, { mode: 0o600 });
  return secret;
}

function parseTtl(v) {
  if (!v) return '12h';
  return /^\d+$/.test(v) ? Number(v) : v; // plain digits are seconds
}

function configFromEnv(env = process.env) {
  const intOr = (v) => (v && /^\d+$/.test(v) ? Number(v) : undefined);
  const rupeesOr = (v, d) => toPaise(v && Number(v) > 0 && Number.isFinite(Number(v)) ? Number(v) : d);
  return {
    host: env.HOST || '127.0.0.1',
    port: env.PORT === undefined || env.PORT === '' ? 3000 : Number(env.PORT),
    dataDir: path.resolve(env.QUIVO_DATA_DIR || path.join(__dirname, '..', 'data')),
    databaseUrl: env.DATABASE_URL || '',
    databaseSchema: env.QUIVO_DATABASE_SCHEMA || '',
    redisUrl: env.REDIS_URL || '',
    tokenSecret: env.QUIVO_TOKEN_SECRET || '',
    seed: (env.QUIVO_SEED || 'demo').toLowerCase(),
    tokenTtl: parseTtl(env.QUIVO_TOKEN_TTL),
    pingInterval: intOr(env.QUIVO_PING_INTERVAL),
    pingTimeout: intOr(env.QUIVO_PING_TIMEOUT),
    socketConnectTimeout: intOr(env.QUIVO_SOCKET_CONNECT_TIMEOUT) ?? 10000,
    socketPendingPerAddress: intOr(env.QUIVO_SOCKET_PENDING_PER_ADDRESS) ?? 20,
    headersTimeout: intOr(env.QUIVO_HEADERS_TIMEOUT) ?? 10000,
    requestTimeout: intOr(env.QUIVO_REQUEST_TIMEOUT) ?? 30000,
    keepAliveTimeout: intOr(env.QUIVO_KEEPALIVE_TIMEOUT) ?? 65000,
    maxSale: rupeesOr(env.QUIVO_MAX_SALE, 1e7),
    loginLimits: {
      perAddress: intOr(env.QUIVO_LOGIN_FAILURES_PER_ADDRESS),
      perAccount: intOr(env.QUIVO_LOGIN_FAILURES_PER_ACCOUNT),
      windowSeconds: intOr(env.QUIVO_LOGIN_WINDOW),
    },
    google: {
      clientIds: String(env.GOOGLE_CLIENT_ID || '').split(',').map((s) => s.trim()).filter(Boolean),
      jwksFile: env.GOOGLE_JWKS_FILE || '',
      jwksUrl: env.GOOGLE_JWKS_URL || '',
    },
  };
}

// Opens (and on first start seeds) the data folder and listens.
// Resolves once the port is bound; `url` carries the real port.
async function startServer(overrides = {}) {
  const config = { ...configFromEnv(), ...overrides };
  if (overrides.google) config.google = { clientIds: [], jwksFile: '', jwksUrl: '', ...overrides.google };
  fs.mkdirSync(config.dataDir, { recursive: true });
  // Processes behind one balancer share the secret: from the environment, or one data folder.
  config.secret = config.tokenSecret && config.tokenSecret.length >= 32 ? config.tokenSecret : loadSecret(config.dataDir);
  const { db, fresh } = openStore(config);
  const redis = config.redisUrl ? await connectRedis(config.redisUrl) : null;
  const ctx = createApp({ db, config, redis: redis && redis.client });
  let credentials = null;
  if (fresh && config.seed === 'demo') {
    credentials = seedDemo(ctx, { db, dataDir: config.dataDir, log: config.log !== false });
  }
  ctx.idempotency.prune();
  ctx.notifications.reconcile();
  const pruner = setInterval(() => ctx.idempotency.prune(), 60 * 60 * 1000).unref();
  // A client that trickles its headers or body is cut off (408) instead of
  // holding a connection for Node's default minutes.
  const headersTimeout = config.headersTimeout ?? 10000;
  const requestTimeout = Math.max(config.requestTimeout ?? 30000, headersTimeout);
  // Idle connections are kept for a minute (Node's default is 5 s): a till
  // that reuses its connection skips the connect, which a saturated event
  // loop can leave waiting in the accept queue for seconds.
  const server = http.createServer({
    headersTimeout, requestTimeout, connectionsCheckingInterval: Math.min(1000, headersTimeout),
    keepAliveTimeout: config.keepAliveTimeout ?? 65000,
  }, ctx.app);
  const io = attachSocket(server, { auth: ctx.auth, notifications: ctx.notifications, config, redis });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(config.port, config.host, resolve);
  });
  const { port } = server.address();
  const hostForUrl = config.host.includes(':') ? `[${config.host}]` : config.host;
  return {
    url: `http://${hostForUrl}:${port}`,
    port,
    db,
    io,
    config,
    credentials,
    ctx,
    async close() {
      clearInterval(pruner);
      io.close();
      await new Promise((r) => server.close(() => r()));
      if (redis) await redis.close();
      db.close();
    },
  };
}

module.exports = { startServer, configFromEnv };
