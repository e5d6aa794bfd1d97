#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows preset and runs its tests under wine in a fresh prefix:
# the wine server is started before CTest and stopped after, whatever
# happens. As root, drive E: is a 64 KiB tmpfs, for the disk-full cases.
# Then brindlex.exe at a terminal (tmux), the example board against the
# Linux program when build/default has one, and the zip (cpack): what it holds
# and that brindlex.exe imports nothing but the system's own DLLs. Last, the
# windows-faults build and its fault run, which must find nothing.
# Usage: scripts/test-windows.sh [CTEST-ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

cmake --preset windows >/dev/null
cmake --build --preset windows

build=build/windows
if command -v clang-tidy >/dev/null; then
  scripts/tidy.sh "$build" && echo "clang-tidy: the Windows platform's sources are clean"
else
  echo "clang-tidy: not installed, the Windows platform's sources not checked"
fi
prefix=$PWD/$build/wine
drives=$prefix.drives
small=$drives/e

cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  if mountpoint -q "$small"; then umount "$small" && rmdir "$small" || true; fi
}
trap cleanup EXIT

# A fresh prefix (the build's test discovery used one of its own).
cleanup
rm -rf "$prefix" "$drives"
mkdir -p "$drives/d"
if [ "$(id -u)" -eq 0 ] && mkdir -p "$small" && mount -t tmpfs -o size=64k tmpfs "$small"; then
  echo "drive E: is a 64 KiB tmpfs"
else
  rmdir "$small" 2>/dev/null || true
  echo "drive E: is not mapped (not root): the disk-full cases are skipped"
fi
# Prepares the prefix and starts the server and wine's services, with
# streams of their own.
scripts/wine-run.sh "$prefix" cmd /c exit </dev/null >/dev/null 2>&1

# A test program that wine itself failed to start (seen once in many runs on a
# loaded machine, never reproduced) gets one more run; the names of such
# tests are printed, and a second failure fails the step.
if ! ctest --preset windows "$@"; then
  echo "== the failed Windows tests once more, in case wine failed to start them"
  ctest --preset windows --rerun-failed
fi

scripts/check-windows-terminal.sh "$prefix" "$build/brindlex.exe"
if [ -x build/default/brindlex ]; then
  scripts/compare-windows-example.sh build/default/brindlex "$prefix" "$build/brindlex.exe"
else
  echo "example board: not compared (build/default/brindlex is not built)"
fi

imports=$(x86_64-w64-mingw32-objdump -p "$build/brindlex.exe" | sed -n 's/^\s*DLL Name: //p' | sort)
for dll in $imports; do
  case $dll in
    KERNEL32.dll | msvcrt.dll | ADVAPI32.dll) ;;
    *) echo "brindlex.exe imports $dll, which is no system DLL" >&2; exit 1 ;;
  esac
done
(cd "$build" && cpack >/dev/null)
zip=$(ls "$build"/brindlex-*-windows-x86_64.zip)
listing=$(cmake -E tar tf "$zip")
for member in brindlex.exe brindlex.txt README.txt LICENSE.txt brindlex-event.cmd \
  board/brindlex.dat board/callers.log; do
  grep -q "/$member\$" <<<"$listing" || { echo "$zip lacks $member" >&2; exit 1; }
done
# The Linux README stays out: the zip's README is its own.
if grep -qi '\.md$' <<<"$listing"; then
  echo "$zip holds $(grep -i '\.md$' <<<"$listing")" >&2
  exit 1
fi
# The zip's manual is the Windows one and its texts are Windows texts, as the zip holds
# them (tests/manuals_test.sh checks the same on the source's).
texts=$(mktemp -d)
trap 'rm -rf "$texts"; cleanup' EXIT
cmake -E chdir "$texts" cmake -E tar xf "$PWD/$zip"
top=$texts/$(basename "$zip" .zip)
scripts/check-windows-texts.sh "$top/brindlex.txt" "$top/README.txt"
grep -q 'schtasks /Create' "$top/brindlex.txt" ||
  { echo "the zip's brindlex.txt has no schtasks example" >&2; exit 1; }
echo "$(basename "$zip"): brindlex.exe (imports $(echo $imports)), the manual, the README, the licence, the board, the event script"

# The fault seam's build: every Win32 call failed in turn (CTest windows_faults).
cmake --preset windows-faults >/dev/null
cmake --build --preset windows-faults
if command -v clang-tidy >/dev/null; then
  scripts/tidy.sh build/windows-faults && echo "clang-tidy: the fault seam's sources are clean"
fi
faults=0
ctest --preset windows-faults >/dev/null || faults=$?
# It must have run and found nothing.
log=build/windows-faults/Testing/Temporary/LastTest.log
sed -n "/^windows faults: the Win32 calls/,/^windows faults: [0-9]* runs/p" "$log"
if [ "$faults" -ne 0 ] || ! grep -qE "^windows faults: [0-9]+ runs, 0 violations\$" "$log"; then
  sed -n '/^windows faults: [0-9]* runs/,$p' "$log" >&2
  echo "windows faults: the fault run failed (ctest status $faults)" >&2
  exit 1
fi
