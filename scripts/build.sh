#!/usr/bin/env bash
# Configures and builds the client into build/ (quick when nothing changed).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUIVO_BUILD_DIR:-$here/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
ninja -C "$build"
