'use strict';
const { Server } = require('socket.io');

// Live notifications: each connection proves itself with the session token
// and joins its shop's room, so a shop only ever hears about itself.
function attachSocket(httpServer, { auth, notifications, config }) {
  // Engine.IO 4 only, and no CORS answer: the till is no browser page.
  const opts = { allowEIO3: false };
  if (config.pingInterval) opts.pingInterval = config.pingInterval;
  if (config.pingTimeout) opts.pingTimeout = config.pingTimeout;
  const io = new Server(httpServer, opts);
  io.use((socket, next) => {
    const token = (socket.handshake.auth && socket.handshake.auth.token)
      || String(socket.handshake.headers.authorization || '').replace(/^Bearer\s+/i, '');
    try {
      const user = auth.userFromToken(token);
      socket.data.user = user;
      socket.data.shopId = auth.shopIdOf(user);
      next();
    } catch (e) {
      next(new Error(e.message || 'Invalid or expired token'));
    }
  });
  io.on('connection', (socket) => {
    socket.join([`shop:${socket.data.shopId}`, `user:${socket.data.user.id}`]);
  });
  notifications.setEmitter((shopId, event, payload) => io.to(`shop:${shopId}`).emit(event, payload));
  auth.setSessionEndHandler((userId) => io.in(`user:${userId}`).disconnectSockets(true));
  return io;
}

module.exports = { attachSocket };
