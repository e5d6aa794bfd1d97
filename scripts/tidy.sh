#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the project's checks over the program's sources that the build
# compiles (its compile_commands.json: each system builds its own platform files).
# clang-tidy's count of the compiler warnings it looked at and suppressed ("N warnings
# generated.") is left out; its findings, and any error, are shown.
# Usage: scripts/tidy.sh BUILD_DIR (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "tidy: no $commands (configure the build first)" >&2; exit 2; }
top=$PWD
mapfile -t sources < <(git ls-files 'src/*.cc' | grep -v -E '_(test|fuzz)\.cc$' |
  while read -r source; do
    grep -qF "\"file\": \"$top/$source\"" "$commands" && echo "$source"
  done)
[ ${#sources[@]} -gt 0 ] || { echo "tidy: $commands names none of the sources" >&2; exit 2; }
{
  printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>&1 1>&3 3>&- |
    sed -E '/^[0-9]+ warnings? generated\.$/d' >&2
} 3>&1
