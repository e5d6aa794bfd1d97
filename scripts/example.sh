#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Brindlex and runs it on a copy of the example board in examples/board,
# then shows the report it wrote (code page 437, shown here as UTF-8).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
scripts/install-deps.sh build
cmake -S . -B build/example -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/example --target brindlex
board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
cp -r examples/board/. "$board"
status=0
(cd "$board" && "$top/build/example/brindlex" >"$board/.console") || status=$?
iconv -f CP437 -t UTF-8 "$board/.console"
echo "(exit status $status)"
report=$(sed -n '2p' "$board/brindlex.dat" | tr -d '\r')
if [ -f "$board/$report" ]; then
  echo "--- $report ---"
  iconv -f CP437 -t UTF-8 "$board/$report"
fi
exit "$status"
