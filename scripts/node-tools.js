'use strict';
// Helpers for setup.sh, run with the Node that will run the backend.
//   node scripts/node-tools.js headers       prints the folder holding this Node's own headers
//                                             (usable as npm's nodedir), or nothing
//   node scripts/node-tools.js native DIR    exits non-zero when a native module under
//                                             DIR/node_modules was built for another Node
//   node scripts/node-tools.js clean DIR     removes the build output of those native modules
const fs = require('fs');
const path = require('path');

const [, , command, arg] = process.argv;

function headerVersion(dir) {
  const inc = path.join(dir, 'include', 'node');
  let text;
  try {
    text = fs.readFileSync(path.join(inc, 'node_version.h'), 'utf8');
  } catch {
    return null;
  }
  // node-gyp needs common.gypi beside the headers or at the top of nodedir.
  if (!fs.existsSync(path.join(inc, 'common.gypi')) && !fs.existsSync(path.join(dir, 'common.gypi')))
    return null;
  const num = (name) => (text.match(new RegExp(`#define ${name} (\\d+)`)) || [])[1];
  return {
    version: [num('NODE_MAJOR_VERSION'), num('NODE_MINOR_VERSION'), num('NODE_PATCH_VERSION')].join('.'),
    modules: num('NODE_MODULE_VERSION'),
  };
}

function headers() {
  const exe = fs.realpathSync(process.execPath);
  const top = path.dirname(path.dirname(exe));
  const candidates = [
    top, // official tarballs, NodeSource, nvm: include/ beside bin/
    // npm's "node" package: bin/node is a link to the platform package's binary
    path.join(top, 'node_modules', `node-${process.platform}-${process.arch}`),
    path.join(top, 'node_modules', `node-bin-${process.platform}-${process.arch}`),
    process.config.variables.node_prefix || '',
    '/usr', // Debian's libnode-dev
    '/usr/local',
  ].filter(Boolean);
  // Same release first; otherwise any headers of the same ABI.
  let sameAbi = '';
  for (const dir of candidates) {
    const h = headerVersion(dir);
    if (!h) continue;
    if (h.version === process.versions.node) return dir;
    if (!sameAbi && h.modules === process.versions.modules) sameAbi = dir;
  }
  return sameAbi;
}

function* addonDirs(root) {
  let entries;
  try {
    entries = fs.readdirSync(root, { withFileTypes: true });
  } catch {
    return;
  }
  for (const e of entries) {
    if (!e.isDirectory()) continue;
    const dir = path.join(root, e.name);
    if (e.name.startsWith('@')) {
      yield* addonDirs(dir);
      continue;
    }
    if (fs.existsSync(path.join(dir, 'binding.gyp'))) yield dir;
    yield* addonDirs(path.join(dir, 'node_modules'));
  }
}

// A build for another ABI throws or crashes when loaded, so the caller runs this in a process of
// its own. One loadable file per addon is enough: some also build plain shared objects (SQLite
// extensions) that Node cannot load.
function native(dir) {
  let bad = 0;
  for (const addon of addonDirs(path.join(dir, 'node_modules'))) {
    const name = path.relative(path.join(dir, 'node_modules'), addon);
    const build = path.join(addon, 'build');
    try {
      const gypi = fs.readFileSync(path.join(build, 'config.gypi'), 'utf8');
      const built = (gypi.match(/"node_module_version":\s*(\d+)/) || [])[1];
      if (built && built !== process.versions.modules) {
        console.error(`${name}: built for NODE_MODULE_VERSION ${built}; node ${process.version} needs ${process.versions.modules}`);
        bad++;
        continue;
      }
    } catch {}
    const files = ['Release', 'Debug'].flatMap((kind) => {
      try {
        return fs.readdirSync(path.join(build, kind)).filter((f) => f.endsWith('.node')).map((f) => path.join(build, kind, f));
      } catch {
        return [];
      }
    });
    if (files.length === 0) {
      // node-gyp-build packages pick a file from prebuilds/ at run time.
      if (!fs.existsSync(path.join(addon, 'prebuilds'))) {
        console.error(`${name}: not compiled`);
        bad++;
      }
      continue;
    }
    const errors = [];
    for (const f of files) {
      try {
        require(f);
        errors.length = 0;
        break;
      } catch (err) {
        errors.push(`${path.basename(f)}: ${err.message.split('\n')[0]}`);
      }
    }
    if (errors.length) {
      console.error(`${name}: ${errors.join('; ')}`);
      bad++;
    }
  }
  process.exitCode = bad ? 1 : 0;
}

if (command === 'headers') {
  process.stdout.write(headers());
} else if (command === 'native' && arg) {
  native(path.resolve(arg));
} else if (command === 'clean' && arg) {
  for (const addon of addonDirs(path.join(path.resolve(arg), 'node_modules')))
    fs.rmSync(path.join(addon, 'build'), { recursive: true, force: true });
} else {
  console.error('usage: node-tools.js headers | native DIR | clean DIR');
  process.exitCode = 2;
}
