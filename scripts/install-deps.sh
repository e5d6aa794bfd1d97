#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building and testing need, when missing.
# Usage: scripts/install-deps.sh [build|test|windows|arm|package|bench|ci]
set -euo pipefail

# The Windows build (the windows presets): the mingw-w64 cross compiler, wine
# to run its tests, GoogleTest's sources to build it for the target, tmux for
# the terminal check, and groff and zip for the zip with its plain-text manual.
windows=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest tmux groff-base zip)
# The Debian packages and their checks (scripts/check-package.sh): dpkg-buildpackage and
# debhelper, with debian/control's Build-Depends (pkg-config and systemd for the units'
# folder, GoogleTest, strace and perl for the tests); lintian; hardening-check (devscripts);
# groff and man for the manual page, file and readelf for the program, systemd-analyze for
# the units.
package=(cmake g++ ninja-build dpkg-dev debhelper devscripts pkg-config libgtest-dev strace perl
         binutils groff-base man-db lintian file systemd)

# The ARM Linux builds (the linux-arm64 and linux-armhf presets): Debian's cross
# compilers, qemu-user to run their tests, GoogleTest's sources, and the
# targets' own run-time libraries (multiarch), which dpkg-shlibdeps reads to
# compute the packages' dependencies.
arm_architectures=(arm64 armhf)
arm=(cmake ninja-build g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user googletest dpkg-dev)
for arch in "${arm_architectures[@]}"; do arm+=("libc6:$arch" "libstdc++6:$arch" "libgcc-s1:$arch"); done

case "${1:-build}" in
  build) packages=(cmake g++ ninja-build) ;;
  test) packages=(cmake g++ ninja-build libgtest-dev strace groff-base) ;;
  windows) packages=("${windows[@]}") ;;
  arm) packages=("${arm[@]}") ;;
  package) packages=("${package[@]}") ;;
  # bench/run_benchmark.sh: mawk and GNU time for the figures, valgrind for callgrind.
  bench) packages=(cmake g++ ninja-build mawk time valgrind) ;;
  ci) packages=(cmake g++ ninja-build libgtest-dev strace clang clang-format clang-tidy
                libclang-rt-14-dev time "${package[@]}" "${windows[@]}" "${arm[@]}") ;;
  *) echo "usage: $0 [build|test|windows|arm|package|bench|ci]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# A package of another architecture needs it known to dpkg before the update.
for package in "${missing[@]}"; do
  arch=${package#*:}
  if [ "$arch" != "$package" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${sudo[@]}" dpkg --add-architecture "$arch"
  fi
done
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
