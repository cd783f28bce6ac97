#!/usr/bin/env bash
# The Debian 12 packages the project needs, and how it builds. Sourced by
# run.sh, test.sh and package.sh.

# What building and running the program needs (run.sh, package.sh).
XINGLAN_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6sql6-sqlite libqt6svg6 qt6-translations-l10n libgl-dev
  libxlsxwriter-dev libsodium-dev libicu-dev libsqlite3-dev libpq-dev libcups2-dev mdbtools-dev libfontconfig-dev
  fonts-wqy-microhei librsvg2-bin
  postgresql-client
)

# What the tests, the benchmarks and the package check add (test.sh): test
# and benchmark libraries, the tools that read back what the program writes,
# a PostgreSQL server and a print scheduler of their own, and the package
# tools.
XINGLAN_TEST_PACKAGES=(
  qt6-base-private-dev libgtest-dev libbenchmark-dev libx11-dev libxdamage-dev
  python3-openpyxl poppler-utils xvfb
  postgresql cups-daemon cups-client mdbtools nodejs
  dpkg-dev desktop-file-utils binutils lintian man-db
)

# xinglan_install_deps [PACKAGE...]: installs what is missing of
# XINGLAN_PACKAGES and the packages named. Run by someone else than root, it
# prints the line to run as root instead.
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
    echo "Missing Debian packages. Install them as root, then run this again:" >&2
    echo "  su -c 'apt-get update && apt-get install -y ${missing[*]}'" >&2
    echo "(or the same apt-get line after sudo, where sudo is set up)" >&2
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

# xinglan_build DIR [-DOPTION=VALUE...] [TARGET...]: configures (with the
# options given, kept for the next builds of DIR) and builds the targets,
# everything when none is named, showing the build's progress.
xinglan_build() {
  local dir="$1"
  shift
  local options=()
  while [ $# -gt 0 ] && [[ "$1" == -D* ]]; do
    options+=("$1")
    shift
  done
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake -S "$XINGLAN_ROOT" -B "$dir" -G Ninja "${options[@]}" >/dev/null &&
    cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}
