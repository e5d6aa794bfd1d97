#!/bin/sh
# SPDX-License-Identifier: MIT
# Rebuilds a board's last-callers report, from cron or from the board's event
# script, says so when it fails, and publishes the report after a good run.
#
#   sh brindlex-event.sh BOARD-DIRECTORY [PUBLISHED-COPY]
#   sh brindlex-event.sh BOARD-DIRECTORY REPORT PUBLISHED-COPY
#
# The package installs it as /usr/bin/brindlex-event, which its systemd timer
# brindlex@BOARD.timer runs (brindlex(1), SCHEDULING). A crontab(5) entry of
# the board's own user that rebuilds the report every quarter of an hour and
# publishes it where the board shows its bulletins:
#
#   */15 * * * *  /usr/bin/brindlex-event /srv/bbs /srv/bbs/bulletin/lastten.txt
#
# Run it as the user who owns the board, never as root in a board directory
# that another user can write: brindlex follows links, so that user could
# name a link as the report and have root's run write over any file of the
# system. Run as root in such a directory, the script warns (and still runs).
#
# brindlex takes no arguments and reads brindlex.dat in the current directory,
# so the script runs it in the board directory. Standard input comes from
# /dev/null, so an error never waits for a key, even when the script is run by
# hand. Exit status 0 means the report was written; 255 means brindlex stopped
# at its first failure and printed one error line. A run that fails while it
# reads the caller log leaves the report empty, so with PUBLISHED-COPY the
# report is copied to the published place only after a successful run, and a
# failed run leaves the last good copy on show. After a failed run the script
# also shows what `brindlex --check` finds: the file, the line and what is
# wrong there.
#
# The report published is the file brindlex wrote, named by the line
# "Report path: " of `brindlex --check`. A REPORT given as well must name that
# same file (the name in brindlex.dat or the file's own, in any letter case);
# it is a check, kept for crontabs written for the older three-argument form.
#
# The script prints nothing when all is well (cron mails whatever a job
# prints) and ends with brindlex's exit status; 1 when the report could not be
# found or published, 2 for wrong arguments.
set -u

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  printf 'usage: sh %s BOARD-DIRECTORY [[REPORT] PUBLISHED-COPY]\n' "$0" >&2
  exit 2
fi
board=$1
# A relative PUBLISHED-COPY names a place from where the script was started,
# not from the board directory it runs brindlex in.
started_in=$PWD
# A relative name goes with ./ so that a leading - is no option, and so that
# CDPATH plays no part.
case $board in
  /*) cd "$board" || exit 2 ;;
  *) cd "./$board" || exit 2 ;;
esac

# Says a thing on standard error; the names in it are printed as they are.
say() {
  printf '%s\n' "$*" >&2
}

if [ "$(id -u)" -eq 0 ] && [ -n "$(find . -prune \( -perm -020 -o -perm -002 \) -print)" ]; then
  say "${0##*/}: warning: running as root in $board, which other users can write:" \
    "they could make this run write over any file through a link named as the report;" \
    "run it as the board's own user"
fi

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
  printf 'brindlex failed in %s (exit status %s) at %s:\n' "$board" "$status" \
    "$(date '+%Y-%m-%d %H:%M')"
  printf '%s\n' "$console" | show
  # What --check finds: after its error line the place and what is wrong
  # there; when it finds no error, its findings from the first setting on.
  check=$(brindlex --check </dev/null 2>&1)
  check_status=$?
  printf 'brindlex --check in %s (exit status %s):\n' "$board" "$check_status"
  printf '%s\n' "$check" | LC_ALL=C awk '
    shown { print; next }
    /^LogFile:/ { shown = 1; print; next }
    index($0, " in module BRINDLEX at address ") { shown = 1 }' | show
  if [ $# -gt 1 ]; then printf 'Nothing was published.\n'; fi
  exit "$status"
fi
[ $# -eq 1 ] && exit 0

# The report's path, from the one line of --check that holds it (0 is a
# clean board, 1 a board with warnings; 255 an error).
check=$(brindlex --check </dev/null 2>&1)
check_status=$?
if [ "$check_status" -ne 0 ] && [ "$check_status" -ne 1 ]; then
  say "brindlex ran in $board, but brindlex --check then failed (exit status $check_status);" \
    "nothing was published"
  printf '%s\n' "$check" | show >&2
  exit 1
fi
# Two such lines would mean that a name printed before it held a line end.
paths=$(printf '%s\n' "$check" | LC_ALL=C grep -c '^Report path: ')
report=$(printf '%s\n' "$check" | LC_ALL=C sed -n 's/^Report path: //p' | tr -d '\r')
if [ "$paths" -ne 1 ] || [ ! -f "$report" ]; then
  say "brindlex ran in $board, but brindlex --check names no report file; nothing was published"
  exit 1
fi

if [ $# -eq 3 ]; then
  # The name in brindlex.dat, or the end of the file's path, in any letter
  # case, with DOS separators and drive C: allowed.
  # shellcheck disable=SC2018,SC2019  # only ASCII letters have a capital in a DOS name
  dos_form() {
    # shellcheck disable=SC1003  # a backslash, not a quotation mark
    printf '%s' "$1" | tr '\\' / | LC_ALL=C tr 'a-z' 'A-Z' | LC_ALL=C sed 's|^C:/|/|; s|^\./||'
  }
  given=$(dos_form "$2")
  setting=$(printf '%s\n' "$check" | tr -d '\r' | LC_ALL=C sed -n 's/^ReportFile: "\(.*\)"$/\1/p')
  if [ "$given" != "$(dos_form "$setting")" ]; then
    case /$(dos_form "$report") in
      */"$given") ;;
      *)
        say "brindlex wrote $report, not $2; nothing was published"
        exit 1
        ;;
    esac
  fi
  published=$3
else
  published=$2
fi
case $published in
  /*) ;;
  *) published=$started_in/$published ;;
esac

# Copy to a new file of a name no one could know beforehand, in the published
# directory, then rename: the board never shows a half-written file, and no
# link planted there leads the copy elsewhere.
fail_to_publish() {
  say "brindlex wrote $report, but it could not be published as $published"
  if [ -n "${copy:-}" ]; then rm -f "$copy"; fi
  exit 1
}
[ -d "$published" ] && fail_to_publish
copy=$(mktemp "${published%/*}/.brindlex.XXXXXX" 2>/dev/null) || { copy=; fail_to_publish; }
mode=$(printf '%o' $((0666 & ~0$(umask))))
if ! cat "$report" >"$copy" || ! chmod "$mode" "$copy" || ! mv -f "$copy" "$published"; then
  fail_to_publish
fi
exit 0
