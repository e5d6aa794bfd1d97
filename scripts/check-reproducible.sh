#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a release is reproducible: one commit, built twice in folders of different
# names and depths, gives byte-identical source tarballs, Debian packages (brindlex and
# brindlex-dbgsym, for this machine and, cross built, for arm64 and armhf) and Windows
# programs, no folder name of the build machine in the programs, and the same error line
# from both Linux programs for one failure.
#
# Usage: scripts/check-reproducible.sh [COMMIT]     (default HEAD; uncommitted changes are
#                                                    not part of what is built)
# The packages are built by scripts/build-package.sh, dated by debian/changelog. The first
# build of an architecture's packages is build/deb-ARCH when it holds that commit's
# packages (scripts/check-package.sh built them), with the DEB_BUILD_OPTIONS its .buildinfo
# records; else it is built there. The Windows build, dated SOURCE_DATE_EPOCH (the caller's,
# else the commit's time), is built in two exported copies of the commit.
# Needs: git, and what scripts/build-package.sh needs; for the Windows build, mingw-w64; for
# the ARM builds, their cross compilers and multiarch libraries.
#
# What is built: each builder below, run with a build directory, builds and prints the
# files to compare, one "artefact: PATH" line each, the program first (set -e does not hold
# in a builder: each step returns on failure). The second build runs in another time zone,
# locale and umask.
# "check && pass || fail" is meant: pass only echoes, so it never fails.
# shellcheck disable=SC2015
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

# The Debian packages of one architecture, and the program they hold. The first build
# reuses build/deb-ARCH when it holds this commit's packages.
build_deb() {
  local arch=$1 out=$2 orig changes
  orig=("$out"/brindlex_*.orig.tar.gz)
  changes=("$out"/brindlex_*_"$arch".changes)
  if [ "$out" = "$top/build/deb-$arch" ] && [ -f "${orig[0]}" ] && [ -f "${changes[0]}" ] &&
     [ "$(gzip -dc "${orig[0]}" | git -c safe.directory='*' get-tar-commit-id)" = "$commit" ]; then
    echo "the packages in $out are of $commit: not built again"
  else
    (cd "$top" && scripts/build-package.sh "$arch" "$out" "$commit") || return 1
  fi
  mkdir -p "$out/program"
  dpkg-deb --fsys-tarfile "$out"/brindlex_*_"$arch".deb | tar -x -C "$out/program" ./usr/bin/brindlex ||
    return 1
  echo "artefact: $out/program/usr/bin/brindlex"
  for file in "$out"/brindlex_*.orig.tar.gz "$out"/brindlex_*.debian.tar.xz "$out"/brindlex_*_"$arch".deb \
              "$out"/brindlex-dbgsym_*_"$arch".deb; do
    echo "artefact: $file"
  done
}
# DEB_BUILD_OPTIONS as the first build of an architecture had them.
first_options() {
  sed -n 's/^ DEB_BUILD_OPTIONS="\(.*\)"$/\1/p' "$top/build/deb-$1"/brindlex_*_"$1".buildinfo 2>/dev/null
}

build_amd64() { build_deb amd64 "$1"; }
build_arm64() { build_deb arm64 "$1"; }
build_armhf() { build_deb armhf "$1"; }

# The Windows program (mingw-w64), and its package when the build makes one with CPack.
build_windows() {
  export SOURCE_DATE_EPOCH=$windows_date
  cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF || return 1
  cmake --build "$1" --target brindlex || return 1
  echo "artefact: $1/brindlex.exe"
  if [ -f "$1/CPackConfig.cmake" ]; then
    (cd "$1" && rm -f ./*.zip && cpack -G ZIP) || return 1
    for zip in "$1"/*.zip; do echo "artefact: $zip"; done
  fi
}

commit=$(git -c safe.directory='*' rev-parse --verify "${1:-HEAD}^{commit}")
# The Windows build's date; the packages' is their changelog's, as check-package.sh's were.
windows_date=${SOURCE_DATE_EPOCH:-$(git -c safe.directory='*' log -1 --format=%ct "$commit")}
unset SOURCE_DATE_EPOCH
if [ -n "$(git -c safe.directory='*' status --porcelain --untracked-files=no)" ]; then
  echo "check-reproducible: the checkout has uncommitted changes; building $commit without them"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The Windows build's copies of the commit.
first=$work/one
second=$work/the/second/checkout
mkdir -p "$first" "$second"
for copy in "$first" "$second"; do
  git -c safe.directory='*' archive "$commit" | tar -x -C "$copy"
done

native=$(dpkg --print-architecture)
builders=("build_$native")
# The Windows build joins when the machine has the cross compiler. A commit with the
# Windows toolchain must have the Windows platform: a check that finds nothing to build
# fails rather than passes.
if [ -f "$first/cmake/mingw-w64-x86_64.cmake" ] &&
   command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  if [ ! -f "$first/src/platform/windows/platform.cc" ]; then
    echo "check-reproducible: the commit has no src/platform/windows/platform.cc" >&2
    exit 1
  fi
  builders+=(build_windows)
fi

# The ARM builds join when the machine has their cross compilers.
for arm in aarch64-linux-gnu:arm64 arm-linux-gnueabihf:armhf; do
  if [ "${arm#*:}" != "$native" ] && command -v "${arm%:*}-g++" >/dev/null 2>&1; then
    builders+=("build_${arm#*:}")
  fi
done

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# The error report of a run in an empty folder: brindlex.dat is missing.
error_report() {
  local board
  board=$(mktemp -d "$work/board.XXXXXX")
  (cd "$board" && env -u NO87 "$1" </dev/null >"$2") || true
}

# Compares the error reports of the two Linux programs. The second number of the error
# location is the failing call site's; the first is the same for every run of one build
# when the program makes it so, and then the whole lines must agree.
compare_error_lines() {
  error_report "$1" "$work/first.out"
  error_report "$1" "$work/first-again.out"
  error_report "$2" "$work/second.out"
  grep -aq 'at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$work/first.out" ||
    { cat "$work/first.out"; fail "no error line from the run in an empty folder"; return; }
  if cmp -s "$work/first.out" "$work/first-again.out"; then
    cmp -s "$work/first.out" "$work/second.out" &&
      pass "one error line from both programs: $(grep -ao 'at address .*[0-9A-F]' "$work/first.out")" ||
      { cat "$work/first.out" "$work/second.out"; fail "the programs print different error lines"; }
  else
    mask() { sed 's/at address [0-9A-F]\{4\}:/at address ????:/' "$1"; }
    if [ "$(mask "$work/first.out")" = "$(mask "$work/second.out")" ]; then
      pass "one call site in both programs' error lines ($(mask "$work/first.out" |
        grep -ao 'at address .*[0-9A-F]')); the first number changes from run to run"
    else
      cat "$work/first.out" "$work/second.out"
      fail "the programs name different call sites"
    fi
  fi
}

for builder in "${builders[@]}"; do
  echo "== $builder, commit $commit"
  first_build=$first/build/reproducible
  second_build=$work/the/build-of-the-second
  options=${DEB_BUILD_OPTIONS:-nocheck}
  if [ "$builder" != build_windows ]; then
    first_build=$top/build/deb-${builder#build_}
    second_build=$work/the/second/deb-${builder#build_}
    # The second build is made as the first was: with its DEB_BUILD_OPTIONS.
    (cd "$first" && DEB_BUILD_OPTIONS=$options "$builder" "$first_build") >"$work/first.log" 2>&1 ||
      { cat "$work/first.log"; echo "check-reproducible: the first build failed" >&2; exit 1; }
    options=$(first_options "${builder#build_}")
  else
    rm -rf "$first_build"
    (cd "$first" && "$builder" "$first_build") >"$work/first.log" 2>&1 ||
      { cat "$work/first.log"; echo "check-reproducible: the first build failed" >&2; exit 1; }
  fi
  rm -rf "$second_build"
  sed -n 's/^the packages in .*/&/p' "$work/first.log"
  (cd "$second" && umask 0002 && TZ=UTC-13 LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=$options \
    "$builder" "$second_build") >"$work/second.log" 2>&1 ||
    { cat "$work/second.log"; echo "check-reproducible: the second build failed" >&2; exit 1; }
  mapfile -t first_files < <(sed -n 's/^artefact: //p' "$work/first.log")
  mapfile -t second_files < <(sed -n 's/^artefact: //p' "$work/second.log")
  if [ "${#first_files[@]}" -eq 0 ] || [ "${#first_files[@]}" -ne "${#second_files[@]}" ]; then
    fail "$builder: the builds made ${#first_files[@]} and ${#second_files[@]} files"
    continue
  fi

  for i in "${!first_files[@]}"; do
    a=${first_files[$i]} b=${second_files[$i]}
    if cmp -s "$a" "$b"; then
      pass "$(basename "$a") is the same in both builds ($(sha256sum "$a" | cut -c1-16))"
    else
      cmp "$a" "$b" || true
      fail "$(basename "$a") differs between the builds"
    fi
  done
  for folder in "$top" "$first" "$second" "$second_build"; do
    if grep -qaF "$folder" "${first_files[0]}" "${second_files[0]}"; then
      fail "a program holds the folder name $folder"
    fi
  done
  case $builder in
    "build_$native") compare_error_lines "${first_files[0]}" "${second_files[0]}" ;;
    build_windows)
      # The PE header asks for address-space randomisation (64-bit too) and no execution
      # of data, and carries no build time.
      header=$(x86_64-w64-mingw32-objdump -p "${first_files[0]}")
      for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
        grep -q "$flag" <<<"$header" && pass "brindlex.exe: $flag" || fail "brindlex.exe lacks $flag"
      done
      grep -q 'Time/Date.*1970' <<<"$header" && pass "brindlex.exe: no build time" ||
        fail "brindlex.exe: $(grep Time/Date <<<"$header")"
      ;;
  esac
done

if [ "$failures" -ne 0 ]; then
  echo "check-reproducible: $failures check(s) failed" >&2
  exit 1
fi
echo "check-reproducible: the builds of $commit are identical"
