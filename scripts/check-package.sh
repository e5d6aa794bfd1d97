#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package (scripts/build-package.sh) and checks it: file name and control
# fields, lintian -I --pedantic (when installed: every tag fails the check but the accepted
# ones named below with their reasons), the hardening of the packaged binary (readelf), the
# manual page (groff -ww and man --warnings must be silent, the places it names those of
# the package, and those of /usr/local after `cmake --install --prefix /usr/local`), the
# systemd units (systemd-analyze verify of an instance with the drop-in the manual shows),
# and the packaged binary, unpacked into a temporary root, run on a copy of the packaged
# example board with its report compared byte for byte. The event script is run against
# the same binary, once with success and once with a failure.
# scripts/check-reproducible.sh checks that two builds give the same package.
#
# Usage: scripts/check-package.sh [BUILD-DIRECTORY [TOOLCHAIN-FILE]]   (default build/package)
# With a toolchain file, the package of its architecture, its binary run under qemu-user.
# It installs what it needs first, through scripts/install-deps.sh package: cmake, ninja,
# g++, dpkg-dev (dpkg-deb, dpkg-shlibdeps), groff-base, man-db, lintian, file, systemd
# (systemd-analyze); scripts/install-deps.sh arm for another architecture.
# "check && pass || fail" is meant: pass only echoes, so it never fails.
# shellcheck disable=SC2015
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
toolchain=${2:-}
scripts/install-deps.sh package
[ -z "$toolchain" ] || scripts/install-deps.sh arm

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null 2>&1 || { echo "check-package: $1 is missing" >&2; exit 2; }; }
need cmake
need cpack
need dpkg-deb
need dpkg-shlibdeps
need groff
need awk
need systemd-analyze

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^project(brindlex VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "check-package: no version in project() of CMakeLists.txt" >&2; exit 2; }
arch=$(dpkg --print-architecture)
[ -z "$toolchain" ] || arch=$(sed -n 's/^set(BRINDLEX_DEBIAN_ARCH \([a-z0-9]*\))$/\1/p' "$toolchain")

echo "== build brindlex $version for $arch"
scripts/build-package.sh "$build" $toolchain | tee "$work/build.log"
deb=$(tail -1 "$work/build.log")
[ "$deb" = "$build/brindlex_${version}_${arch}.deb" ] || { echo "check-package: no package" >&2; exit 1; }
pass "package file $(basename "$deb")"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb" | tee "$work/contents.txt"
# What Linux uses, and no Windows file.
grep -Eq '\.(cmd|exe|bat)$' "$work/contents.txt" &&
  fail "the package holds a Windows file: $(grep -E '\.(cmd|exe|bat)$' "$work/contents.txt")" ||
  pass "no Windows file in the package"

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
# Every tag lintian can give, informational and pedantic ones included, fails the check,
# except those named here, each with the reason it is accepted. An entry is the start of
# the tag's line after "X: brindlex: ", the tag and as much of its detail as is needed.
accepted_tags=(
  # The program is compiled with _FORTIFY_SOURCE=2 (checked below), but its calls of the
  # functions that have a checked __NAME_chk variant (read, getcwd, memmove, ...) pass
  # either sizes the compiler proves safe or buffers it cannot see the size of (the
  # buffer a caller passes, the one getcwd allocates), so none needs the checked variant;
  # the one checked call it has, open's __open_2, is not one lintian counts.
  "hardening-no-fortify-functions [usr/bin/brindlex]"
)
if command -v lintian >/dev/null 2>&1; then
  lintian --info --display-info --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
    true
  cat "$work/lintian.txt"
  # Lines of tags look like "X: brindlex: TAG [detail]"; lintian's notes on itself
  # (running as root) and the explanations (N:) are not tags.
  unexpected=0
  while read -r severity _ tag; do
    case $severity in E: | W: | I: | P: | X: | O: | C:) ;; *) continue ;; esac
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
else
  echo "(lintian is not installed; skipped)"
fi

echo "== unpack"
root=$work/root
dpkg-deb -x "$deb" "$root"
brindlex=$root/usr/bin/brindlex
doc=$root/usr/share/doc/brindlex
page=$root/usr/share/man/man1/brindlex.1.gz
event=$root/usr/bin/brindlex-event
units=$root/usr/lib/systemd/system
for f in "$brindlex" "$event" "$page" "$doc/copyright" "$doc/changelog.gz" "$doc/README.md.gz" \
         "$doc/examples/board/brindlex.dat" "$doc/examples/board/callers.log" \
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
# The runs below start $run, and the cron example finds brindlex in $bin: the packaged binary,
# or for another architecture a script that runs it under its emulator.
run=$brindlex
bin=$root/usr/bin
if [ -n "$toolchain" ]; then
  emulator=$(sed -n 's/^set(BRINDLEX_CROSS_EMULATOR \([a-z0-9-]*\))$/\1/p' "$toolchain")
  bin=$work/emulated
  run=$bin/brindlex
  mkdir "$bin"
  printf '#!/bin/sh\nexec %s %s "$@"\n' "$(command -v "$emulator")" "$brindlex" >"$run"
  chmod +x "$run"
fi
if command -v file >/dev/null 2>&1; then
  file "$brindlex" | grep -q ', stripped' && pass "binary is stripped" || fail "$(file "$brindlex")"
fi
# The hardening of the packaged program: a position-independent executable, read-only
# relocations bound at start, and the run-time checks of the stack protector and of the
# fortified functions compiled in.
if command -v readelf >/dev/null 2>&1; then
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
  commands=$build/compile_commands.json
  if [ -f "$commands" ]; then
    total=$(grep -c '"command":' "$commands" || true)
    fortified=$(grep '"command":' "$commands" | grep -c -- '-D_FORTIFY_SOURCE=[23]' || true)
    [ "$total" -gt 0 ] && [ "$fortified" -eq "$total" ] &&
      pass "every source compiled with _FORTIFY_SOURCE; checked calls: $(grep -Eo ' __[a-z0-9_]+_(chk|2)@' \
        "$work/symbols.txt" | tr -d ' @' | grep -v '^__stack_chk' | sort -u | paste -sd ' ' || true)" ||
      fail "$fortified of $total sources compiled with _FORTIFY_SOURCE"
  fi
fi
zcat "$doc/changelog.gz" | head -1 | grep -qF "brindlex ($version)" &&
  pass "changelog names $version" || fail "changelog does not start with brindlex ($version)"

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
for place in /usr/bin/brindlex-event /usr/share/doc/brindlex/examples/board /usr/lib/systemd/system; do
  grep -qF "$place" "$work/brindlex.txt" && pass "manual page names $place" ||
    fail "manual page does not name $place"
done
local_root=$work/local
DESTDIR=$local_root cmake --install "$build" --prefix /usr/local >/dev/null
zcat "$local_root/usr/local/share/man/man1/brindlex.1.gz" |
  groff -man -Tascii -P-c -P-b -P-u >"$work/local.txt" 2>/dev/null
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

echo "== the systemd units, an instance with its drop-in"
# The board in /srv/bbs, run as the user bbs: the drop-in brindlex(1) shows, in the place
# it names, checked with the packaged units in the unpacked root (systemd's own units and a
# shell beside them).
instance=brindlex@$(systemd-escape --path /srv/bbs)
[ "$instance" = brindlex@srv-bbs ] || fail "systemd-escape --path /srv/bbs gives $instance"
units_root=$work/units
cp -a "$root" "$units_root"
mkdir -p "$units_root/bin" "$units_root/etc/systemd/system/$instance.service.d"
cp /bin/sh "$units_root/bin/sh"
for target in /usr/lib/systemd/system/*.target /lib/systemd/system/*.target; do
  [ -e "$units_root/usr/lib/systemd/system/${target##*/}" ] ||
    cp "$target" "$units_root/usr/lib/systemd/system/"
done
printf '[Service]\nUser=bbs\nGroup=bbs\n' \
  >"$units_root/etc/systemd/system/$instance.service.d/user.conf"
grep -qx ' *User=bbs' "$work/brindlex.txt" &&
  grep -qF "/etc/systemd/system/$instance.service.d" "$work/brindlex.txt" ||
  fail "the manual does not show the drop-in with User=bbs"
if systemd-analyze verify --root="$units_root" --man=no "$instance.timer" "$instance.service" \
  >"$work/verify.txt" 2>&1 && [ ! -s "$work/verify.txt" ]; then
  pass "systemd-analyze verify $instance.timer $instance.service with User=bbs: silent"
else
  cat "$work/verify.txt"
  fail "systemd-analyze verify $instance.timer"
fi
scripts/check-units.sh "$root" || fail "scripts/check-units.sh: the packaged units"
grep -qxF 'WantedBy=timers.target' "$units/brindlex@.timer" && pass "the timer is for timers.target" ||
  fail "the timer names no WantedBy=timers.target"

echo "== the example board's caller log is its generator's output"
sh examples/make_board_log.sh >"$work/callers.log"
cmp "$work/callers.log" examples/board/callers.log && pass "examples/board/callers.log" ||
  fail "examples/board/callers.log differs from what examples/make_board_log.sh writes"

echo "== the packaged binary on the packaged example board"
board=$work/board
cp -r "$doc/examples/board" "$board"
status=0
(cd "$board" && env -u NO87 "$run" </dev/null >"$work/console") || status=$?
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

echo "== the event script with the packaged binary"
cron=$event
published=$work/bulletin.txt
status=0
BRINDLEX=$run sh "$cron" "$board" lastten.txt "$published" >"$work/cron.out" 2>&1 ||
  status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/cron.out" ] && cmp -s "$published" "$work/report.expected" &&
  pass "success: silent, exit 0, report published" ||
  { cat "$work/cron.out"; fail "cron example on the good board: exit $status"; }
rm "$board/brindlex.dat"
status=0
BRINDLEX=$run sh "$cron" "$board" lastten.txt "$published" >"$work/cron.out" 2>&1 ||
  status=$?
[ "$status" -eq 255 ] && grep -q 'File not found in module BRINDLEX' "$work/cron.out" &&
  cmp -s "$published" "$work/report.expected" &&
  pass "failure: error shown, exit 255, published report kept" ||
  { cat "$work/cron.out"; fail "cron example without brindlex.dat: exit $status"; }

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures check(s) failed" >&2
  exit 1
fi
echo "check-package: $(basename "$deb") is sound"
