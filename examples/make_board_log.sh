#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes the example board's caller log to standard output:
#   sh examples/make_board_log.sh > examples/board/callers.log
#
# The log is the same on every run and with every awk (the choices come from a
# fixed-seed generator of its own, not from awk's rand()). Each call is a
# record: a marker line "CALLER #<n>", then the detail line
# "<NAME> called at HH:MM on MM/DD/YY" followed by a 27-byte tail (speed and
# node), then one to three lines of what the caller did. Lines end in CR LF and
# the file ends with a 0x1A byte, as a DOS board leaves it.
set -eu

records=${1:-300}

exec awk -v records="$records" '
function next_random(n) {
  seed = (seed * 16807) % 2147483647
  return int(seed / 2147483647 * n)
}
function line(text) { printf "%s\r\n", text }
function clock() { return sprintf("%02d:%02d", int(minute / 60), minute % 60) }
function advance(  days_in_month) {
  minute += 7 + next_random(89)
  while (minute >= 24 * 60) {
    minute -= 24 * 60
    day++
    days_in_month = substr("312831303130313130313031", 2 * month - 1, 2) + 0
    if (day > days_in_month) { day = 1; month++ }
    if (month > 12) { month = 1; year++ }
  }
}
BEGIN {
  seed = 19910901
  split("JOHN DOE|MARY SHELTON|ED KOWALSKI|THE WANDERER|SUSAN PARK|" \
        "BILL OKAFOR|ANNA LINDQVIST|DR. FREQUENCY|PETE VARGAS|" \
        "LINDA MCALLISTER|RAY CHEN|SYSOP|NIGHTHAWK|TOM BRADLEY|" \
        "CARLOS ROMERO|JUDY FLETCHER|ZED|KEVIN ONEILL|GRACE WU|" \
        "HARVEY STEINBERG-COLE|OLD TIMER|NINA PETROVA|DAVE LUND|" \
        "FRANK DIMAGGIO|JEAN-PAUL ROY", names, "|")
  name_count = 25
  split("300|1200|2400|2400|2400|9600|14400", speeds, "|")
  split("ARCUTIL1.ZIP|TERM45.ZIP|BLOCKS.ZIP|NEWS0991.TXT|DOORKIT.ARC|" \
        "FONTS2.ZIP|BBSLIST.TXT|CHESS3.ZIP|VSCAN87.ZIP|ANSIART.ZIP", files, "|")
  file_count = 10
  month = 9; day = 1; year = 91; minute = 6 * 60 + 2

  line("********** Caller log started " sprintf("%02d/%02d/%02d", month, day, year) \
       " " clock() " **********")
  for (n = 1; n <= records; n++) {
    advance()
    node = 1 + next_random(2)
    line("CALLER #" (1040 + n) "   node " node)
    when = sprintf("%s on %02d/%02d/%02d", clock(), month, day, year)
    tail = sprintf(" -- %d baud, node %d", speeds[1 + next_random(7)], node)
    line(names[1 + next_random(name_count)] " called at " when sprintf("%-27s", tail))
    extra = 1 + next_random(3)
    for (k = 1; k < extra; k++) {
      what = next_random(4)
      if (what == 0) line("     Downloaded " files[1 + next_random(file_count)])
      else if (what == 1) line("     Uploaded " files[1 + next_random(file_count)])
      else if (what == 2) line("     Read " (1 + next_random(40)) " messages")
      else line("     Played the door games")
    }
    stay = 3 + next_random(45)
    if (next_random(10) == 0) line("     Dropped carrier after " stay " minutes")
    else line("     Logged off after " stay " minutes")
  }
  printf "%c", 26
}'
