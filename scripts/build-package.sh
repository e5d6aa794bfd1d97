#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages of a commit as a distribution builds them: the release tarball
# (scripts/release-tarball.sh) as the orig tarball, unpacked, with the commit's debian/
# beside it, and dpkg-buildpackage, which builds the source package and the binary ones
# (brindlex and its -dbgsym) with dpkg-buildflags' flags and SOURCE_DATE_EPOCH from
# debian/changelog. Another architecture is a cross build (profiles cross and nocheck: its
# tests run under qemu-user in scripts/test-arm.sh). DEB_BUILD_OPTIONS passes through, so
# DEB_BUILD_OPTIONS=nocheck leaves the tests out of a native build too. It stops first when
# the upstream version of debian/changelog is not project()'s in CMakeLists.txt. The
# .changes file's path is the last line printed.
#
# Usage: scripts/build-package.sh [ARCH [DIRECTORY [COMMIT]]]
#   (default the build machine's architecture, build/deb-ARCH, HEAD; uncommitted changes are
#   not part of what is built)
# Needs: git, gzip, dpkg-dev, debhelper, and debian/control's Build-Depends; for arm64 and
# armhf, scripts/install-deps.sh arm (cross compilers, the targets' libraries by multiarch).
set -euo pipefail
cd "$(dirname "$0")/.."
git=(git -c safe.directory='*')
build_arch=$(dpkg --print-architecture)
arch=${1:-$build_arch}
out=${2:-build/deb-$arch}
commit=$("${git[@]}" rev-parse --verify "${3:-HEAD}^{commit}")
if [ -z "${3:-}" ] && [ -n "$("${git[@]}" status --porcelain --untracked-files=no)" ]; then
  echo "build-package: the checkout has uncommitted changes; building $commit without them" >&2
fi

version=$("${git[@]}" show "$commit:CMakeLists.txt" |
  sed -n 's/^project(brindlex VERSION \([0-9][0-9.]*\).*/\1/p')
debian_version=$("${git[@]}" show "$commit:debian/changelog" | sed -n '1s/^brindlex (\([^)]*\)).*/\1/p')
upstream=${debian_version#*:}
upstream=${upstream%-*}
if [ -z "$version" ] || [ "$upstream" != "$version" ]; then
  echo "build-package: debian/changelog is for $upstream (version $debian_version), project() in CMakeLists.txt for ${version:-no version}: add a debian/changelog entry for the release (dch -v $version-1)" >&2
  exit 1
fi

mkdir -p "$out"
out=$(realpath "$out")
rm -rf "$out/brindlex-$version"
rm -f "$out"/brindlex_* "$out"/brindlex-dbgsym_*
tarball=$(scripts/release-tarball.sh "$commit" "$out" | tail -1)
cp "$tarball" "$out/brindlex_$version.orig.tar.gz"
tar -xzf "$tarball" -C "$out"
"${git[@]}" archive --prefix=debian/ "$commit:debian" | tar -x -C "$out/brindlex-$version"

options=(-us -uc -J"$(nproc)")
if [ "$arch" != "$build_arch" ]; then
  options+=(--host-arch "$arch" "--build-profiles=cross,nocheck")
  [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] ||
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck"
fi
(cd "$out/brindlex-$version" && dpkg-buildpackage "${options[@]}") >"$out/build.log" 2>&1 ||
  { tail -60 "$out/build.log"; echo "build-package: dpkg-buildpackage failed ($out/build.log)" >&2; exit 1; }
changes=$out/brindlex_$version-${debian_version##*-}_$arch.changes
[ -f "$changes" ] || { echo "build-package: dpkg-buildpackage wrote no $changes" >&2; exit 1; }
grep -E '^ [0-9a-f]{64} ' "$changes" | awk '{ print $3 }' | sed "s|^|$out/|"
echo "$changes"
