#!/usr/bin/env bash
# Runs clang-tidy with the project's checks over the program's sources. clang-tidy's count
# of the compiler warnings it looked at and suppressed ("N warnings generated.") is left
# out; its findings, and any error, are shown.
# Usage: scripts/tidy.sh BUILD_DIR (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
{
  git ls-files 'src/*.cc' | grep -v -E '_(test|fuzz)\.cc$' |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>&1 1>&3 3>&- |
    sed -E '/^[0-9]+ warnings? generated\.$/d' >&2
} 3>&1
