#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Release program and its Debian package (CPack) as a release is built: with
# the project's hardening flags, or with CXXFLAGS, CPPFLAGS and LDFLAGS when the caller
# sets them; with SOURCE_DATE_EPOCH taken from the commit when the caller has not set it,
# and the umask 0022, so that two builds of one commit give the same bytes. The package's
# path is the last line printed.
#
# Usage: scripts/build-package.sh [BUILD-DIRECTORY [TOOLCHAIN-FILE]]   (default build/package)
# A toolchain file (cmake/aarch64-linux-gnu.cmake, cmake/arm-linux-gnueabihf.cmake) builds the
# package of its architecture, whose libraries (multiarch) dpkg-shlibdeps reads.
# Needs: cmake, cpack, g++, dpkg-dev (dpkg-shlibdeps); ninja when installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
toolchain=()
arch=$(dpkg --print-architecture)
if [ -n "${2:-}" ]; then
  toolchain=(--toolchain "$(realpath "$2")")
  arch=$(sed -n 's/^set(BRINDLEX_DEBIAN_ARCH \([a-z0-9]*\))$/\1/p' "$2")
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  # safe.directory: the checkout may belong to another user than the one building it.
  if SOURCE_DATE_EPOCH=$(git -c safe.directory='*' log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH
  else
    unset SOURCE_DATE_EPOCH
    echo "build-package: not a git checkout and no SOURCE_DATE_EPOCH: the package is dated today" >&2
  fi
fi

# CPack takes the modes of the package's own members from the files it writes, so from the
# umask; Debian's package builds set this one.
umask 0022

log=$(mktemp)
trap 'rm -f "$log"' EXIT
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# The flags are given every time, so that a build directory configured before with other
# flags does not keep them.
cmake -S . -B "$build" "${generator[@]}" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="${CXXFLAGS:-} ${CPPFLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${LDFLAGS:-}" \
  >"$log" 2>&1 || { cat "$log"; exit 1; }
grep -F -- '-- Hardening flags' "$log" || true
cmake --build "$build"

rm -f "$build"/brindlex_*.deb
(cd "$build" && cpack -G DEB >"$log" 2>&1) || { cat "$log"; exit 1; }
version=$(sed -n 's/^project(brindlex VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$build/brindlex_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
  ls "$build"/*.deb 2>/dev/null || true
  echo "build-package: cpack did not write $deb" >&2
  exit 1
fi
echo "$deb"
