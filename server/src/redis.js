'use strict';
// Redis, when REDIS_URL is set: what several server processes must share.
// One client for commands and publishing, one for the adapter's subscriptions.
const { createClient } = require('redis');

async function connectRedis(url) {
  const client = createClient({ url });
  const sub = client.duplicate();
  // Errors surface on the commands that fail; a dropped connection reconnects.
  const log = (e) => console.error(`[redis] ${e.message}`);
  client.on('error', log);
  sub.on('error', log);
  await Promise.all([client.connect(), sub.connect()]);
  return {
    client,
    sub,
    async close() {
      await Promise.allSettled([client.quit(), sub.quit()]);
    },
  };
}

module.exports = { connectRedis };
