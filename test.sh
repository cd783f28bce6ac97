#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
XINGLAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$XINGLAN_ROOT/scripts/deps.sh"
xinglan_install_deps
xinglan_build "$XINGLAN_ROOT/build"
export QT_QPA_PLATFORM=offscreen
cd "$XINGLAN_ROOT/build"
ctest --output-on-failure -j"$(nproc)"
