'use strict';
const { startServer } = require('./server');

startServer()
  .then((s) => {
    process.stdout.write(`QUIVO_SERVER_READY ${s.url}\n`);
    const stop = () => s.close().then(() => process.exit(0), () => process.exit(1));
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
  })
  .catch((err) => {
    console.error(`Quivo server failed to start: ${err.message}`);
    process.exit(1);
  });
