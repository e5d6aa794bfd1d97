#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the texts that the Windows zip carries (brindlex.txt, README.txt) as a Windows
# sysop reads them in Notepad or with `type`: every line ends in CR LF, no line is wider
# than 80 columns, and nothing names Linux's places, tools or terms, nor Markdown's marks.
# A line may be wider only where column 80 falls between quotation marks: a command that
# cmd cannot continue on the next line (`schtasks ... /TR "..."`).
#
# Usage: scripts/check-windows-texts.sh FILE...     (exit 1 when a file fails)
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }

# Fixed strings, matched anywhere in a line.
linux_strings=(/dev/ /usr/ /etc/ /srv/ /tmp/ cron fcntl flock systemd iconv unix2dos sudo
  Linux 'root directory /' 'man brindlex' '```' '**' '](')
# Whole words.
linux_words=(apt apt-get dpkg deb bash)

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for file in "$@"; do
  name=$(basename "$file")
  [ -s "$file" ] || { fail "$name is missing or empty"; continue; }
  bare=$(grep -c -v $'\r$' "$file" || true)
  [ "$bare" -eq 0 ] || fail "$name: $bare lines do not end in CR LF"
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "$name: the last line does not end in CR LF"
  # Columns as Notepad counts them: the bytes before the CR (the texts are ASCII).
  wide=$(tr -d '\r' <"$file" | awk '
    length($0) > 80 {
      quotes = substr($0, 1, 80); n = gsub(/"/, "", quotes)
      if (n % 2 == 0) printf "  line %d, %d columns: %s\n", NR, length($0), $0
    }')
  [ -z "$wide" ] || fail "$name has lines wider than 80 columns:"$'\n'"$wide"
  nonascii=$(LC_ALL=C grep -c -n '[^[:print:][:space:]]' "$file" || true)
  [ "$nonascii" -eq 0 ] || fail "$name: $nonascii lines hold bytes beyond printable ASCII"
  for term in "${linux_strings[@]}"; do
    found=$(grep -nF -- "$term" "$file" || true)
    [ -z "$found" ] || fail "$name names $term:"$'\n'"$found"
  done
  for term in "${linux_words[@]}"; do
    found=$(grep -nw -- "$term" "$file" || true)
    [ -z "$found" ] || fail "$name names $term:"$'\n'"$found"
  done
  found=$(grep -nE '^#|`' "$file" || true)
  [ -z "$found" ] || fail "$name has Markdown's headings or code marks:"$'\n'"$found"
done

[ "$failures" -eq 0 ] || exit 1
echo "$(for file in "$@"; do basename "$file"; done | paste -sd ' '): CR LF, at most 80 columns, Windows words only"
