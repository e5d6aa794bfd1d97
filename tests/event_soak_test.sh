#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One board under load for about 30 seconds (BRINDLEX_SOAK_SECONDS): two loops
# of the event script publishing the report, a loop of plain runs rewriting
# it outside the script, the board appending records to the caller log in two
# writes each (the marker line, then the detail line), and a reader sampling
# the published copy. Every sample must be a whole report, and every run of
# the script that fails must say so; then it prints
#   soak: N runs, M broken published copies, K failures not reported
# and fails unless M and K are 0.
# Usage: tests/event_soak_test.sh BRINDLEX
set -euo pipefail
program=$1
script=$(cd "$(dirname "$0")/.." && pwd)/examples/cron/brindlex-event.sh
seconds=${BRINDLEX_SOAK_SECONDS:-30}

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
board=$work/board
mkdir -p "$board" "$work/pub" "$work/counts"
cp "$(dirname "$script")/../board/brindlex.dat" "$board/"
# The example log without the 0x1A that ends its data, so that what the
# board appends is read.
LC_ALL=C sed -n '/\x1A/q; p' "$(dirname "$script")/../board/callers.log" >"$board/callers.log"
published=$work/pub/lastten.txt
BRINDLEX=$program sh "$script" "$board" "$published"

end=$((SECONDS + seconds))

# The board: each record in two writes, a little apart.
appender() {
  local n=2000
  while [ "$SECONDS" -lt "$end" ]; do
    n=$((n + 1))
    printf 'CALLER #%d  node 1\r\n' "$n" >>"$board/callers.log"
    sleep 0.005
    printf 'CALLER %-9d called at 12:%02d on 01/04/27 -- 9600 baud, node 1      \r\n' \
      "$n" $((n % 60)) >>"$board/callers.log"
    sleep 0.01
  done
}

# A loop of the event script: a run that fails must say why.
event_loop() {
  local runs=0 unreported=0 status output
  while [ "$SECONDS" -lt "$end" ]; do
    status=0
    output=$(BRINDLEX=$program sh "$script" "$board" "$published" 2>&1) || status=$?
    runs=$((runs + 1))
    if [ "$status" -ne 0 ] && [ -z "$output" ]; then unreported=$((unreported + 1)); fi
  done
  echo "$runs $unreported" >"$work/counts/event$1"
}

# Plain runs, outside the script's lock: they rewrite the report that the
# script copies.
plain_loop() {
  local runs=0
  while [ "$SECONDS" -lt "$end" ]; do
    (cd "$board" && "$program" </dev/null >/dev/null 2>&1) || true
    runs=$((runs + 1))
  done
  echo "$runs 0" >"$work/counts/plain"
}

# The callers' view: every sample of the published copy is a whole report.
reader() {
  local samples=0 broken=0
  while [ "$SECONDS" -lt "$end" ]; do
    cat "$published" >"$work/sample" 2>/dev/null || : >"$work/sample"
    samples=$((samples + 1))
    "$program" --whole-report "$work/sample" 2>/dev/null || broken=$((broken + 1))
  done
  echo "$samples $broken" >"$work/counts/reader"
}

appender &
event_loop 1 &
event_loop 2 &
plain_loop &
reader &
wait

read -r event1 unreported1 <"$work/counts/event1"
read -r event2 unreported2 <"$work/counts/event2"
read -r plain _ <"$work/counts/plain"
read -r samples broken <"$work/counts/reader"
runs=$((event1 + event2 + plain))
unreported=$((unreported1 + unreported2))
echo "soak: $runs runs, $broken broken published copies, $unreported failures not reported"
[ "$broken" -eq 0 ] && [ "$unreported" -eq 0 ] && [ "$event1" -gt 0 ] && [ "$event2" -gt 0 ] &&
  [ "$samples" -gt 0 ]
