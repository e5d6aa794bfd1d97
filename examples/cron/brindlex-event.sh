#!/bin/sh
# Rebuilds a board's last-callers report, from cron or from the board's event
# script, and says so when it fails.
#
#   sh brindlex-event.sh BOARD-DIRECTORY [REPORT PUBLISHED-COPY]
#
# A crontab(5) entry that rebuilds the report every quarter of an hour and
# publishes it where the board shows its bulletins (one line):
#
#   */15 * * * *  sh $HOME/bin/brindlex-event.sh /srv/bbs lastten.txt /srv/bbs/bulletin/lastten.txt
#
# brindlex takes no arguments and reads brindlex.dat in the current directory,
# so the script runs it in the board directory. Standard input comes from
# /dev/null, so an error never waits for a key, even when the script is run by
# hand. Exit status 0 means the report was written; 255 means brindlex stopped
# at its first failure and printed one error line. A run that fails while it
# reads the caller log leaves the report empty, so with REPORT and
# PUBLISHED-COPY the report is copied to the published place only after a
# successful run, and a failed run leaves the last good copy on show.
#
# The script prints nothing when all is well (cron mails whatever a job
# prints) and ends with brindlex's exit status.
set -u

if [ $# -ne 1 ] && [ $# -ne 3 ]; then
  echo "usage: sh $0 BOARD-DIRECTORY [REPORT PUBLISHED-COPY]" >&2
  exit 2
fi
board=$1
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

if [ $# -eq 3 ]; then
  report=$2
  published=$3
  # Copy, then rename: the board never shows a half-written file.
  if ! cp "$report" "$published.new" || ! mv -f "$published.new" "$published"; then
    echo "brindlex wrote $board/$report, but it could not be published as $published" >&2
    rm -f "$published.new"
    exit 1
  fi
fi
exit 0
