'use strict';
// Socket.IO peer for the client's live-channel tests.
// Listens on 127.0.0.1 (PORT, default: a free port) and prints the port as its first line, then
// one line per event the tests watch: "attempt <token>", "accept <token>", "reject <token>",
// "disconnect <reason>". PING_INTERVAL / PING_TIMEOUT (ms) shorten the heartbeat.
const http = require('http');
const { Server } = require('socket.io');

const port = Number(process.env.PORT || 0);
const pingInterval = Number(process.env.PING_INTERVAL || 25000);
const pingTimeout = Number(process.env.PING_TIMEOUT || 20000);

const httpServer = http.createServer();
const io = new Server(httpServer, { pingInterval, pingTimeout, transports: ['websocket'] });

const say = (line) => process.stdout.write(line + '\n');

io.use((socket, next) => {
  const token = socket.handshake.auth && socket.handshake.auth.token;
  say(`attempt ${token}`);
  if (token !== 'good-token') {
    say(`reject ${token}`);
    return next(new Error('unauthorized'));
  }
  say(`accept ${token}`);
  next();
});

io.on('connection', (socket) => {
  socket.on('disconnect', (reason) => say(`disconnect ${reason}`));
  // A payload that is not an object: receivers ignore it.
  socket.emit('notifications:upsert', 'not-an-object');
  socket.emit('notifications:upsert', {
    notification: {
      _id: 'n-1',
      type: 'low_stock',
      title: 'Low stock',
      message: '2 products are running low',
      isRead: false,
      isActive: true,
      updatedAt: '2025-01-05T09:00:00.000Z',
      summary: { products: [{ name: 'Rice 5kg', productCode: 'P-1', stock: 3, lowStockAlert: 10 }] },
    },
  });
  socket.emit('notifications:clear', { type: 'low_stock' });
});

httpServer.listen(port, '127.0.0.1', () => say(String(httpServer.address().port)));
