#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and benchmarks need.
# Sourced by run.sh and test.sh.

XINGLAN_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-charts-dev libqt6sql6-sqlite libqt6svg6 qt6-translations-l10n
  libxlsxwriter-dev libsodium-dev libsqlite3-dev
  libgtest-dev libbenchmark-dev python3-openpyxl poppler-utils
  postgresql postgresql-client libpq-dev
  fonts-wqy-microhei libgl-dev libx11-dev xvfb
  dpkg-dev desktop-file-utils librsvg2-bin binutils
  libpq-dev postgresql-client
  mdbtools mdbtools-dev nodejs
)

xinglan_install_deps() {
  local missing=()
  local pkg
  for pkg in "${XINGLAN_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# xinglan_install_jet_readers BUILD_DIR: the npm reader of Jet files that the
# tests compare our test files with, installed into the build tree.
xinglan_install_jet_readers() {
  local dir="$1/jet_readers"
  command -v npm >/dev/null || xinglan_install_deps npm || return 1
  [ -f "$dir/package-lock.json" ] || return 1
  # Installed again only when the locked versions change.
  cmp -s "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json" 2>/dev/null && return 0
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) &&
    cp "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"
}

# xinglan_build DIR [TARGET...]: configures and builds (everything when no target is named).
xinglan_build() {
  local dir="$1"
  shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake -S "$XINGLAN_ROOT" -B "$dir" -G Ninja >/dev/null && cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}
