#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: file name and control fields, lintian
# (when installed; its output is printed and an error fails the check), the manual page
# (groff -ww and man --warnings must be silent), and the packaged binary, unpacked into a
# temporary root, run on a copy of the packaged example board with its report compared byte
# for byte. The cron example is run against the same binary, once with success and once
# with a failure.
#
# Usage: scripts/check_package.sh [BUILD-DIRECTORY]     (default build/package)
# Needs: cmake, ninja, g++, dpkg-dev (dpkg-deb, dpkg-shlibdeps, dpkg-buildflags), groff-base,
# man-db, awk; lintian and file when available.
# "check && pass || fail" is meant: pass only echoes, so it never fails.
# shellcheck disable=SC2015
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null 2>&1 || { echo "check_package: $1 is missing" >&2; exit 2; }; }
need cmake
need cpack
need dpkg-deb
need dpkg-shlibdeps
need groff
need awk

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^project(brindlex VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "check_package: no version in project() of CMakeLists.txt" >&2; exit 2; }
arch=$(dpkg --print-architecture)

echo "== build brindlex $version for $arch"
# Build as a Debian package build would: dpkg-buildflags gives the optimisation and the
# hardening flags (stack protector, fortified functions, RELRO, immediate binding) that
# lintian looks for.
cxxflags="-O2 -g"
ldflags=""
if command -v dpkg-buildflags >/dev/null 2>&1; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  ldflags=$(dpkg-buildflags --get LDFLAGS)
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=None -DBRINDLEX_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$build"

echo "== cpack"
rm -f "$build"/brindlex_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$build/brindlex_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
  ls "$build"/*.deb 2>/dev/null || true
  echo "check_package: cpack did not write $deb" >&2
  exit 1
fi
pass "package file $(basename "$deb")"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = brindlex ] && pass "Package: brindlex" || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] && pass "Version: $version" || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] && pass "Architecture: $arch" ||
  fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] && pass "Section: utils" || fail "Section is '$(field Section)'"
field Maintainer | grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' && pass "Maintainer: $(field Maintainer)" ||
  fail "Maintainer is '$(field Maintainer)'"
# Computed by dpkg-shlibdeps from the binary, so it names the C and C++ run-time libraries.
field Depends | grep -q 'libc6 (>=' && field Depends | grep -q 'libstdc++6 (>=' &&
  pass "Depends: $(field Depends)" || fail "Depends is '$(field Depends)', not computed"
[ "$(field Description | wc -l)" -ge 3 ] && pass "Description has a synopsis and a long text" ||
  fail "Description is '$(field Description)'"

echo "== lintian"
if command -v lintian >/dev/null 2>&1; then
  # --fail-on error: an error fails the check; warnings and notes are printed to be read.
  if lintian --info --display-info --fail-on error "$deb" >"$work/lintian.txt" 2>&1; then
    if [ -s "$work/lintian.txt" ]; then cat "$work/lintian.txt"; else echo "(lintian: no tags)"; fi
    pass "lintian reports no errors"
  else
    cat "$work/lintian.txt"
    fail "lintian reports errors"
  fi
else
  echo "(lintian is not installed; skipped)"
fi

echo "== unpack"
root=$work/root
dpkg-deb -x "$deb" "$root"
brindlex=$root/usr/bin/brindlex
doc=$root/usr/share/doc/brindlex
page=$root/usr/share/man/man1/brindlex.1.gz
for f in "$brindlex" "$page" "$doc/copyright" "$doc/changelog.gz" \
         "$doc/examples/board/brindlex.dat" "$doc/examples/board/callers.log" \
         "$doc/examples/cron/brindlex-event.sh"; do
  [ -f "$f" ] && pass "packaged ${f#"$root"}" || fail "missing ${f#"$root"}"
done
[ -x "$brindlex" ] || fail "/usr/bin/brindlex is not executable"
if command -v file >/dev/null 2>&1; then
  file "$brindlex" | grep -q ', stripped' && pass "binary is stripped" || fail "$(file "$brindlex")"
fi
zcat "$doc/changelog.gz" | head -1 | grep -qF "brindlex ($version)" &&
  pass "changelog names $version" || fail "changelog does not start with brindlex ($version)"

echo "== manual page"
zcat "$page" >"$work/brindlex.1"
head -5 "$work/brindlex.1" | grep -q "^\.TH BRINDLEX 1 .*\"brindlex $version\"" &&
  pass "manual page shows version $version" || fail "manual page .TH does not show $version"
groff -ww -z -man "$work/brindlex.1" >"$work/groff.txt" 2>&1 || true
if [ -s "$work/groff.txt" ]; then cat "$work/groff.txt"; fail "groff -ww -z -man warns"; else
  pass "groff -ww -z -man is silent"; fi
if command -v man >/dev/null 2>&1; then
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$work/brindlex.1" \
    >/dev/null 2>"$work/man.txt" || true
  if [ -s "$work/man.txt" ]; then cat "$work/man.txt"; fail "man --warnings warns"; else
    pass "man --warnings -l is silent"; fi
fi

if [ -f README.md ]; then
  grep -qF "Version $version." README.md && pass "README shows version $version" ||
    fail "README.md does not say \"Version $version.\" (the version of project() in CMakeLists.txt)"
fi

echo "== the example board's caller log is its generator's output"
sh examples/make_board_log.sh >"$work/callers.log"
cmp "$work/callers.log" examples/board/callers.log && pass "examples/board/callers.log" ||
  fail "examples/board/callers.log differs from what examples/make_board_log.sh writes"

echo "== the packaged binary on the packaged example board"
board=$work/board
cp -r "$doc/examples/board" "$board"
status=0
(cd "$board" && env -u NO87 "$brindlex" </dev/null >"$work/console") || status=$?
[ "$status" -eq 0 ] && pass "exit status 0" || fail "exit status $status"

rule=$(printf '\304%.0s' $(seq 60))
{
  printf '\376 Brindlex - last callers list generator\r\n\r\n'
  printf '\376 Reading --> Brindlex.dat\r\n'
  printf '\376 Reading --> CALLERS.LOG\r\n'
  printf '\376 Writing --> lastten.txt\r\n'
} >"$work/console.expected"
cmp "$work/console" "$work/console.expected" && pass "console output" ||
  { od -c "$work/console" | head -20; fail "console output differs"; }

# The report the board's settings call for ("Night Owl BBS, Node 1", 10 callers), with the
# entries derived from the log by the rules of brindlex(1): the data end at the first 0x1A;
# a detail line loses its last 27 bytes; the name is what stands before "called at"; the
# time is the last 20 bytes; spaces at both ends go and a point follows.
{
  printf '%s\r\n' "$rule"
  printf '           Night Owl BBS, Node 1 - last 10 callers\r\n'
  printf '%s\r\n' "$rule"
  LC_ALL=C awk 'BEGIN { RS = "\r\n?" }
    index($0, "\032") { exit }
    substr($0, 1, 8) == "CALLER #" {
      getline detail
      s = substr(detail, 1, length(detail) - 27)
      name = substr(s, 1, index(s, "called at") - 1)
      entry = name "- " substr(s, length(s) - 19)
      sub(/ +$/, "", entry); sub(/^ +/, "", entry)
      kept[++n] = entry "."
    }
    END { for (i = n; i > n - 10 && i > 0; i--) printf "              %s\r\n", kept[i] }' \
    "$board/callers.log"
  printf '%s\r\n' "$rule"
} >"$work/report.expected"
if [ -f "$board/lastten.txt" ]; then
  cmp "$board/lastten.txt" "$work/report.expected" && pass "report lastten.txt, byte for byte" ||
    { diff <(od -c "$work/report.expected") <(od -c "$board/lastten.txt") | head -20
      fail "report lastten.txt differs"; }
else
  fail "no report lastten.txt written"
fi

echo "== the cron example with the packaged binary"
cron=$doc/examples/cron/brindlex-event.sh
published=$work/bulletin.txt
status=0
PATH="$root/usr/bin:$PATH" sh "$cron" "$board" lastten.txt "$published" >"$work/cron.out" 2>&1 ||
  status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/cron.out" ] && cmp -s "$published" "$work/report.expected" &&
  pass "success: silent, exit 0, report published" ||
  { cat "$work/cron.out"; fail "cron example on the good board: exit $status"; }
rm "$board/brindlex.dat"
status=0
PATH="$root/usr/bin:$PATH" sh "$cron" "$board" lastten.txt "$published" >"$work/cron.out" 2>&1 ||
  status=$?
[ "$status" -eq 255 ] && grep -q 'File not found in module BRINDLEX' "$work/cron.out" &&
  cmp -s "$published" "$work/report.expected" &&
  pass "failure: error shown, exit 255, published report kept" ||
  { cat "$work/cron.out"; fail "cron example without brindlex.dat: exit $status"; }

if [ "$failures" -ne 0 ]; then
  echo "check_package: $failures check(s) failed" >&2
  exit 1
fi
echo "check_package: $(basename "$deb") is sound"
