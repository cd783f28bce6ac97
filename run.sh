#!/usr/bin/env bash
# Builds and starts 星澜会员管理系统. Arguments are passed to the program
# (for example --data-dir DIR). The shop's data never lives inside build/.
set -euo pipefail
XINGLAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$XINGLAN_ROOT/scripts/deps.sh"
xinglan_install_deps
# The program alone: the tests and benchmarks are test.sh's. The first build
# takes some minutes; ninja shows how far it is.
echo "Building 星澜会员管理系统 in build/ ..."
xinglan_build "$XINGLAN_ROOT/build" -DXINGLAN_BUILD_TESTS=OFF -DXINGLAN_BUILD_BENCH=OFF xinglan

program="$XINGLAN_ROOT/build/xinglan"
# Create the database only on the first run, when the data folder does not
# exist yet. A folder without Member.dat (a share not mounted, a file moved)
# is left alone: the program says "无法链接到数据库" instead of starting on an
# empty database in place of the shop's own.
# A till started on a server (--database) has no Member.dat to create.
data_dir=""
server=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[$i]}" = "--data-dir" ] && data_dir="${args[$((i + 1))]:-}"
  [[ "${args[$i]}" == --database* ]] && server=1
done
[ -z "$data_dir" ] && data_dir="${XINGLAN_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/xinglan}"
if [ -z "$server" ] && [ ! -e "$data_dir" ] && [ ! -L "$data_dir" ]; then
  "$program" --data-dir "$data_dir" --init-db
fi
exec "$program" --data-dir "$data_dir" "$@"
