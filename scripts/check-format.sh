#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a C++ source is not formatted as .clang-format says, or when it
# finds no source to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cc' '*.h')
[ ${#sources[@]} -gt 0 ] || { echo "check-format: no C++ sources found" >&2; exit 2; }
printf '%s\n' "${sources[@]}" | xargs clang-format --dry-run --Werror
