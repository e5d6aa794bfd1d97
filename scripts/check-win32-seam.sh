#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shows that the Win32 fault seam is no part of the ordinary Windows program:
# brindlex.exe of the windows preset, built from one commit in two copies, one
# of them without the seam's own files (testkit/win32_faults and the
# fault run, tests/windows_faults), is the same to the byte.
# Usage: scripts/check-win32-seam.sh [COMMIT]    (default HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."

commit=$(git -c safe.directory='*' rev-parse --verify "${1:-HEAD}^{commit}")
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -c safe.directory='*' log -1 --format=%ct "$commit")}
export SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # FOLDER
  (cd "$1" && cmake --preset windows -DBUILD_TESTING=OFF >/dev/null &&
    cmake --build --preset windows --target brindlex >/dev/null)
}

for copy in with without; do
  mkdir -p "$work/$copy"
  git -c safe.directory='*' archive "$commit" | tar -x -C "$work/$copy"
done
[ -d "$work/with/testkit/win32_faults" ] || { echo "check-win32-seam: $commit has no seam" >&2; exit 1; }
rm -r "$work/without/testkit/win32_faults" "$work/without/tests/windows_faults"
build "$work/with"
build "$work/without"
with=$(sha256sum <"$work/with/build/windows/brindlex.exe" | cut -d' ' -f1)
without=$(sha256sum <"$work/without/build/windows/brindlex.exe" | cut -d' ' -f1)
echo "brindlex.exe with the seam's files in the tree:    $with"
echo "brindlex.exe without them:                         $without"
if [ "$with" != "$without" ]; then
  echo "check-win32-seam: the seam's files change the ordinary program" >&2
  exit 1
fi
echo "check-win32-seam: the ordinary brindlex.exe is the same without the seam"
