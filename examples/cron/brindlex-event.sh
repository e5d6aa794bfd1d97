#!/bin/sh
# SPDX-License-Identifier: MIT
# Rebuilds a board's last-callers report, from cron, a systemd timer or the
# board's event script, says so when it fails, and publishes a copy of the
# report only when the copy is a whole report.
#
#   sh brindlex-event.sh BOARD-DIRECTORY [PUBLISHED-COPY]
#   sh brindlex-event.sh BOARD-DIRECTORY REPORT PUBLISHED-COPY
#
# The package installs it as /usr/bin/brindlex-event, which its systemd timer
# brindlex@BOARD.timer runs. brindlex(1), EVENT SCRIPT, says what it holds,
# refuses and publishes; in short:
#
# - One run per board at a time: it holds brindlex-event.lock in the board
#   directory (flock(1)) around its run and its publish, and waits for it at
#   most BRINDLEX_LOCK_WAIT seconds (120).
# - A run that meets the caller log's end in mid-record (the board may be
#   writing that record) is tried once more, 2 s later.
# - The published copy is made beside PUBLISHED-COPY, checked with
#   `brindlex --whole-report`, and only then renamed into place; otherwise
#   the last good copy stays.
# - When `brindlex --check` warns and the list keeps no caller (MaxCallers 0
#   from a comma in the title, a log with lines but no record), nothing is
#   published unless BRINDLEX_PUBLISH_EMPTY=yes; other warnings are shown
#   after the publish. Either way the script ends with 1.
# - As root it runs only where root alone can change what it reads and
#   writes: the board directory and each directory above it, brindlex.dat,
#   and the published copy's directory and each above it owned by root and
#   writable by no group or others (a directory above may be sticky and
#   world-writable, as /tmp is).
#
# It prints nothing when all is well (cron mails whatever a job prints). Exit
# status: brindlex's after a failed run (255); 1 when nothing was published,
# after warnings, or when it refuses; 2 for wrong arguments.
set -u

# The program: BRINDLEX names another one (a build under test, a wrapper
# that runs a cross build under its emulator); the installed script has the
# installed program's path; this copy in the source tree looks brindlex up
# on the caller's PATH, before PATH is set below.
program=${BRINDLEX:-@BRINDLEX_BINDIR@/brindlex}
case $program in
  @*) program=$(command -v brindlex) || program=brindlex ;;
esac
case $program in
  /*) ;;
  */*) program=$PWD/$program ;;
esac
# Only the system's own tools: an empty or "." entry in the caller's PATH
# would run a program of the board directory.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH

me=${0##*/}
# Says a thing on standard error; the names in it are printed as they are.
say() {
  printf '%s\n' "$*" >&2
}

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  printf 'usage: sh %s BOARD-DIRECTORY [[REPORT] PUBLISHED-COPY]\n' "$0" >&2
  exit 2
fi
board=$1
if [ ! -d "$board" ]; then
  say "$me: $board is no directory: give the board's directory, the one that holds brindlex.dat"
  exit 2
fi
# A relative PUBLISHED-COPY names a place from where the script was started,
# not from the board directory it runs brindlex in.
started_in=$PWD
published=
if [ $# -gt 1 ]; then
  eval "published=\${$#}"
  case $published in
    /*) ;;
    *) published=$started_in/$published ;;
  esac
  published_dir=${published%/*}
  if [ ! -d "${published_dir:-/}" ]; then
    say "$me: the directory of the published copy, ${published_dir:-/}, does not exist:" \
      "make it, or name another published copy; nothing was done"
    exit 1
  fi
  if [ -d "$published" ]; then
    say "$me: the published copy $published is a directory: name the file to publish," \
      "such as $published/lastten.txt; nothing was done"
    exit 1
  fi
fi
# A relative name goes with ./ so that a leading - is no option, and so that
# CDPATH plays no part.
case $board in
  /*) cd "$board" 2>/dev/null ;;
  *) cd "./$board" 2>/dev/null ;;
esac || {
  say "$me: cannot enter the board directory $board: permission denied to $(id -un)"
  exit 2
}

# Root: only where no other user can change what the run reads and writes,
# since brindlex follows links and names from brindlex.dat.
# unsafe PATH [above]: why another user could change PATH, or nothing. A
# directory above the board's may be world-writable with the sticky bit (as
# /tmp is): no other user can rename or remove what root made in it.
unsafe() {
  if ! owner_mode=$(stat -L -c '%u %a' -- "$1" 2>/dev/null); then
    printf '%s cannot be looked at' "$1"
    return
  fi
  owner=${owner_mode% *}
  mode=0${owner_mode#* }
  if [ "$owner" -ne 0 ]; then
    printf '%s is owned by uid %s, not root' "$1" "$owner"
  elif [ $((mode & 022)) -ne 0 ] && ! { [ -n "${2:-}" ] && [ $((mode & 01002)) -eq 514 ]; }; then
    printf '%s can be written by its group or others' "$1"
  fi
}
# unsafe_tree DIRECTORY: the first of it and the directories above it that
# another user can change.
unsafe_tree() {
  dir=$1
  why=$(unsafe "$dir")
  while [ -z "$why" ] && [ "$dir" != / ]; do
    dir=${dir%/*}
    dir=${dir:-/}
    why=$(unsafe "$dir" above)
  done
  printf '%s' "$why"
}
if [ "$(id -u)" -eq 0 ]; then
  why=$(unsafe_tree "$(pwd -P)")
  [ -z "$why" ] && [ -e brindlex.dat ] && why=$(unsafe "$(pwd -P)/brindlex.dat")
  [ -z "$why" ] && [ -n "$published" ] &&
    why=$(unsafe_tree "$(cd "${published_dir:-/}" && pwd -P)")
  if [ -n "$why" ]; then
    say "$me: refusing to run as root: $why, so another user could have this run write" \
      "over or publish any file of the system. Run it as the board's own user: from that" \
      "user's crontab, or with User= in the unit's drop-in (brindlex(1), SCHEDULING)."
    exit 1
  fi
fi

# One run per board: flock on a file of its own, since flock does not see
# the lock brindlex holds on its report. Appending never cuts what the name
# leads to.
lock=brindlex-event.lock
wait=${BRINDLEX_LOCK_WAIT:-120}
if ! { exec 9>>"$lock"; } 2>/dev/null; then
  say "$me: cannot open $board/$lock, which keeps runs for this board apart: let $(id -un)" \
    "write in the board directory; nothing was done"
  exit 1
fi
if ! flock -w "$wait" 9; then
  say "$me: another run for $board has held $board/$lock for $wait seconds; nothing was done." \
    "If it hangs (a caller log that never ends, such as a FIFO without a writer), stop it."
  exit 1
fi

# The console output is code page 437 with CR LF line ends; show it as UTF-8.
show() {
  iconv -f CP437 -t UTF-8 2>/dev/null | tr -d '\r'
}

run() {
  console=$("$program" </dev/null 2>&1)
  status=$?
}
run
try=
# The board writes a record's marker line, then its detail line: a run
# between the two meets the end in mid-record (62, or 5 for a detail line
# cut short). One more try, once the board has had time to finish it.
if [ "$status" -ne 0 ]; then
  case $console in
    *"Input past end of file in module "* | *"Illegal function call in module "*)
      sleep 2
      run
      try=", on the second try, 2 s after the first, in case the board was still writing the log's last record"
      ;;
  esac
fi
if [ "$status" -ne 0 ]; then
  printf 'brindlex failed in %s (exit status %s) at %s%s:\n' "$board" "$status" \
    "$(date '+%Y-%m-%d %H:%M')" "$try"
  printf '%s\n' "$console" | show
  # What --check finds: after its error line the place and what is wrong
  # there; when it finds no error, its findings from the first setting on.
  check=$("$program" --check </dev/null 2>&1)
  check_status=$?
  printf 'brindlex --check in %s (exit status %s):\n' "$board" "$check_status"
  printf '%s\n' "$check" | LC_ALL=C awk '
    shown { print; next }
    /^LogFile:/ { shown = 1; print; next }
    index($0, " in module BRINDLEX at address ") { shown = 1 }' | show
  if [ -n "$published" ]; then printf 'Nothing was published.\n'; fi
  exit "$status"
fi
[ -z "$published" ] && exit 0

# The report's path, from the one line of --check that holds it (0 is a
# clean board, 1 a board with warnings; 255 an error).
check=$("$program" --check </dev/null 2>&1)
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
unread() {
  say "brindlex ran in $board, but $*; nothing was published"
  exit 1
}
if [ "$paths" -eq 0 ]; then
  printf '%s\n' "$check" | LC_ALL=C grep -Eq '^Report: .*, (the existing file|a new file) ' ||
    unread "its report is a device, which is not copied: name a file as the report in" \
      "brindlex.dat"
  unread "brindlex --check gives no \"Report path:\" line, since the report's path holds a" \
    "line end: rename the directory or file that holds it"
fi
[ "$paths" -gt 1 ] && unread "brindlex --check gives $paths \"Report path:\" lines, since a" \
  "name before them holds a line end: mend brindlex.dat"
[ -f "$report" ] || unread "the report $report that brindlex --check names is no regular file"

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
fi

# Warnings that mean an empty list keep the last good copy on show.
warnings=$(printf '%s\n' "$check" | LC_ALL=C grep '^Warning: ')
if [ "$check_status" -eq 1 ] && printf '%s\n' "$check" | LC_ALL=C grep -q '^Kept: *0 entries' &&
  [ "${BRINDLEX_PUBLISH_EMPTY:-}" != yes ]; then
  [ -n "$warnings" ] && printf '%s\n' "$warnings" | show >&2
  say "brindlex wrote $report, but brindlex --check in $board warns and keeps no caller, so" \
    "nothing was published and the last good copy stays: mend what the warnings name, or set" \
    "BRINDLEX_PUBLISH_EMPTY=yes to publish the empty list"
  exit 1
fi

# Copy to a new file of a name no one could know beforehand, beside the
# published copy; check the copy, not the report, which a run outside this
# script may be rewriting; then rename it into place. The board never shows
# a half-written file, and no link planted there leads the copy elsewhere.
copy=
not_published() {
  say "brindlex wrote $report, but it could not be published as $published: $*"
  if [ -n "$copy" ]; then rm -f "$copy"; fi
  exit 1
}
copy=$(mktemp "${published_dir:-}/.brindlex.XXXXXX" 2>/dev/null) ||
  not_published "no new file can be made in ${published_dir:-/}; let $(id -un) write there"
cat "$report" >"$copy" 2>/dev/null || not_published "the copy could not be written (a full disk?)"
if ! fault=$("$program" --whole-report "$copy" 2>&1); then
  fault=${fault#*is not a whole report: }
  not_published "its copy was not a whole report (${fault%.}): a run outside this script may" \
    "have been rewriting the report, or it is no report of this program's; the last good" \
    "copy stays, and the next run publishes again"
fi
mode=$(printf '%o' $((0666 & ~0$(umask))))
if ! { chmod "$mode" "$copy" && mv -f "$copy" "$published"; }; then
  not_published "the copy could not be renamed into place"
fi
if [ "$check_status" -eq 1 ]; then
  [ -n "$warnings" ] && printf '%s\n' "$warnings" | show >&2
  say "brindlex --check in $board warns; the report was published: mend what the warnings name"
  exit 1
fi
exit 0
