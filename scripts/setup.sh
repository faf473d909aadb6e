#!/usr/bin/env bash
# Installs everything Quivo needs on Debian bookworm (run as root). Quick when already done.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

apt_packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates curl
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-networkauth-dev qt6-charts-dev qt6-svg-dev qt6-l10n-tools
  qcoro-qt6-dev qtkeychain-qt6-dev libgl-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtcharts qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel
  qml6-module-qtqml-statemachine qml6-module-qttest qml6-module-qt5compat-graphicaleffects
  qt6-qpa-plugins libqt6svg6 fonts-inter
  libcpp-httplib-dev libbenchmark-dev python3
  libqt6sql6-sqlite libqrencode-dev libzint-dev zbar-tools
  xvfb xauth poppler-utils
  clang libclang-rt-14-dev
  libpq-dev postgresql postgresql-contrib redis-server
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 nsis osslsigncode openssl
)
# Node and npm: use what the machine has; a bare bookworm gets Debian's (then upgraded below).
command -v npm >/dev/null 2>&1 || apt_packages+=(nodejs npm)

# One dpkg-query for all: quick on a second run.
installed=" $(dpkg-query -W -f='${Package}=${Status}\n' "${apt_packages[@]}" 2>/dev/null | sed -n 's/=install ok installed$//p' | tr '\n' ' ' || true) "
missing=()
for p in "${apt_packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "[setup] installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The backend needs Node 20; bookworm's own nodejs is 18. Bring Node 20 from npm when needed and
# put it first on PATH (node-env.sh), since Debian keeps Node 18 in /usr/bin.
. "$here/scripts/node-env.sh"
if ! quivo_use_node; then
  echo "[setup] node $(node --version 2>/dev/null || echo '(none)') is too old; installing node 20 from the npm registry"
  npm install -g --prefix /usr/local --no-fund --no-audit node@20 >/dev/null
  quivo_use_node || { echo "[setup] node 20 was installed but is not found in /usr/local/bin" >&2; exit 1; }
fi
echo "[setup] node $(node --version) ($(node -p process.execPath))"

# The npm "node" package comes without an npm, and Debian's npm builds native modules with a
# node-gyp patched to link Debian's libnode (Node 18's runtime, fatal inside Node 20). Such a
# node gets the upstream npm release in /usr/local instead.
npm_cmd=(npm)
if [ ! -f "$(dirname "$(dirname "$(node -p process.execPath)")")/lib/node_modules/npm/bin/npm-cli.js" ]; then
  npm_cli=/usr/local/lib/node_modules/npm/bin/npm-cli.js
  if [ ! -f "$npm_cli" ]; then
    echo "[setup] node $(node --version) comes without npm; installing npm 10 from the npm registry"
    npm install -g --prefix /usr/local --no-fund --no-audit npm@10 >/dev/null
  fi
  npm_cmd=(node "$npm_cli")
fi

# Native npm modules must compile against the headers of this very Node. Debian's node-gyp
# defaults to nodedir=/usr (Node 18's headers), so always name the folder: the one Node itself
# comes with, else the headers of this release downloaded once.
nodedir="$(node "$here/scripts/node-tools.js" headers)"
if [ -z "$nodedir" ]; then
  nodedir="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/quivo/node-headers-$(node -p process.versions.node)"
  if [ ! -f "$nodedir/include/node/node_version.h" ]; then
    url="$(node -p 'process.release.headersUrl || ""')"
    echo "[setup] node $(node --version) has no headers on this machine; downloading ${url:-(no address known)}"
    rm -rf "$nodedir" && mkdir -p "$nodedir"
    [ -n "$url" ] && curl -fsSL "$url" | tar -xz -C "$nodedir" --strip-components=1 ||
      { rm -rf "$nodedir"; echo "[setup] could not get the headers of node $(node --version)" >&2; exit 1; }
  fi
fi
export npm_config_nodedir="$nodedir"

# Exits non-zero when a native module in the folder does not load into this node (built for
# another one, or not built). Its own process: a mismatched build may crash while loading.
native_ok() { # folder
  local out rc=0
  out="$(node "$here/scripts/node-tools.js" native "$1" 2>&1)" || rc=$?
  [ "$rc" -eq 0 ] && return 0
  [ -n "$out" ] && printf '%s\n' "$out" | sed 's/^/    /'
  [ "$rc" -gt 128 ] && echo "    (node died of signal $((rc - 128)) while loading them)"
  return 1
}

npm_install() { # folder
  local dir="$1"
  if [ -f "$dir/package-lock.json" ] && { [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; }; then
    echo "[setup] installing npm packages in ${dir#$here/}"
    (cd "$dir" && "${npm_cmd[@]}" ci --no-fund --no-audit)
  fi
  [ -d "$dir/node_modules" ] || return 0
  # Node changed since the last install (or the build went wrong): build them again from scratch,
  # so no stale build/config.gypi survives a prebuilt download.
  if ! native_ok "$dir"; then
    echo "[setup] native npm modules in ${dir#$here/} do not fit node $(node --version); rebuilding"
    node "$here/scripts/node-tools.js" clean "$dir"
    (cd "$dir" && "${npm_cmd[@]}" rebuild --no-fund --no-audit)
    native_ok "$dir" || { echo "[setup] native npm modules in ${dir#$here/} still do not load into node $(node --version)" >&2; exit 1; }
  fi
}
npm_install "$here/server"
npm_install "$here/tests/socketio"
