#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual of each system, made from docs/brindlex.1.in as the builds make it
# (cmake/manual.cmake) and rendered as the Windows zip renders it (groff, plain text):
# groff has nothing to warn of, every place to fill is filled, both have the same section
# headings, and neither names what belongs to the other system. The zip's two texts,
# brindlex.txt and README.txt, as its build makes them, pass scripts/check-windows-texts.sh.
#
# Usage: tests/manuals_test.sh SOURCE-DIRECTORY      (exit 77: groff is not installed)
set -euo pipefail
source_dir=$1
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# What the Linux text must not name: Windows's places, tools and terms (the Windows texts'
# own check names Linux's).
windows_only=(.cmd brindlex.exe %ERRORLEVEL% schtasks chcp "Task Scheduler" cmd Windows 'C:\BBS')

for system in linux windows; do
  cmake -DSYSTEM=$system -DSOURCE="$source_dir/docs/brindlex.1.in" -DOUTPUT="$work/$system.1" \
    -DPROJECT_VERSION=1.2.3 -DBRINDLEX_RELEASE_DATE=2026-01-01 -DBRINDLEX_BINDIR=/usr/bin \
    -DBRINDLEX_DOCDIR=/usr/share/doc/brindlex -DBRINDLEX_UNITDIR=/usr/lib/systemd/system \
    -P "$source_dir/cmake/manual.cmake"
  groff -ww -man -Tascii -P-c -P-b -P-u -P-o "$work/$system.1" >"$work/$system.txt" \
    2>"$work/$system.warnings"
  [ -s "$work/$system.warnings" ] && { cat "$work/$system.warnings"; fail "groff warns ($system)"; }
  grep -nE '@[A-Z_]+@|^\.\\" \[(linux|windows|end)\]$' "$work/$system.1" &&
    fail "the $system manual keeps a place to fill or a marker"
  # Section headings (.SH) stand at the margin, subsections (.SS) three spaces in; the
  # first and last lines are the page's header and footer.
  sed -e '1d' -e '$d' "$work/$system.txt" | grep -E '^[A-Z]|^   [^ ]' >"$work/$system.headings"
done

if cmp -s "$work/linux.headings" "$work/windows.headings"; then
  echo "both manuals have the sections: $(paste -sd '|' "$work/linux.headings" | sed 's/   //g')"
else
  diff "$work/linux.headings" "$work/windows.headings" || true
  fail "the manuals' section headings differ"
fi
for term in "${windows_only[@]}"; do
  grep -nF -- "$term" "$work/linux.txt" && fail "the Linux manual names $term"
done
# The texts' check itself, on one-line texts: what it must let through and what not.
wide=$(printf '%81s' '' | tr ' ' x)
cases=(
  "pass|a line of 80 columns|\r\n|${wide:1}"
  "fail|a line of 81 columns|\r\n|$wide"
  "pass|column 80 inside quotation marks|\r\n|  /TR \"C:\\$wide\""
  "fail|quotation marks closed before column 80|\r\n|  /TR \"C:\\BBS\" $wide"
  "fail|an LF alone|\n|plain"
  "fail|a Linux tool|\r\n|apt install ./brindlex.deb"
  "pass|a Linux tool's name inside a word|\r\n|adapt it"
  "fail|a Linux place|\r\n|cd /srv/bbs"
  "fail|a Markdown mark|\r\n|run \`brindlex\`"
)
for case in "${cases[@]}"; do
  IFS='|' read -r expected what ending text <<<"$case"
  printf '%s%b' "$text" "$ending" >"$work/case.txt"
  outcome=pass
  "$source_dir/scripts/check-windows-texts.sh" "$work/case.txt" >/dev/null || outcome=fail
  [ "$outcome" = "$expected" ] || fail "the texts' check: $what should $expected, did $outcome"
done

mkdir "$work/zip"
cmake -DWINDOWS_TEXTS="$source_dir" -DOUTPUT="$work/zip" -DPROJECT_VERSION=1.2.3 \
  -DBRINDLEX_RELEASE_DATE=2026-01-01 -P "$source_dir/cmake/manual.cmake"
"$source_dir/scripts/check-windows-texts.sh" "$work/zip/brindlex.txt" "$work/zip/README.txt" ||
  fail "the zip's texts"
grep -nE '@[A-Z_]+@' "$work/zip/README.txt" && fail "README.txt keeps a place to fill"
# What each must say of its own system.
for term in /dev/ttyS0 cron fcntl brindlex-event systemd-escape 'User=bbs' /usr/share/doc/brindlex; do
  grep -qF -- "$term" "$work/linux.txt" || fail "the Linux manual does not name $term"
done
for term in D:NAME cmd %ERRORLEVEL% brindlex-event.cmd 'schtasks /Create' '/SC MINUTE /MO 15' \
  "brindlex-1.2.3-windows-x86_64\\" README.txt 'C:\BBS\CALLERS.LOG, line 4712'; do
  grep -qF -- "$term" "$work/windows.txt" || fail "the Windows manual does not name $term"
done

[ "$failures" -eq 0 ] || exit 1
echo "each manual names only its own system"
