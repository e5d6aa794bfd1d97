#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every source, script and build file of the checkout says its licence in its
# first line, as a comment of its own kind: "// SPDX-License-Identifier: MIT" in C++,
# "# ..." in shell, Perl, CMake and the tools' settings, ".\" ..." in the manual page source,
# "@rem ..." in a Windows command script. A #! line comes first where there is one. The
# files that are data (the example board, fuzz corpora and regressions, JSON, patches) or
# the licence and prose themselves are exempt, by the list below; any file of a kind the
# script does not know fails the check, so that a new kind of file is placed in one list or
# the other.
#
# Usage: scripts/check-spdx.sh          list the files without the line; exit 1 if any
#        scripts/check-spdx.sh --add    add the line to each of them (after a #! line)
set -euo pipefail
cd "$(dirname "$0")/.."
identifier="SPDX-License-Identifier: MIT"

add=no
case ${1:-} in
  "") ;;
  --add) add=yes ;;
  *) echo "usage: $0 [--add]" >&2; exit 2 ;;
esac

# Data, the licence and prose: no comment syntax, or not ours to mark.
exempt() {
  case $1 in
    LICENSE | docs/copyright | *.md | *.json | *.patch | *.diff) return 0 ;;
    # Formats without comments.
    debian/changelog | debian/copyright | debian/source/format) return 0 ;;
    examples/board/* | fuzz/corpus/* | fuzz/regressions/* | tests/data/* | tests/*/fixtures/*)
      return 0 ;;
  esac
  return 1
}

# The comment line a file of this kind must begin with; nothing for a kind not known.
expected_line() {
  case $1 in
    *.cc | *.h) echo "// $identifier" ;;
    *.sh | *.pl | *.pm | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | .ci/run | .clang-format | \
      .clang-tidy | .gitignore | */.gitignore | .gitattributes | *.service | *.timer | *.service.in | \
      *.timer.in | debian/control | debian/docs | debian/tests/control | debian/upstream/metadata | \
      debian/watch)
      echo "# $identifier" ;;
    *.[1-9].in | *.[1-9]) echo ".\\\" $identifier" ;;
    *.cmd | *.bat) echo "@rem $identifier" ;;
    *) if head -c 2 "$1" | grep -q '^#!'; then echo "# $identifier"; fi ;;
  esac
}

if git -c safe.directory='*' rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git -c safe.directory='*' ls-files)
else
  mapfile -t files < <(find . -path ./build -prune -o -path ./.git -prune -o -type f -print |
    sed 's|^\./||' | LC_ALL=C sort)
fi

missing=0 unknown=0
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  exempt "$file" && continue
  line=$(expected_line "$file")
  if [ -z "$line" ]; then
    echo "$file: a kind of file this check does not know (add it to a list in $0)"
    unknown=$((unknown + 1))
    continue
  fi
  # The line stands first, or second after a #! line.
  first=$(head -n 1 "$file")
  if [[ $first == "#!"* ]]; then
    at=2
  else
    at=1
  fi
  [ "$(sed -n "${at}p" "$file" | tr -d '\r')" = "$line" ] && continue
  if [ "$add" = yes ]; then
    # The line end of the file's own first line (a .cmd has CR LF).
    ending=
    if head -n 1 "$file" | grep -q $'\r$'; then ending=$'\r'; fi
    { [ "$at" -eq 2 ] && head -n 1 "$file"; printf '%s%s\n' "$line" "$ending"
      tail -n +"$at" "$file"; } >"$file.spdx"
    chmod --reference="$file" "$file.spdx"
    mv "$file.spdx" "$file"
    echo "added: $file"
  else
    echo "$file: no \"$line\" in line $at"
    missing=$((missing + 1))
  fi
done

if [ "$unknown" -ne 0 ] || [ "$missing" -ne 0 ]; then
  echo "check-spdx: $missing file(s) without the licence line, $unknown of an unknown kind" >&2
  [ "$add" = yes ] && [ "$unknown" -eq 0 ] && exit 0
  exit 1
fi
[ "$add" = yes ] || echo "check-spdx: every source, script and build file says $identifier"
