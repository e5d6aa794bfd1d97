#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks an installed Brindlex on a copy of its example board: the program writes the
# console lines and the report (lastten.txt) byte for byte as brindlex(1) says, and the
# event script publishes that report after a good run, and after a failed one (brindlex.dat
# gone) shows the error, ends with 255 and leaves the published copy as it was.
# scripts/check-package.sh runs it on the unpacked package, the autopkgtest
# (debian/tests) on the installed one.
#
# Usage: scripts/check-installed.sh [board|event|all] [PROGRAM-DIR EVENT-SCRIPT BOARD]
#   (default all, /usr/bin /usr/bin/brindlex-event /usr/share/doc/brindlex/examples/board)
# PROGRAM-DIR holds the brindlex that is run, which the event script is given through
# BRINDLEX (another architecture's program behind its emulator, say).
# "check && pass || fail" is meant: pass only echoes, so it never fails.
# shellcheck disable=SC2015
set -euo pipefail
part=${1:-all}
bin=${2:-/usr/bin}
event=${3:-/usr/bin/brindlex-event}
example=${4:-/usr/share/doc/brindlex/examples/board}
case $part in board | event | all) ;; *) echo "usage: $0 [board|event|all] [PROGRAM-DIR EVENT-SCRIPT BOARD]" >&2; exit 2 ;; esac

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
board=$work/board
cp -r "$example" "$board"

# The report the board's settings call for ("Night Owl BBS, Node 1", 10 callers), with the
# entries derived from the log by the rules of brindlex(1): the data end at the first 0x1A;
# a detail line loses its last 27 bytes; the name is what stands before "called at"; the
# time is the last 20 bytes; spaces at both ends go and a point follows.
rule=$(printf '\304%.0s' $(seq 60))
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

if [ "$part" != event ]; then
  echo "== the program on the example board"
  status=0
  (cd "$board" && env -u NO87 "$bin/brindlex" </dev/null >"$work/console") || status=$?
  [ "$status" -eq 0 ] && pass "exit status 0" || fail "exit status $status"
  {
    printf '\376 Brindlex - last callers list generator\r\n\r\n'
    printf '\376 Reading --> Brindlex.dat\r\n'
    printf '\376 Reading --> CALLERS.LOG\r\n'
    printf '\376 Writing --> lastten.txt\r\n'
  } >"$work/console.expected"
  cmp "$work/console" "$work/console.expected" && pass "console output" ||
    { od -c "$work/console" | head -20; fail "console output differs"; }
  if [ -f "$board/lastten.txt" ]; then
    cmp "$board/lastten.txt" "$work/report.expected" && pass "report lastten.txt, byte for byte" ||
      { diff <(od -c "$work/report.expected") <(od -c "$board/lastten.txt") | head -20
        fail "report lastten.txt differs"; }
  else
    fail "no report lastten.txt written"
  fi
fi

if [ "$part" != board ]; then
  echo "== the event script"
  published=$work/bulletin.txt
  status=0
  BRINDLEX="$bin/brindlex" sh "$event" "$board" lastten.txt "$published" >"$work/event.out" 2>&1 ||
    status=$?
  [ "$status" -eq 0 ] && [ ! -s "$work/event.out" ] && cmp -s "$published" "$work/report.expected" &&
    pass "success: silent, exit 0, report published" ||
    { cat "$work/event.out"; fail "event script on the good board: exit $status"; }
  rm "$board/brindlex.dat"
  status=0
  BRINDLEX="$bin/brindlex" sh "$event" "$board" lastten.txt "$published" >"$work/event.out" 2>&1 ||
    status=$?
  [ "$status" -eq 255 ] && grep -q 'File not found in module BRINDLEX' "$work/event.out" &&
    cmp -s "$published" "$work/report.expected" &&
    pass "failure: error shown, exit 255, published report kept" ||
    { cat "$work/event.out"; fail "event script without brindlex.dat: exit $status"; }
fi

if [ "$failures" -ne 0 ]; then
  echo "check-installed: $failures check(s) failed" >&2
  exit 1
fi
