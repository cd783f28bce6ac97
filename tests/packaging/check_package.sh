#!/usr/bin/env bash
# Packs the program from an existing build folder and checks the .deb as a
# shop would get it: its control fields, that it installs only the program,
# the menu entry, the icon, the manual page, the changelog and the copyright
# file, that lintian finds no error in it, that the menu entry is valid and
# that the installed program runs and finds its modules.
# Usage: check_package.sh BUILD_DIR VERSION MODULE_DIR (the modules' folder
# under the prefix, lib/xinglan or lib/<triplet>/xinglan)
set -euo pipefail
build="$1"
version="$2"
modules="$3"
arch="$(dpkg --print-architecture)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for built in "$build/xinglan" "$build/packaging/icons/48x48/xinglan.png" "$build/packaging/xinglan.1.gz"; do
  [ -f "$built" ] || { echo "FAIL: $built is not built; build everything first" >&2; exit 1; }
done
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
deb="$work/out/xinglan_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work/out" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = xinglan ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
grep -q 'postgresql-client' <<<"$(field Recommends)" || fail "Recommends: $(field Recommends)"
[ -n "$(field Description)" ] || fail "no Description"

# Depends as bare package names, one a line.
depends="$(field Depends | tr ',' '\n' | sed -e 's/[(|].*//' -e 's/ //g' | sort -u)"
declared() { grep -qx "$1" <<<"$depends"; }
# What Qt loads at run time, which no library scan can find.
# What the program loads on first use, found by no scan either; the modules'
# own libraries are scanned with them.
for pkg in libqt6sql6-sqlite qt6-translations-l10n fonts-wqy-microhei libpq5 libcups2 libxlsxwriter4 libmdb3 \
  libqt6charts6 libqt6network6; do
  declared "$pkg" || fail "Depends lacks $pkg: $(field Depends)"
done

# The files, and no directory beyond the ones they need.
expected_files="./usr/bin/xinglan
./usr/$modules/libxinglan-charts.so
./usr/$modules/libxinglan-network.so
./usr/share/applications/xinglan.desktop
./usr/share/doc/xinglan/changelog.gz
./usr/share/doc/xinglan/copyright
./usr/share/icons/hicolor/256x256/apps/xinglan.png
./usr/share/icons/hicolor/48x48/apps/xinglan.png
./usr/share/icons/hicolor/scalable/apps/xinglan.svg
./usr/share/man/man1/xinglan.1.gz"
listing="$(dpkg-deb -c "$deb")"
files="$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)"
[ "$files" = "$expected_files" ] || fail "files in the package:"$'\n'"$files"
while read -r dir; do
  grep -q "^${dir%/}/" <<<"$expected_files" || fail "stray directory $dir"
done < <(awk '$1 ~ /^d/ {print $6}' <<<"$listing")

# What a Debian packager would be told. Errors fail the check, and so do the
# package's paperwork; the hardening is looked at in the release build that
# ./package.sh makes (a test build is not hardened).
lintian_tags="bogus-mail-host|no-changelog|no-copyright-file|no-manual-page|copyright-.*|debian-changelog-.*|manpage-.*|groff-message"
if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
  lintian_tags="$lintian_tags|hardening-.*"
fi
lintian --pedantic --info --fail-on none "$deb" >"$work/lintian.log" 2>&1 || fail "lintian did not run: $(cat "$work/lintian.log")"
if grep -E "^E: |^[EWIP]: xinglan: ($lintian_tags)( |\$)" "$work/lintian.log"; then
  fail "lintian --pedantic"
fi

root="$work/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/xinglan"

doc="$root/usr/share/doc/xinglan"
head -n1 <(gzip -dc "$doc/changelog.gz") | grep -q "^xinglan ($version) " || fail "changelog does not start at $version"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "the copyright file is not machine-readable"
manual="$(MANWIDTH=80 man -l "$root/usr/share/man/man1/xinglan.1.gz" 2>&1)" || fail "man xinglan: $manual"
for section in SYNOPSIS OPTIONS "DATA FOLDER" "SEVERAL TILLS" FILES; do
  grep -q "^$section" <<<"$manual" || fail "the manual page has no $section"
done

# Every library the program links comes from a package it depends on.
libs="$(ldd "$program")"
while read -r needed; do
  # ldd names the dynamic loader by its path alone ("/lib64/ld-linux-x86-64.so.2 (0x…)").
  path="$(awk -v lib="$needed" '$1 == lib {print $3; exit} $1 ~ ("/" lib "$") {print $1; exit}' <<<"$libs")"
  [ -n "$path" ] || { fail "$needed not found"; continue; }
  owner="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)"
  owner="${owner%%:*}"
  [ -n "$owner" ] || { fail "no package owns $path"; continue; }
  declared "$owner" || fail "Depends lacks $owner (for $needed): $(field Depends)"
done < <(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
objdump -h "$program" | grep -q '\.debug_' && fail "the program keeps its debug sections"
# Loaded when first used, never at a launch.
objdump -p "$program" | awk '$1 == "NEEDED" {print $2}' | grep -E '^lib(Qt6Charts|Qt6Network|xlsxwriter|mdb|pq|cups)\.' &&
  fail "the program links libraries it loads on first use"
# The program looks for its modules in the folder it names relative to its
# own (a UTF-16 text such as "/../lib/xinglan/").
relative="$(strings -a -el "$program" | grep -m1 -E '^/(\.\./)+.*xinglan/$' || true)"
[ -n "$relative" ] || fail "the program names no modules folder"
for module in charts network; do
  file="$root/usr/bin$relative""libxinglan-$module.so"
  [ -f "$file" ] || fail "the program would look for its $module module at $file"
  objdump -T "$file" | awk '$2 == "g" && $4 == ".text" {print $NF}' | grep -qx "xinglan_${module}_module" ||
    fail "libxinglan-$module.so does not export xinglan_${module}_module"
done

entry="$root/usr/share/applications/xinglan.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = "星澜会员管理系统" ] || fail "Name=$(key Name)"
[ "$(key Exec)" = xinglan ] || fail "Exec=$(key Exec)"
[ "$(key Icon)" = xinglan ] || fail "Icon=$(key Icon)"
tr ';' '\n' <<<"$(key Categories)" | grep -qx Office || fail "Categories=$(key Categories)"

# The PNG header holds width and height as big-endian 32-bit numbers.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $3*256+$4, $7*256+$8}'; }
for size in 48 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/xinglan.png"
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/xinglan.svg" || fail "the scalable icon is no SVG"

# The installed program answers and makes a database where it is told, not
# under its own prefix.
"$program" --version | grep -qx "xinglan $version" || fail "xinglan --version: $("$program" --version)"
"$program" --data-dir "$work/data" --init-db >/dev/null || fail "xinglan --init-db"
[ -f "$work/data/Member.dat" ] || fail "--init-db made no Member.dat"
[ "$(stat -c %a "$work/data")" = 700 ] || fail "--init-db made the data folder $(stat -c %a "$work/data"), not 700"
[ -z "$(find "$root" -name 'Member.dat*')" ] || fail "a database under the install root"

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): $(field Depends)"
