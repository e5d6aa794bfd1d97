#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the release's source tarball, brindlex-VERSION.tar.gz, from a tag or a commit:
# `git archive` of the commit's tree (without what .gitattributes marks export-ignore, the
# debian/ folder among it), every member dated the commit's time and owned by root, then
# gzip without a name or time stamp, so that one commit always gives the same bytes. VERSION
# is that of project() in the commit's CMakeLists.txt. Prints the tarball's SHA-256 line
# (sha256sum's form) and, last, its path.
#
# Usage: scripts/release-tarball.sh [TAG-OR-COMMIT [DIRECTORY]]   (default HEAD, build/release)
# Needs: git, gzip.
set -euo pipefail
cd "$(dirname "$0")/.."
git=(git -c safe.directory='*')
commit=$("${git[@]}" rev-parse --verify "${1:-HEAD}^{commit}")
out=${2:-build/release}
version=$("${git[@]}" show "$commit:CMakeLists.txt" |
  sed -n 's/^project(brindlex VERSION \([0-9][0-9.]*\).*/\1/p')
[ -n "$version" ] || { echo "release-tarball: no version in project() of CMakeLists.txt" >&2; exit 1; }

mkdir -p "$out"
tarball=$out/brindlex-$version.tar.gz
# The archive's own pax header holds the commit's id, so the tarball names what it was made
# from; the modes are 0755 and 0644 whatever the git configuration (tar.umask); gzip -n
# leaves the name and time out of its header.
"${git[@]}" -c tar.umask=0022 archive --format=tar --prefix="brindlex-$version/" "$commit" | gzip -9n >"$tarball.new"
mv "$tarball.new" "$tarball"
(cd "$out" && sha256sum "${tarball##*/}" | tee "${tarball##*/}.sha256")
echo "$tarball"
