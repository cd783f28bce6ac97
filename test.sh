#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
# once on SQLite files, then again against a throwaway PostgreSQL cluster.
set -euo pipefail
XINGLAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$XINGLAN_ROOT/scripts/deps.sh"
source "$XINGLAN_ROOT/scripts/test_server.sh"
xinglan_install_deps "${XINGLAN_TEST_PACKAGES[@]}"
xinglan_build "$XINGLAN_ROOT/build" -DXINGLAN_BUILD_TESTS=ON -DXINGLAN_BUILD_BENCH=ON
xinglan_install_jet_readers "$XINGLAN_ROOT/build"
export QT_QPA_PLATFORM=offscreen
cd "$XINGLAN_ROOT/build"

failed=0
# The programs about the server itself need one: with PostgreSQL installed
# they run in the second run only, instead of skipping in the first.
file_filter=()
if xinglan_pg_bindir >/dev/null; then
  file_filter=(-LE '^(xinglan_server_tests|xinglan_server_copy_tests|xinglan_server_backup_tests|xinglan_lost_connection_tests)$')
fi
ctest --output-on-failure -j"$(nproc)" "${file_filter[@]}" || failed=1

# The whole suite again, each test on a fresh database of the server. The
# package check has nothing to do with the database and runs once.
server_filter=(-E '^xinglan_package$')
status=0
xinglan_start_test_server || status=$?
if [ "$status" -eq 2 ]; then
  echo "PostgreSQL is not installed (initdb not found): the second run, on a server, is skipped." >&2
  echo "  su -c 'apt-get install -y postgresql'" >&2
elif [ "$status" -ne 0 ]; then
  echo "The test PostgreSQL cluster did not start." >&2
  failed=1
else
  echo "Running the tests again on PostgreSQL: $XINGLAN_TEST_SERVER"
  ctest --output-on-failure -j2 "${server_filter[@]}" || failed=1
fi
exit "$failed"
