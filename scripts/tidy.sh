#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the project's checks over the program's sources (and the test kit's)
# that a configured build compiles, as its compile_commands.json lists them: each system
# builds its own platform files. A Windows build (mingw-w64) is checked on what only it
# compiles, the Windows platform and, in the windows-faults build, the Win32 fault seam, with
# clang pointed at mingw-w64's headers; the portable sources are checked in a Linux build.
# clang-tidy's count of the compiler warnings it looked at and suppressed ("N warnings
# generated.") is left out; its findings, and any error, are shown.
# Usage: scripts/tidy.sh BUILD_DIR (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "tidy: no $commands (configure the build first)" >&2; exit 2; }
top=$PWD
patterns=('src/*.cc' 'testkit/*.cc') args=()
if grep -q 'x86_64-w64-mingw32' "$commands"; then
  patterns=('src/platform/windows/*.cc' 'testkit/win32_faults/*.cc')
  gcc=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
  args=(--extra-arg=--target=x86_64-w64-mingw32
        "--extra-arg=-isystem$gcc/include/c++"
        "--extra-arg=-isystem$gcc/include/c++/x86_64-w64-mingw32"
        --extra-arg=-isystem/usr/x86_64-w64-mingw32/include)
fi
mapfile -t sources < <(git ls-files "${patterns[@]}" | grep -v -E '_(test|fuzz)\.cc$' |
  while read -r source; do
    grep -qF "\"file\": \"$top/$source\"" "$commands" && echo "$source"
  done)
[ ${#sources[@]} -gt 0 ] || { echo "tidy: $commands names none of the sources" >&2; exit 2; }
{
  printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet "${args[@]}" 2>&1 1>&3 3>&- |
    sed -E '/^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$/d' >&2
} 3>&1
