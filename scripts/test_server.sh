#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests. Sourced by test.sh.
#
# xinglan_start_test_server starts it and exports XINGLAN_TEST_SERVER, the url
# of its maintenance database; the cluster and its folder are removed when the
# shell exits, whatever the reason (success, failure, Ctrl+C). It returns 2
# without starting anything when no PostgreSQL is installed.
#
# The cluster listens only on a Unix socket inside its own folder (no TCP), with
# trust authentication there: nothing outside this machine and this folder can
# reach it. fsync is off: its data is thrown away anyway.

# The folder of initdb/pg_ctl: Debian keeps them per version, off PATH.
xinglan_pg_bindir() {
  local dir
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && { echo "$dir"; return 0; }
  done
  command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1 || return 1
  dirname "$(command -v pg_ctl)"
}

XINGLAN_PG_DIR=""
XINGLAN_PG_AS=()

xinglan_stop_test_server() {
  [ -n "$XINGLAN_PG_DIR" ] || return 0
  if [ -f "$XINGLAN_PG_DIR/data/postmaster.pid" ]; then
    "${XINGLAN_PG_AS[@]}" "$XINGLAN_PG_BIN/pg_ctl" -D "$XINGLAN_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$XINGLAN_PG_DIR"
  XINGLAN_PG_DIR=""
  unset XINGLAN_TEST_SERVER
}

xinglan_start_test_server() {
  XINGLAN_PG_BIN="$(xinglan_pg_bindir)" || return 2
  local user
  user="$(id -un)"
  XINGLAN_PG_AS=()
  # initdb refuses to run as root: the cluster then belongs to a system user
  # of its own, made on first use.
  if [ "$(id -u)" -eq 0 ]; then
    user=xinglan-pg
    if ! id "$user" >/dev/null 2>&1; then
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" || return 1
    fi
    XINGLAN_PG_AS=(runuser -u "$user" --)
  fi

  trap xinglan_stop_test_server EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  XINGLAN_PG_DIR="$(mktemp -d "${TMPDIR:-/tmp}/xinglan-pg.XXXXXX")" || return 1
  chmod 700 "$XINGLAN_PG_DIR"
  [ ${#XINGLAN_PG_AS[@]} -gt 0 ] && chown "$user" "$XINGLAN_PG_DIR"

  # Only the socket's name carries the port (no TCP): any number is free in a
  # folder of our own; a varying one keeps log lines of parallel runs apart.
  local port=$((20000 + RANDOM % 20000))
  if ! "${XINGLAN_PG_AS[@]}" "$XINGLAN_PG_BIN/initdb" -D "$XINGLAN_PG_DIR/data" --username="$user" \
      --auth=trust --encoding=UTF8 --locale=C.UTF-8 --no-sync --no-instructions >"$XINGLAN_PG_DIR/initdb.log" 2>&1; then
    cat "$XINGLAN_PG_DIR/initdb.log" >&2
    return 1
  fi
  cat >>"$XINGLAN_PG_DIR/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$XINGLAN_PG_DIR'
unix_socket_permissions = 0700
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
EOF
  # -w: returns once the server accepts connections (or failed to start).
  if ! "${XINGLAN_PG_AS[@]}" "$XINGLAN_PG_BIN/pg_ctl" -D "$XINGLAN_PG_DIR/data" -l "$XINGLAN_PG_DIR/server.log" \
      -w -t 60 start >/dev/null; then
    cat "$XINGLAN_PG_DIR/server.log" >&2
    return 1
  fi
  export XINGLAN_TEST_SERVER="postgresql:///postgres?host=$XINGLAN_PG_DIR&port=$port&user=$user"
}
