#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages (scripts/build-package.sh: dpkg-buildpackage of the release
# tarball with debian/) and checks them: the control fields; lintian -I --pedantic on the
# .changes, so on the source package and both binary ones (every tag fails the check but
# the accepted ones named below with their reasons); the hardening of the packaged program
# (hardening-check and readelf) and its debugging symbols in brindlex-dbgsym; the manual
# page (groff -ww and man --warnings must be silent, the places it names those of the
# package, and those of /usr/local after `cmake --install --prefix /usr/local`); the
# systemd units (systemd-analyze verify of an instance with the drop-in the manual shows);
# and the packaged program, unpacked into a temporary root, run on a copy of the packaged
# example board, with the event script, by scripts/check-installed.sh (which the
# autopkgtest runs on the installed package).
# scripts/check-reproducible.sh checks that two builds give the same packages.
#
# Usage: scripts/check-package.sh [ARCH [DIRECTORY]]   (default the machine's, build/deb-ARCH)
# Another architecture is cross built, its program run under qemu-user.
# DEB_BUILD_OPTIONS passes through to the build (nocheck: without the test suite).
# It installs what it needs first, through scripts/install-deps.sh package (and arm for
# another architecture).
# "check && pass || fail" is meant: pass only echoes, so it never fails.
# shellcheck disable=SC2015
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-$(dpkg --print-architecture)}
build=${2:-build/deb-$arch}
scripts/install-deps.sh package
[ "$arch" = "$(dpkg --print-architecture)" ] || scripts/install-deps.sh arm

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null 2>&1 || { echo "check-package: $1 is missing" >&2; exit 2; }; }
for tool in cmake dpkg-buildpackage dh dpkg-deb groff awk systemd-analyze lintian hardening-check \
            readelf file pkg-config; do
  need "$tool"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^project(brindlex VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "check-package: no version in project() of CMakeLists.txt" >&2; exit 2; }
debian_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "${debian_version%-*}" = "$version" ] &&
  pass "debian/changelog's $debian_version is of the upstream version $version" ||
  fail "debian/changelog's $debian_version is not of project()'s version $version"

echo "== build brindlex $debian_version for $arch"
scripts/build-package.sh "$arch" "$build" | tee "$work/build.log"
changes=$(tail -1 "$work/build.log")
deb=$build/brindlex_${debian_version}_${arch}.deb
dbgsym=$build/brindlex-dbgsym_${debian_version}_${arch}.deb
[ "$changes" = "$(realpath "$build")/brindlex_${debian_version}_${arch}.changes" ] && [ -f "$deb" ] &&
  [ -f "$dbgsym" ] || { echo "check-package: no packages" >&2; exit 1; }
pass "packages $(basename "$deb") $(basename "$dbgsym")"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb" | tee "$work/contents.txt"
# What Linux uses, and no Windows file.
grep -Eq '\.(cmd|exe|bat)$' "$work/contents.txt" &&
  fail "the package holds a Windows file: $(grep -E '\.(cmd|exe|bat)$' "$work/contents.txt")" ||
  pass "no Windows file in the package"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = brindlex ] && pass "Package: brindlex" || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$debian_version" ] && pass "Version: $debian_version" ||
  fail "Version is '$(field Version)'"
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
# Every tag lintian can give, informational and pedantic ones included, fails the check,
# except those named here, each with the reason it is accepted. An entry is the start of
# the tag's line after "X: brindlex: " or "X: brindlex source: ", the tag and as much of its
# detail as is needed.
accepted_tags=(
  # The program is compiled with _FORTIFY_SOURCE=2 (checked below), but its calls of the
  # functions that have a checked __NAME_chk variant (read, getcwd, memmove, ...) pass
  # either sizes the compiler proves safe or buffers it cannot see the size of (the
  # buffer a caller passes, the one getcwd allocates), so none needs the checked variant.
  "hardening-no-fortify-functions [usr/bin/brindlex]"
  # The package is upstream's own, not an upload that closes a request for packaging.
  "initial-upload-closes-no-bugs"
  # The project has no public home yet, so no home page, no bug tracker and no repository
  # to name (debian/watch says so too).
  "no-homepage-field"
  "upstream-metadata-missing-bug-tracking"
  "upstream-metadata-missing-repository"
)
lintian --info --display-info --pedantic --tag-display-limit 0 "$changes" >"$work/lintian.txt" 2>&1 ||
  true
cat "$work/lintian.txt"
# Lines of tags look like "X: brindlex[ source]: TAG [detail]"; lintian's notes on itself
# (running as root) and the explanations (N:) are not tags.
unexpected=0
while read -r severity _ tag; do
  case $severity in E: | W: | I: | P: | X: | O: | C:) ;; *) continue ;; esac
  tag=${tag#source: }
  accepted=no
  for entry in "${accepted_tags[@]}"; do
    [[ $tag == "$entry"* ]] && accepted=yes
  done
  if [ "$accepted" = yes ]; then
    echo "(accepted: $tag)"
  else
    echo "(not accepted: $tag)"
    unexpected=$((unexpected + 1))
  fi
done <"$work/lintian.txt"
[ "$unexpected" -eq 0 ] && pass "lintian -I --pedantic: no tag but the accepted ones" ||
  fail "lintian -I --pedantic: $unexpected tag(s) not accepted"

echo "== unpack"
root=$work/root
dpkg-deb -x "$deb" "$root"
brindlex=$root/usr/bin/brindlex
doc=$root/usr/share/doc/brindlex
page=$root/usr/share/man/man1/brindlex.1.gz
event=$root/usr/bin/brindlex-event
unitdir=$(pkg-config --variable=systemdsystemunitdir systemd)
units=$root$unitdir
for f in "$brindlex" "$event" "$page" "$doc/copyright" "$doc/changelog.gz" "$doc/changelog.Debian.gz" \
         "$doc/README.md.gz" "$doc/examples/board/brindlex.dat" "$doc/examples/board/callers.log" \
         "$units/brindlex@.service" "$units/brindlex@.timer"; do
  [ -f "$f" ] && pass "packaged ${f#"$root"}" || fail "missing ${f#"$root"}"
done
[ -x "$brindlex" ] || fail "/usr/bin/brindlex is not executable"
[ -x "$event" ] || fail "/usr/bin/brindlex-event is not executable"
[ "$(readlink "$root/usr/share/man/man1/brindlex-event.1.gz")" = brindlex.1.gz ] &&
  pass "brindlex-event(1) is brindlex(1)" || fail "no manual page brindlex-event(1)"
grep -q 'Permission is hereby granted' "$doc/copyright" &&
  grep -q '^License: Expat$' "$doc/copyright" && pass "copyright: the MIT (Expat) licence" ||
  fail "copyright does not give the Expat licence"
# Debian policy: documents of more than 4 KiB are compressed; the example board stays as the
# operator copies it.
big=$(find "$doc" -path "$doc/examples" -prune -o -type f ! -name '*.gz' ! -name copyright \
  -size +4k -print)
[ -z "$big" ] && pass "documents compressed" || fail "uncompressed documents: $big"
zcat "$doc/changelog.gz" | grep -qxF "## $version" && pass "upstream changelog has $version" ||
  fail "changelog.gz (CHANGELOG.md) has no section for $version"
zcat "$doc/changelog.Debian.gz" | head -1 | grep -qF "brindlex ($debian_version)" &&
  pass "changelog.Debian names $debian_version" || fail "changelog.Debian does not start with $debian_version"
# The runs below start $bin/brindlex, and the event script finds brindlex in $bin: the
# packaged binary, or for another architecture a script that runs it under its emulator.
bin=$root/usr/bin
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  case $arch in arm64) emulator=qemu-aarch64 ;; armhf) emulator=qemu-arm ;; *) emulator=qemu-$arch ;; esac
  bin=$work/emulated
  mkdir "$bin"
  printf '#!/bin/sh\nexec %s %s "$@"\n' "$(command -v "$emulator")" "$brindlex" >"$bin/brindlex"
  chmod +x "$bin/brindlex"
fi
file "$brindlex" | grep -q ', stripped' && pass "binary is stripped" || fail "$(file "$brindlex")"
# Its debugging symbols are in the -dbgsym package, under the program's build id.
build_id=$(readelf -n "$brindlex" | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
dpkg-deb --contents "$dbgsym" >"$work/dbgsym.txt"
grep -qF "./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" "$work/dbgsym.txt" &&
  pass "brindlex-dbgsym holds the symbols of build id $build_id" ||
  fail "brindlex-dbgsym has no /usr/lib/debug/.build-id file for build id $build_id"
# The hardening of the packaged program: a position-independent executable, read-only
# relocations bound at start, and the run-time checks of the stack protector and of the
# fortified functions compiled in. hardening-check as lintian sees it: fortified functions
# as above. Control-flow protection is compiled in on amd64 (debian/rules), but the program
# carries no CET property: Debian 12's start files are built without it, and the linker
# keeps the property only when every object has it.
hardening-check --nofortify --nocfprotection "$brindlex" >"$work/hardening.txt" 2>&1 &&
  pass "hardening-check: $(tail -n +2 "$work/hardening.txt" | sed 's/^ *//' | paste -sd ';')" ||
  { cat "$work/hardening.txt"; fail "hardening-check"; }
readelf -h -d -l -W "$brindlex" >"$work/readelf.txt"
grep -Eq 'Type: +DYN' "$work/readelf.txt" && grep -Eq 'FLAGS_1.*PIE' "$work/readelf.txt" &&
  pass "binary is PIE" || fail "binary is not a position-independent executable"
grep -q GNU_RELRO "$work/readelf.txt" && pass "binary has GNU_RELRO" || fail "no GNU_RELRO"
grep -Eq 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' "$work/readelf.txt" && pass "binary has BIND_NOW" ||
  fail "no BIND_NOW"
readelf --dyn-syms -W "$brindlex" >"$work/symbols.txt"
grep -q '__stack_chk_fail' "$work/symbols.txt" && pass "stack protector" ||
  fail "no stack protector (__stack_chk_fail)"
# Which calls the fortified headers turn into checked ones (__NAME_chk, or open's
# __open_2) depends on the code; that every source was compiled with them does not.
objdir=$(find "$build/brindlex-$version" -maxdepth 1 -name 'obj-*' | head -1)
commands=$objdir/compile_commands.json
if [ -f "$commands" ]; then
  total=$(grep -c '"command":' "$commands" || true)
  fortified=$(grep '"command":' "$commands" | grep -c -- '-D_FORTIFY_SOURCE=[23]' || true)
  [ "$total" -gt 0 ] && [ "$fortified" -eq "$total" ] &&
    pass "every source compiled with _FORTIFY_SOURCE; checked calls: $(grep -Eo ' __[a-z0-9_]+_(chk|2)@' \
      "$work/symbols.txt" | tr -d ' @' | grep -v '^__stack_chk' | sort -u | paste -sd ' ' || true)" ||
    fail "$fortified of $total sources compiled with _FORTIFY_SOURCE"
else
  fail "no $commands"
fi

echo "== manual page"
zcat "$page" >"$work/brindlex.1"
grep -m 1 '^\.TH ' "$work/brindlex.1" | grep -q "^\.TH BRINDLEX 1 .*\"brindlex $version\"" &&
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

echo "== the places the manual names"
groff -man -Tascii -P-c -P-b -P-u "$work/brindlex.1" >"$work/brindlex.txt" 2>/dev/null
for place in /usr/bin/brindlex-event /usr/share/doc/brindlex/examples/board "$unitdir"; do
  grep -qF "$place" "$work/brindlex.txt" && pass "manual page names $place" ||
    fail "manual page does not name $place"
done
local_root=$work/local
# The packages are built: the build folder's units go under the prefix now, as they do by
# default.
cmake -DBRINDLEX_SYSTEMD_UNITDIR:STRING=lib/systemd/system "$objdir" >/dev/null
DESTDIR=$local_root cmake --install "$objdir" --prefix /usr/local >/dev/null
groff -man -Tascii -P-c -P-b -P-u "$local_root/usr/local/share/man/man1/brindlex.1" >"$work/local.txt" 2>/dev/null
# The places of the installation (PATH=/usr/bin:/bin, cron's, is not one).
others=$(grep -oE '/usr/[A-Za-z0-9/._@-]*(brindlex|systemd/system)[A-Za-z0-9/._@-]*' \
  "$work/local.txt" | { grep -v '^/usr/local/' || true; } | sort -u | paste -sd ' ')
grep -qF /usr/local/share/doc/brindlex/examples/board "$work/local.txt" && [ -z "$others" ] &&
  pass "installed under /usr/local, the manual names only places under /usr/local" ||
  fail "the manual installed under /usr/local names $others"
local_service=$local_root/usr/local/lib/systemd/system/brindlex@.service
grep -qxF 'ExecStart=/usr/local/bin/brindlex-event %f' "$local_service" &&
  pass "installed under /usr/local, the service runs /usr/local/bin/brindlex-event" ||
  fail "the service installed under /usr/local runs $(grep ExecStart= "$local_service")"

echo "== the systemd units, an instance with its drop-ins, and their exposure score"
grep -qx ' *User=bbs' "$work/brindlex.txt" &&
  grep -qF "/etc/systemd/system/brindlex@srv-bbs.service.d" "$work/brindlex.txt" ||
  fail "the manual does not show the drop-in with User=bbs"
scripts/check-units.sh "$root" || fail "scripts/check-units.sh: the packaged units"
grep -qxF 'WantedBy=timers.target' "$units/brindlex@.timer" && pass "the timer is for timers.target" ||
  fail "the timer names no WantedBy=timers.target"

echo "== the example board's caller log is its generator's output"
sh examples/make_board_log.sh >"$work/callers.log"
cmp "$work/callers.log" examples/board/callers.log && pass "examples/board/callers.log" ||
  fail "examples/board/callers.log differs from what examples/make_board_log.sh writes"

echo "== the packaged binary and event script on the packaged example board"
scripts/check-installed.sh all "$bin" "$event" "$doc/examples/board" && pass "example board and event script" ||
  fail "example board and event script (above)"

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures check(s) failed" >&2
  exit 1
fi
echo "check-package: $(basename "$deb") is sound"
