#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the installed systemd units: `systemd-analyze verify` of an instance
# for the board in /srv/bbs with the drop-ins brindlex(1) shows (the user,
# a published copy outside the board, a report on a serial line), and the
# exposure score of `systemd-analyze security --offline=yes` for the instance
# with its User= drop-in, printed, which must be at most 1.5. Nothing here
# runs a unit: PID 1 need not be systemd.
# Usage: scripts/check-units.sh [ROOT]
#   ROOT: an installation of Brindlex for the prefix /usr (an unpacked
#   package, or a DESTDIR); by default build/default is installed into a
#   temporary one.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=1.5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=${1:-}
if [ -z "$root" ]; then
  root=$work/installed
  DESTDIR=$root cmake --install build/default --prefix /usr >/dev/null
fi
# The units' folder: /lib/systemd/system in a Debian 12 package, /usr/lib/systemd/system
# in an installation of the default build.
units=
for dir in "$root/lib/systemd/system" "$root/usr/lib/systemd/system"; do
  [ -f "$dir/brindlex@.service" ] && [ -f "$dir/brindlex@.timer" ] && { units=$dir; break; }
done
if [ -z "$units" ]; then
  echo "check-units: no brindlex@.service and brindlex@.timer in $root/lib/systemd/system or $root/usr/lib/systemd/system" >&2
  exit 1
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

instance=brindlex@$(systemd-escape --path /srv/bbs)
# The units with systemd's own targets and a shell beside them, and one
# drop-in folder for the instance.
tree=$work/tree
mkdir -p "$tree/usr/lib/systemd/system" "$tree/usr/bin" "$tree/bin"
cp "$units/brindlex@.service" "$units/brindlex@.timer" "$tree/usr/lib/systemd/system/"
cp -a "$root/usr/bin/." "$tree/usr/bin/"
cp /bin/sh "$tree/bin/sh"
for target in /usr/lib/systemd/system/*.target /lib/systemd/system/*.target; do
  [ -e "$tree/usr/lib/systemd/system/${target##*/}" ] || cp "$target" "$tree/usr/lib/systemd/system/"
done
dropins=$tree/etc/systemd/system/$instance.service.d
mkdir -p "$dropins"
printf '[Service]\nUser=bbs\nGroup=bbs\n' >"$dropins/user.conf"

verify() {
  if systemd-analyze verify --root="$tree" --man=no "$instance.timer" "$instance.service" \
    >"$work/verify.txt" 2>&1 && [ ! -s "$work/verify.txt" ]; then
    pass "systemd-analyze verify $instance.timer $instance.service, $1: silent"
  else
    cat "$work/verify.txt"
    fail "systemd-analyze verify $instance, $1"
  fi
}
verify "User=bbs"

systemd-analyze security --offline=yes --root="$tree" "$instance.service" >"$work/security.txt" 2>&1 ||
  true
score=$(sed -n 's/^.*Overall exposure level for [^:]*: \([0-9.]*\) .*$/\1/p' "$work/security.txt")
if [ -z "$score" ]; then
  cat "$work/security.txt"
  fail "systemd-analyze security --offline=yes gave no score"
elif awk -v score="$score" -v limit="$limit" 'BEGIN { exit !(score <= limit) }'; then
  pass "systemd-analyze security --offline=yes: $instance.service with User=bbs scores $score (at most $limit)"
else
  grep '✗' "$work/security.txt" || true
  fail "systemd-analyze security --offline=yes: $instance.service scores $score, above $limit"
fi

# The drop-ins that the manual shows, each with the user's.
printf '[Service]\nReadWritePaths=/var/www/bbs\nExecStart=\nExecStart=/usr/bin/brindlex-event %%f /var/www/bbs/lastten.txt\n' \
  >"$dropins/published.conf"
verify "a published copy outside the board"
rm "$dropins/published.conf"
printf '[Service]\nPrivateDevices=no\nDeviceAllow=/dev/ttyS0 rw\n' >"$dropins/serial.conf"
verify "a report on a serial line"

if [ "$failures" -ne 0 ]; then
  echo "check-units: $failures check(s) failed" >&2
  exit 1
fi
echo "check-units: the units are sound"
