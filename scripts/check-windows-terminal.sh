#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# brindlex.exe under wine at a terminal (a tmux pane): the screen form shows
# code page 437 glyphs as the terminal's characters, a report written to CON
# keeps its line ends, and after an error the key wait holds the program
# until a key comes, then it exits 255.
# Usage: scripts/check-windows-terminal.sh WINEPREFIX BRINDLEX.EXE
set -euo pipefail

prefix=$(realpath -m "${1:?usage: $0 WINEPREFIX BRINDLEX.EXE}")
exe=$(realpath "${2:?usage: $0 WINEPREFIX BRINDLEX.EXE}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
socket=brindlex-terminal-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# The prefix and its server are ready before the pane starts wine.
"$here/wine-run.sh" "$prefix" cmd /c exit </dev/null >/dev/null 2>&1

fail() {
  echo "check-windows-terminal: $1" >&2
  tmux -L "$socket" capture-pane -p -t "$2" >&2 || true
  exit 1
}

# Waits up to 60 s for text in the pane.
wait_for() {
  for _ in $(seq 600); do
    tmux -L "$socket" capture-pane -p -t "$1" | grep -qF "$2" && return 0
    sleep 0.1
  done
  return 1
}

start() {  # NAME FOLDER
  tmux -L "$socket" new-session -d -s "$1" -x 100 -y 40 \
    "cd '$2' && env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX='$prefix' WINEDEBUG=-all wine '$exe'; echo \$? >'$2/status'; sleep 600"
}

# The report written through the console writer: rule lines of box-drawing
# characters.
mkdir "$work/screen"
printf 'callers.log\r\nSCRN:\r\n"Main Board"\r\n10\r\n' >"$work/screen/brindlex.dat"
printf 'CALLER #1\r\nFIRST CALLER called at 09:01 on 09/16/91 -- 2400 baud, node 1  \r\n' \
  >"$work/screen/callers.log"
start screen "$work/screen"
rule=$(printf '─%.0s' $(seq 60))
wait_for screen "$rule" || fail "the report's rule line did not appear" screen
wait_for screen "■ Brindlex - last callers list generator" || fail "no banner glyph" screen
wait_for screen "Main Board - last 1 callers" || fail "no title line" screen

# The report written to CON, the console device: its bytes, with its line
# ends acting, so the rule lines stand alone.
mkdir "$work/con"
printf 'callers.log\r\nCON\r\n"Main Board"\r\n10\r\n' >"$work/con/brindlex.dat"
cp "$work/screen/callers.log" "$work/con/"
start con "$work/con"
wait_for con "Main Board - last 1 callers" || fail "the report did not reach CON" con
# The pane is read once the program has ended, so that it holds the whole report.
for _ in $(seq 600); do [ -s "$work/con/status" ] && break; sleep 0.1; done
[ -s "$work/con/status" ] || fail "the program did not end after writing to CON" con
[ "$(tmux -L "$socket" capture-pane -p -t con | grep -cx "$rule")" -eq 3 ] ||
  fail "the report's three rule lines on CON are not lines of their own" con

# An error at a terminal waits for a key.
mkdir "$work/key"
start key "$work/key"
wait_for key "Hit any key to return to system" || fail "no key prompt" key
sleep 1
[ ! -e "$work/key/status" ] || fail "the program ended without a key" key
tmux -L "$socket" send-keys -t key x
for _ in $(seq 600); do [ -s "$work/key/status" ] && break; sleep 0.1; done
[ "$(cat "$work/key/status" 2>/dev/null)" = 255 ] || fail "exit status after the key is not 255" key
echo "windows terminal: screen glyphs and the key wait as expected"
