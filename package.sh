#!/usr/bin/env bash
# Builds the Debian package a shop installs: build-package/xinglan_<version>_<arch>.deb
# (a release build of the program alone, in its own folder).
set -euo pipefail
XINGLAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$XINGLAN_ROOT/scripts/deps.sh"
xinglan_install_deps dpkg-dev
dir="$XINGLAN_ROOT/build-package"
cmake -S "$XINGLAN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DXINGLAN_BUILD_TESTS=OFF -DXINGLAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
cpack -G DEB >/dev/null
ls "$dir"/xinglan_*.deb
