#!/usr/bin/env bash
# Builds GoogleTest for Windows from the sources of Debian's googletest package
# with the mingw-w64 toolchain, and installs it under PREFIX. Nothing is
# downloaded. Usage: scripts/build-googletest-windows.sh PREFIX
set -euo pipefail

prefix=${1:?usage: $0 PREFIX}
source_dir=/usr/src/googletest
toolchain="$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-w64-x86_64.cmake"
[ -f "$source_dir/CMakeLists.txt" ] || {
  echo "$0: $source_dir is missing (scripts/install-deps.sh windows installs it)" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir" -B "$work" -G Ninja --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work" >/dev/null
rm -rf "$prefix"
cmake --install "$work" >/dev/null
