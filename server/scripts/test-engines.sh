#!/usr/bin/env bash
# Runs the backend suite twice: on SQLite, then on a throwaway PostgreSQL
# cluster; both with a throwaway Redis for the several-process tests. The
# cluster and Redis live in a temp folder on loopback and go when this ends.
set -uo pipefail
cd "$(dirname "$0")/.."
tmp="$(mktemp -d "${TMPDIR:-/tmp}/quivo-engines.XXXXXX")"
chmod 755 "$tmp"
pg_ctl_cmd=()
redis_pid=''
cleanup() {
  [ ${#pg_ctl_cmd[@]} -gt 0 ] && "${pg_ctl_cmd[@]}" -D "$tmp/pg" -m immediate stop >/dev/null 2>&1
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null && wait "$redis_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

free_port() { node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })'; }

if command -v redis-server >/dev/null 2>&1; then
  port="$(free_port)"
  redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --dir "$tmp" --logfile "$tmp/redis.log" &
  redis_pid=$!
  for _ in $(seq 50); do
    node -e 'require("net").connect(+process.argv[1], "127.0.0.1").on("connect", () => process.exit(0)).on("error", () => process.exit(1))' "$port" && break
    sleep 0.1
  done
  export QUIVO_TEST_REDIS_URL="redis://127.0.0.1:$port"
else
  echo "[backend] no redis-server (scripts/setup.sh installs redis-server): the several-process tests are skipped"
fi

status=0
echo "[backend] tests on SQLite"
npm test || status=1

pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -n "$pgbin" ] && [ -x "$pgbin/initdb" ]; then
  # PostgreSQL will not run as root: the cluster belongs to nobody then.
  as_pg=()
  if [ "$(id -u)" = 0 ]; then chown nobody "$tmp"; as_pg=(runuser -u nobody --); fi
  port="$(free_port)"
  pg_ctl_cmd=("${as_pg[@]}" "$pgbin/pg_ctl")
  # Durability is not needed for a throwaway cluster; C collation orders text as SQLite does.
  if "${as_pg[@]}" "$pgbin/initdb" -D "$tmp/pg" -U quivo --auth=trust -E UTF8 --locale=C -N >"$tmp/initdb.log" 2>&1 &&
     "${pg_ctl_cmd[@]}" -D "$tmp/pg" -l "$tmp/pg.log" -w \
       -o "-k $tmp -h 127.0.0.1 -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null &&
     "${as_pg[@]}" "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U quivo quivo; then
    echo "[backend] tests on PostgreSQL ($("$pgbin/postgres" --version))"
    QUIVO_TEST_DATABASE_URL="postgres://quivo@127.0.0.1:$port/quivo" npm test || status=1
  else
    echo "[backend] could not start a throwaway PostgreSQL:" >&2
    cat "$tmp/initdb.log" "$tmp/pg.log" 2>/dev/null | tail -n 20 >&2
    status=1
  fi
else
  echo "[backend] PostgreSQL run skipped: no initdb under /usr/lib/postgresql (scripts/setup.sh installs postgresql)"
fi
exit "$status"
