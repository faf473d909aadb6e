'use strict';
const { Server } = require('socket.io');
const { createAdapter } = require('@socket.io/redis-adapter');

const MAX_TIMER_MS = 2 ** 31 - 1; // setTimeout's longest delay

// Calls `fn` at the time `at` (ms since the epoch), even past setTimeout's limit.
function callAt(at, fn) {
  let timer;
  const arm = () => {
    const left = at - Date.now();
    if (left <= 0) return fn();
    timer = setTimeout(arm, Math.min(left, MAX_TIMER_MS)).unref();
    return undefined;
  };
  arm();
  return () => clearTimeout(timer);
}

// Engine.IO sessions from one address that have not yet joined with a valid
// token. Each holds memory until it joins or its CONNECT wait ends, so an
// address may only have a few at once. A slot is taken when the handshake is
// allowed and given back when the session joins or closes (or never starts).
function pendingLimit({ perAddress, waitMs }) {
  const counts = new Map();
  const slotOf = new WeakMap(); // handshake request or engine socket -> its slot's release
  const joined = new WeakSet();
  const take = (address) => {
    counts.set(address, (counts.get(address) || 0) + 1);
    let held = true;
    let timer;
    const release = () => {
      if (!held) return;
      held = false;
      clearTimeout(timer);
      const n = counts.get(address) - 1;
      if (n > 0) counts.set(address, n); else counts.delete(address);
    };
    // A handshake that dies between this check and its session gives the slot back here.
    timer = setTimeout(release, waitMs + 1000).unref();
    return release;
  };
  return {
    allowRequest(req, callback) {
      const address = req.socket.remoteAddress || '';
      if ((counts.get(address) || 0) >= perAddress) {
        return callback('Too many connections from this address are waiting to sign in; try again shortly', false);
      }
      slotOf.set(req, take(address));
      return callback(null, true);
    },
    attach(engine) {
      engine.on('connection', (conn) => {
        const release = slotOf.get(conn.request);
        if (!release) return;
        slotOf.set(conn, release);
        conn.once('close', release);
        // Dropped outright when no CONNECT came in time. Socket.IO's own wait
        // (set later than this) closes politely, which keeps a polling session
        // another 30 s for its next poll.
        const timer = setTimeout(() => { if (!joined.has(conn)) conn.close(true); }, waitMs).unref();
        conn.once('close', () => clearTimeout(timer));
      });
      engine.on('connection_error', (err) => {
        const release = err.req && slotOf.get(err.req);
        if (release) release();
      });
    },
    joined(conn) {
      joined.add(conn);
      const release = slotOf.get(conn);
      if (release) release();
    },
  };
}

// Live notifications: each connection proves itself with the session token
// and joins its shop's room, so a shop only ever hears about itself.
function attachSocket(httpServer, { auth, notifications, config, redis = null }) {
  const waitMs = config.socketConnectTimeout ?? 10000;
  // Engine.IO 4 only, and no CORS answer: the till is no browser page.
  // A session that sends no CONNECT packet within `waitMs` is closed (by pendingLimit).
  const opts = { allowEIO3: false, connectTimeout: waitMs + 1000 };
  if (config.pingInterval) opts.pingInterval = config.pingInterval;
  if (config.pingTimeout) opts.pingTimeout = config.pingTimeout;
  const pending = pendingLimit({ perAddress: config.socketPendingPerAddress ?? 20, waitMs });
  opts.allowRequest = pending.allowRequest;
  const io = new Server(httpServer, opts);
  // Rooms across processes: a push to a shop or a user's disconnect reaches
  // their sockets on every server process.
  if (redis) io.adapter(createAdapter(redis.client, redis.sub, { key: 'quivo-socket' }));
  pending.attach(io.engine);
  io.use((socket, next) => {
    const token = (socket.handshake.auth && socket.handshake.auth.token)
      || String(socket.handshake.headers.authorization || '').replace(/^Bearer\s+/i, '');
    try {
      const { user, expiresAt } = auth.sessionFromToken(token);
      socket.data.user = user;
      socket.data.shopId = auth.shopIdOf(user);
      socket.data.expiresAt = expiresAt;
      next();
    } catch (e) {
      next(new Error(e.message || 'Invalid or expired token'));
    }
  });
  io.on('connection', (socket) => {
    pending.joined(socket.conn);
    socket.join([`shop:${socket.data.shopId}`, `user:${socket.data.user.id}`]);
    // The token's expiry ends the session, as a deactivated account's does.
    if (Number.isFinite(socket.data.expiresAt)) {
      const cancel = callAt(socket.data.expiresAt, () => socket.disconnect(true));
      socket.once('disconnect', cancel);
    }
  });
  notifications.setEmitter((shopId, event, payload) => io.to(`shop:${shopId}`).emit(event, payload));
  auth.setSessionEndHandler((userId) => io.in(`user:${userId}`).disconnectSockets(true));
  return io;
}

module.exports = { attachSocket };
