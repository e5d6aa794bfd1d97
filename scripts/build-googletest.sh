#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds GoogleTest for a cross build's target from the sources of Debian's
# googletest package with the given CMake toolchain file, and installs it
# under PREFIX, with the CMake arguments given after PREFIX (flags the tests
# are compiled with too). Nothing is downloaded.
# Usage: scripts/build-googletest.sh TOOLCHAIN-FILE PREFIX [CMAKE-ARGUMENT...]
set -euo pipefail

toolchain=${1:?usage: $0 TOOLCHAIN-FILE PREFIX}
prefix=${2:?usage: $0 TOOLCHAIN-FILE PREFIX}
shift 2
source_dir=/usr/src/googletest
[ -f "$source_dir/CMakeLists.txt" ] || {
  echo "$0: $source_dir is missing (scripts/install-deps.sh installs it with the cross toolchains)" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir" -B "$work" -G Ninja --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF "$@" >/dev/null
cmake --build "$work" >/dev/null
rm -rf "$prefix"
cmake --install "$work" >/dev/null
