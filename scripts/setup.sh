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
  qml6-module-qtquick-shapes qml6-module-qtcharts qml6-module-qt-labs-platform
  qml6-module-qtqml-statemachine qml6-module-qttest qml6-module-qt5compat-graphicaleffects
  qt6-qpa-plugins libqt6svg6 fonts-inter
  libcpp-httplib-dev libbenchmark-dev
  xvfb xauth
)
# Node and npm: use what the machine has; a bare bookworm gets Debian's (then upgraded below).
command -v npm >/dev/null 2>&1 || apt_packages+=(nodejs npm)

missing=()
for p in "${apt_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "[setup] installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The backend needs Node 20; bookworm's own nodejs is 18. Bring Node 20 from npm when needed.
node_major() { node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0; }
if [ "$(node_major)" -lt 20 ]; then
  echo "[setup] node $(node --version 2>/dev/null) is too old; installing node 20 from the npm registry"
  npm install -g --no-fund --no-audit node@20 >/dev/null
  hash -r
fi
echo "[setup] node $(node --version)"

# Native npm modules compile against the headers of the running Node: use the ones beside its
# binary (the npm "node" package and NodeSource both ship them) instead of downloading any.
node_prefix="$(dirname "$(dirname "$(readlink -f "$(command -v node)")")")"
if [ -f "$node_prefix/include/node/node_version.h" ]; then
  export npm_config_nodedir="$node_prefix"
fi

npm_install() { # folder
  local dir="$1"
  if [ -f "$dir/package-lock.json" ] && { [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; }; then
    echo "[setup] installing npm packages in ${dir#$here/}"
    (cd "$dir" && npm ci --no-fund --no-audit)
  fi
}
npm_install "$here/server"
npm_install "$here/tests/socketio"

