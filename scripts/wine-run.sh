#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under wine in the wine prefix PREFIX, preparing the
# prefix on first use: a fresh wine setup, with drive D: a test folder, F: the
# same folder again (an alias drive) and, when scripts/test-windows.sh mounted
# one, E: a small drive. This is the build's cross-compiling emulator: CTest
# and the test discovery call it for every test program.
# Usage: scripts/wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail

prefix=${1:?usage: $0 PREFIX PROGRAM [ARGUMENT...]}
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No desktop, no downloads of optional wine components.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

drives=$prefix.drives
mkdir -p "$(dirname "$prefix")"
# The server, and the wine services that start with it, get streams of their
# own: one that kept CTest's output pipe would make CTest wait for it after
# every test. The lock keeps every other test from starting wine (and so the
# services, with its pipes) until they run.
(
  flock 9
  if [ ! -e "$prefix/.brindlex-ready" ]; then
    rm -rf "$prefix"
    mkdir -p "$prefix" "$drives/d"
    wineserver -p30 </dev/null >/dev/null 2>&1 9>&- || true
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
    ln -sfn "$drives/d" "$prefix/dosdevices/d:"
    ln -sfn "$drives/d" "$prefix/dosdevices/f:"
    if [ -d "$drives/e" ]; then ln -sfn "$drives/e" "$prefix/dosdevices/e:"; fi
    touch "$prefix/.brindlex-ready"
  elif wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    # A new server (one already running refuses to start again).
    wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$prefix.lock"

exec wine "$@"
