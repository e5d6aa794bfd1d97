#!/usr/bin/env bash
# Checks that a release is reproducible: one commit, exported into two folders of
# different names and depths and built in each with one SOURCE_DATE_EPOCH, gives
# byte-identical programs and packages, no folder name of the build machine in the
# program, and the same error line from both programs for one failure.
#
# Usage: scripts/check_reproducible.sh [COMMIT]     (default HEAD; uncommitted changes are
#                                                    not part of what is built)
# SOURCE_DATE_EPOCH: the caller's, else the commit's time.
# Needs: git, and what scripts/build_package.sh needs.
#
# What is built: each entry of `builds` below names a script of the tree and the program
# it builds. The script takes a build directory and prints the path of the package it made
# on its last line (scripts/build_package.sh does); the package and the program are
# compared. The first copy is built inside its folder, the second outside its own, in
# another time zone, locale and umask.
set -euo pipefail
cd "$(dirname "$0")/.."

builds=("scripts/build_package.sh brindlex")

commit=$(git -c safe.directory='*' rev-parse --verify "${1:-HEAD}^{commit}")
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -c safe.directory='*' log -1 --format=%ct "$commit")
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -c safe.directory='*' status --porcelain --untracked-files=no)" ]; then
  echo "check_reproducible: the checkout has uncommitted changes; building $commit without them"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$work/one
second=$work/the/second/checkout
mkdir -p "$first" "$second"
for copy in "$first" "$second"; do
  git -c safe.directory='*' archive "$commit" | tar -x -C "$copy"
done
first_build=$first/build/package
second_build=$work/the/build-of-the-second

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# The error report of a run in an empty folder: brindlex.dat is missing.
error_report() {
  local board
  board=$(mktemp -d "$work/board.XXXXXX")
  (cd "$board" && env -u NO87 "$1" </dev/null >"$2") || true
}

for entry in "${builds[@]}"; do
  read -r script program <<<"$entry"
  echo "== $script, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH, commit $commit"
  (cd "$first" && "$script" "$first_build") >"$work/first.log" 2>&1 ||
    { cat "$work/first.log"; echo "check_reproducible: the first build failed" >&2; exit 1; }
  # The second build also runs under another time zone, locale and umask.
  (cd "$second" && umask 0002 && TZ=UTC-13 LC_ALL=C.UTF-8 "$script" "$second_build") \
    >"$work/second.log" 2>&1 ||
    { cat "$work/second.log"; echo "check_reproducible: the second build failed" >&2; exit 1; }
  first_package=$(tail -1 "$work/first.log")
  second_package=$(tail -1 "$work/second.log")

  for pair in "$first_build/$program $second_build/$program" "$first_package $second_package"; do
    read -r a b <<<"$pair"
    if cmp -s "$a" "$b"; then
      pass "$(basename "$a") is the same in both builds ($(sha256sum "$a" | cut -c1-16))"
    else
      cmp "$a" "$b" || true
      fail "$(basename "$a") differs between the builds"
    fi
  done
  for folder in "$first" "$second" "$second_build"; do
    if grep -qaF "$folder" "$first_build/$program" "$second_build/$program"; then
      fail "a program holds the folder name $folder"
    fi
  done

  if [ "${program##*.}" = exe ]; then continue; fi
  # The error location's second number is the failing call site's, hashed from its file
  # name; the first is the same for every run of one build when the program makes it so.
  error_report "$first_build/$program" "$work/first.out"
  error_report "$first_build/$program" "$work/first-again.out"
  error_report "$second_build/$program" "$work/second.out"
  grep -aq 'at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$work/first.out" ||
    { cat "$work/first.out"; fail "no error line from the run in an empty folder"; }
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
done

if [ "$failures" -ne 0 ]; then
  echo "check_reproducible: $failures check(s) failed" >&2
  exit 1
fi
echo "check_reproducible: the builds of $commit are identical"
