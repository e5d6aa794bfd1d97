#!/usr/bin/env bash
# The example board run by the Linux program and by brindlex.exe under wine,
# standard output redirected: both write the same console bytes and the
# same report bytes, and both exit 0.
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
echo "example board: $(wc -c <"$work/linux.out") console bytes and $(wc -c <"$work/linux/$report") report bytes, the same on both systems"
