# Sourced by setup.sh, ./run and ./test. Puts the Node the backend needs (20 or newer) first on
# PATH, so that npm, the backend and the client's tests (which start plain `node`) all use it.
# On Debian, `npm install -g node@20` lands in /usr/local/bin while Node 18 stays in /usr/bin.

quivo_node_major() { # node binary
  "$1" -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0
}

# Prints the first suitable node binary: PATH order first, then where setup.sh installs one.
quivo_find_node() {
  local c
  for c in $(type -ap node) /usr/local/bin/node; do
    [ -x "$c" ] && [ "$(quivo_node_major "$c")" -ge 20 ] && { echo "$c"; return 0; }
  done
  return 1
}

# Makes `node` on PATH the suitable one; fails when there is none.
quivo_use_node() {
  local found exe
  found="$(quivo_find_node)" || return 1
  exe="$("$found" -p process.execPath)"
  # Prepend only when needed: the folder of /usr/bin/node would also shadow /usr/local/bin.
  if [ "$(node -p process.execPath 2>/dev/null)" != "$exe" ]; then
    PATH="$(dirname "$exe"):$PATH"
    export PATH
    hash -r
  fi
}
