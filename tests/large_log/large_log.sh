#!/bin/sh
# SPDX-License-Identifier: MIT
# A caller log of just over 2 GiB, of real records: the example board's log,
# its end mark left off, many times over, in a tmpfs (a sparse file would read
# as NUL bytes, which take another path). Past 2^31 bytes a 32-bit file offset
# fails the open or a read. The run's console output and report are those of
# one copy of the log, and --check counts every copy's records and lines.
# Exit 77 (skipped) when no tmpfs has the room.
# Usage: tests/large_log/large_log.sh COMMAND...   (the program, after an
#                                                   emulator and its options)
set -eu
board=$(cd "$(dirname "$0")/../../examples/board" && pwd)
[ $# -gt 0 ] || { echo "usage: $0 COMMAND..." >&2; exit 2; }

need_kib=$((2200 * 1024))
room=/dev/shm
if [ ! -w "$room" ] || [ "$(df -Pk "$room" | awk 'NR == 2 { print $4 }')" -lt "$need_kib" ]; then
  echo "large log: $room lacks 2.2 GB of free room; skipped"
  exit 77
fi
work=$(mktemp -d "$room/brindlex-large-log.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 143' HUP INT TERM
cp "$board/brindlex.dat" "$work/"
cd "$work"

run() {
  started=$(date +%s)
  "$@" </dev/null >console || true
  echo "large log: $* took $(($(date +%s) - started)) s" >&2
}

tr -d '\032' <"$board/callers.log" >CALLERS.LOG
run "$@"
mv console one.console
mv lastten.txt one.report
run "$@" --check
mv console one.check

# 1024 copies by doubling, then as many of those as pass 2^31 bytes.
i=0
while [ $i -lt 10 ]; do
  cat CALLERS.LOG CALLERS.LOG >chunk
  mv chunk CALLERS.LOG
  i=$((i + 1))
done
mv CALLERS.LOG chunk
chunks=$((2147483648 / $(wc -c <chunk) + 1))
copies=$((chunks * 1024))
i=0
while [ $i -lt $chunks ]; do
  cat chunk
  i=$((i + 1))
done >CALLERS.LOG
rm chunk
echo "large log: $copies copies, $(wc -c <CALLERS.LOG) bytes"

failures=0
run "$@"
cmp console one.console || { echo "FAILED: the console output differs" >&2; failures=1; }
cmp lastten.txt one.report || { echo "FAILED: the report differs" >&2; failures=1; }
rm lastten.txt

run "$@" --check
counts=$(sed -n 's/.* \([0-9]*\) records in \([0-9]*\) lines\r$/\1 \2/p' one.check)
records=${counts% *}
lines=${counts#* }
sed "s/ $records records in $lines lines\\r\$/ $((records * copies)) records in $((lines * copies)) lines\\r/" \
  one.check >expected.check
grep -a 'records in' console
cmp console expected.check || { echo "FAILED: --check's account differs" >&2; failures=1; }
exit $failures
