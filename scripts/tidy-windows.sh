#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy with the project's checks over the Windows platform's sources, which the
# Linux build does not compile: clang is pointed at mingw-w64's headers.
# Usage: scripts/tidy-windows.sh BUILD_DIR (a configured windows or windows-faults build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
[ -f "$build/compile_commands.json" ] || { echo "tidy-windows: configure $build first" >&2; exit 2; }
gcc=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
args=(--extra-arg=--target=x86_64-w64-mingw32
      "--extra-arg=-isystem$gcc/include/c++"
      "--extra-arg=-isystem$gcc/include/c++/x86_64-w64-mingw32"
      --extra-arg=-isystem/usr/x86_64-w64-mingw32/include)
# The sources that the build compiles (the fault seam's only in the windows-faults build).
top=$PWD
mapfile -t sources < <(git ls-files 'src/platform/windows/*.cc' | grep -v '_test\.cc$' |
  while read -r source; do
    grep -qF "\"file\": \"$top/$source\"" "$build/compile_commands.json" && echo "$source"
  done)
[ ${#sources[@]} -gt 0 ] || { echo "tidy-windows: no sources in src/platform/windows" >&2; exit 2; }
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet "${args[@]}" 2>&1 |
  sed -E '/^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$/d'
