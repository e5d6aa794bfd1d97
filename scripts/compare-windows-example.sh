#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The example board run by the Linux program and by brindlex.exe under wine,
# standard output redirected: both write the same console bytes and the
# same report bytes, and both exit 0. Then the board-event script for Windows
# (examples/windows/brindlex-event.cmd) publishes that report, and after a
# failed run leaves the published copy as it was.
# Usage: scripts/compare-windows-example.sh LINUX-PROGRAM WINEPREFIX BRINDLEX.EXE
set -euo pipefail

linux=$(realpath "${1:?usage: $0 LINUX-PROGRAM WINEPREFIX BRINDLEX.EXE}")
prefix=$(realpath -m "${2:?usage: $0 LINUX-PROGRAM WINEPREFIX BRINDLEX.EXE}")
exe=$(realpath "${3:?usage: $0 LINUX-PROGRAM WINEPREFIX BRINDLEX.EXE}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for system in linux windows; do
  mkdir "$work/$system"
  cp "$here/../examples/board/brindlex.dat" "$here/../examples/board/callers.log" "$work/$system/"
done
(cd "$work/linux" && "$linux" </dev/null >../linux.out) ||
  { echo "compare-windows-example: the Linux run failed" >&2; exit 1; }
(cd "$work/windows" && "$here/wine-run.sh" "$prefix" "$exe" </dev/null >../windows.out) ||
  { echo "compare-windows-example: the Windows run failed" >&2; exit 1; }
cmp "$work/linux.out" "$work/windows.out"
report=$(sed -n 2p "$work/linux/brindlex.dat" | tr -d '\r')
cmp "$work/linux/$report" "$work/windows/$report"
# The event script, beside brindlex.exe as in the zip.
mkdir "$work/bin" "$work/event" "$work/broken"
cp "$exe" "$here/../examples/windows/brindlex-event.cmd" "$work/bin/"
cp "$here/../examples/board/brindlex.dat" "$here/../examples/board/callers.log" "$work/event/"
event() {
  (cd "$work" && "$here/wine-run.sh" "$prefix" cmd /c 'bin\brindlex-event.cmd' "$@" </dev/null)
}
event event published.txt >/dev/null ||
  { echo "compare-windows-example: the event script failed" >&2; exit 1; }
cmp "$work/linux/$report" "$work/published.txt"
status=0
event broken published.txt >"$work/broken.out" || status=$?
[ "$status" -eq 255 ] ||
  { echo "compare-windows-example: the event script's failed run gave $status, not 255" >&2; exit 1; }
grep -q "brindlex failed in broken (exit status 255)" "$work/broken.out"
cmp "$work/linux/$report" "$work/published.txt"

echo "example board: $(wc -c <"$work/linux.out") console bytes and $(wc -c <"$work/linux/$report") report bytes, the same on both systems; the event script publishes it"
