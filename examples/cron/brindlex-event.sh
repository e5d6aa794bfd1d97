#!/bin/sh
# Rebuilds a board's last-callers report, from cron or from the board's event
# script, says so when it fails, and publishes the report after a good run.
#
#   sh brindlex-event.sh BOARD-DIRECTORY [PUBLISHED-COPY]
#   sh brindlex-event.sh BOARD-DIRECTORY REPORT PUBLISHED-COPY
#
# The package installs it as /usr/bin/brindlex-event, which its systemd timer
# brindlex@BOARD.timer runs (brindlex(1), SCHEDULING). A crontab(5) entry that
# rebuilds the report every quarter of an hour and publishes it where the
# board shows its bulletins:
#
#   */15 * * * *  /usr/bin/brindlex-event /srv/bbs /srv/bbs/bulletin/lastten.txt
#
# brindlex takes no arguments and reads brindlex.dat in the current directory,
# so the script runs it in the board directory. Standard input comes from
# /dev/null, so an error never waits for a key, even when the script is run by
# hand. Exit status 0 means the report was written; 255 means brindlex stopped
# at its first failure and printed one error line. A run that fails while it
# reads the caller log leaves the report empty, so with PUBLISHED-COPY the
# report is copied to the published place only after a successful run, and a
# failed run leaves the last good copy on show.
#
# The report published is the file brindlex wrote: the script reads its name
# from brindlex.dat (the second field) and finds the file as brindlex does
# (DOS names, drive C: is /, 8.3 form, letter case: the spelling written
# first, then capitals, then the first name that matches without case). A
# REPORT given as well must name that same file, in any letter case; it is a
# check, kept for crontabs written for the older three-argument form.
#
# The script prints nothing when all is well (cron mails whatever a job
# prints) and ends with brindlex's exit status; 1 when the report could not be
# found or published, 2 for wrong arguments.
set -u

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: sh $0 BOARD-DIRECTORY [[REPORT] PUBLISHED-COPY]" >&2
  exit 2
fi
board=$1
# A relative PUBLISHED-COPY names a place from where the script was started,
# not from the board directory it runs brindlex in.
started_in=$PWD
cd "$board" || exit 2

# The console output is code page 437 with CR LF line ends; show it as UTF-8.
show() {
  if command -v iconv >/dev/null 2>&1; then
    iconv -f CP437 -t UTF-8 | tr -d '\r'
  else
    tr -d '\r'
  fi
}

console=$(brindlex </dev/null 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
  echo "brindlex failed in $board (exit status $status) at $(date '+%Y-%m-%d %H:%M'):"
  printf '%s\n' "$console" | show
  exit "$status"
fi
[ $# -eq 1 ] && exit 0

# The second field of brindlex.dat, read by its rules: the data end at the
# first 0x1A, NUL bytes are dropped, a field ends at a comma or at CR (CR LF);
# an LF alone, and a CR right after LFs, are dropped; spaces before a field
# and after an unquoted one go; a quoted field runs to the next quotation mark.
report_setting() {
  tr -d '\000' <brindlex.dat | LC_ALL=C awk '
    BEGIN { RS = "\032" }
    NR > 1 { exit }
    {
      s = $0; n = length(s); i = 1
      for (f = 1; f <= 2; f++) {
        while (substr(s, i, 1) == " ") i++
        if (i > n) exit
        if (substr(s, i, 1) == "\"") {
          j = index(substr(s, i + 1), "\"")
          if (j == 0) { v = substr(s, i + 1); i = n + 1 } else { v = substr(s, i + 1, j - 1); i += j + 1 }
          while (substr(s, i, 1) == " ") i++
          c = substr(s, i, 1)
          if (c == ",") i++
          else if (c == "\r") { i++; if (substr(s, i, 1) == "\n") i++ }
          continue
        }
        v = ""; after_lf = 0
        while (i <= n) {
          c = substr(s, i, 1); i++
          if (c == ",") break
          if (c == "\r" && !after_lf) { if (substr(s, i, 1) == "\n") i++; break }
          if (c == "\n") { after_lf = 1; continue }
          if (c == "\r") { after_lf = 0; continue }
          after_lf = 0; v = v c
        }
        sub(/^[ \t]+/, "", v)
        if (substr(v, 1, 1) == "\"") {
          v = substr(v, 2); j = index(v, "\"")
          if (j > 0) v = substr(v, 1, j - 1)
        } else {
          sub(/ +$/, "", v)
        }
      }
      printf "%s", v
    }'
}

# The components of the host path that a DOS file name names, one a line:
# "H" and a directory of the current one (the host's spelling), or "N" and a
# component of the name in its 8.3 form. Nothing for a device, or for a name
# that breaks the rules or is not on drive C:.
path_components() {
  NAME=$1 CWD=$(pwd -P) LC_ALL=C awk '
    BEGIN {
      name = ENVIRON["NAME"]; cwd = ENVIRON["CWD"]
      if (name ~ /^[A-Za-z]:/) {
        if (toupper(substr(name, 1, 1)) != "C") exit
        name = substr(name, 3)
      }
      if (name ~ /[\001-\037"+,:;<=>\[\]|*?]/) exit
      depth = 0
      if (name !~ /^[\\\/]/ && cwd != "/") {
        depth = split(substr(cwd, 2), dirs, "/")
        for (k = 1; k <= depth; k++) kind[k] = "H"
      }
      last = split(name, parts, /[\\\/]/)
      for (k = 1; k <= last; k++) {
        c = parts[k]
        if (c == "" || c == ".") continue
        if (c == "..") { if (depth == 0) exit; depth--; continue }
        if (c ~ /^\./) exit
        # The 8.3 form: a ninth byte before a point starts the extension,
        # bytes after its third go; a second point makes no name.
        p = index(c, ".")
        if (p == 0) { base = c; ext = "" } else { base = substr(c, 1, p - 1); ext = substr(c, p + 1) }
        if (index(ext, ".") > 0 || (p > 0 && length(base) > 8)) exit
        if (p == 0 && length(base) > 8) { ext = substr(base, 9); base = substr(base, 1, 8); p = 9 }
        dirs[++depth] = p == 0 ? base : base "." substr(ext, 1, 3); kind[depth] = "N"
      }
      if (depth == 0 || kind[depth] != "N") exit
      base = toupper(dirs[depth]); sub(/\..*/, "", base)
      if (base ~ /^(NUL|CON|AUX|PRN|COM[1-4]|LPT[1-3])$/) exit
      for (k = 1; k <= depth; k++) print kind[k] dirs[k]
    }'
}

# The host file a DOS file name names, found as brindlex finds it (in each
# directory the entry spelt as written, then in capitals, then the first in
# byte order that matches without case), printed when it is a regular file.
existing_file() {
  components=$(path_components "$1")
  [ -n "$components" ] || return 0
  path=
  while IFS= read -r line; do
    c=${line#?}
    if [ "${line%"$c"}" = H ]; then
      path=$path/$c
      continue
    fi
    # Only ASCII letters have a capital in a DOS name.
    # shellcheck disable=SC2018,SC2019
    capitals=$(printf '%s' "$c" | LC_ALL=C tr 'a-z' 'A-Z')
    if [ -e "$path/$c" ] || [ -L "$path/$c" ]; then
      found=$c
    elif [ -e "$path/$capitals" ] || [ -L "$path/$capitals" ]; then
      found=$capitals
    else
      # shellcheck disable=SC2012  # a name with a line end breaks the DOS rules anyway
      found=$(ls -A "${path:-/}" 2>/dev/null | LC_ALL=C sort |
        WANT=$capitals LC_ALL=C awk 'toupper($0) == ENVIRON["WANT"] { print; exit }')
      [ -n "$found" ] || return 0
    fi
    path=$path/$found
  done <<EOF
$components
EOF
  if [ -f "$path" ]; then printf '%s\n' "$path"; fi
}

setting=$(report_setting)
if [ -z "$setting" ]; then
  echo "brindlex ran in $board, but the report's name could not be read from brindlex.dat;" \
    "nothing was published" >&2
  exit 1
fi
report=$(existing_file "$setting")
if [ -z "$report" ]; then
  echo "brindlex ran in $board, but no file was found for the report that brindlex.dat" \
    "names ($setting); nothing was published" >&2
  exit 1
fi
if [ $# -eq 3 ]; then
  given=$(existing_file "$2")
  if [ "$given" != "$report" ]; then
    echo "brindlex wrote $report (brindlex.dat names the report $setting), not $2;" \
      "nothing was published" >&2
    exit 1
  fi
fi
if [ $# -eq 3 ]; then published=$3; else published=$2; fi
case $published in
  /*) ;;
  *) published=$started_in/$published ;;
esac

# Copy, then rename: the board never shows a half-written file.
if ! cp "$report" "$published.new" || ! mv -f "$published.new" "$published"; then
  echo "brindlex wrote $report, but it could not be published as $published" >&2
  rm -f "$published.new"
  exit 1
fi
exit 0
