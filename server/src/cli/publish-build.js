'use strict';
// Publishes an installer so clients are offered it:
//   npm run publish-build -- --file dist/quivo-setup.exe --version 1.4.0 --build 42 [--platform windows] [--channel production] [--notes "..."]
const fs = require('node:fs');
const path = require('node:path');
const { openStore } = require('../db');
const { configFromEnv } = require('../server');
const { publishBuild } = require('../platform');
const { parseArgs } = require('./args');

try {
  const args = parseArgs(process.argv.slice(2));
  if (!args.file || !args.version || args.build === undefined) {
    throw new Error('usage: npm run publish-build -- --file PATH --version X.Y.Z --build N [--platform windows] [--channel production] [--notes TEXT]');
  }
  const config = configFromEnv();
  const { dataDir } = config;
  fs.mkdirSync(dataDir, { recursive: true });
  const { db } = openStore(config);
  const build = publishBuild(db, dataDir, {
    file: path.resolve(String(args.file)), version: String(args.version), buildNumber: args.build,
    platform: args.platform ? String(args.platform) : 'windows', channel: args.channel ? String(args.channel) : 'production',
    notes: args.notes ? String(args.notes) : '',
  });
  db.close();
  console.log(`Published ${build.platform}/${build.channel} ${build.version}+${build.buildNumber} (${build.size} bytes) at ${build.fileUrl}`);
} catch (e) {
  console.error(`publish-build failed: ${e.message}`);
  process.exit(1);
}
