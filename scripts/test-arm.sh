#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the ARM Linux presets (linux-arm64, linux-armhf) and runs their tests under
# qemu-user (armhf's long tests too: a caller log past 2 GiB, a line past 4 GiB). Then:
# armhf's test programs once more on a processor without NEON, where the portable kernel
# runs alone; the NEON kernel of each program holds NEON vector instructions and calls no other
# kernel (objdump); the armhf program calls nothing with a 32-bit file offset or time
# (nm); and the example board gives the bytes of the x86-64 program, build/default/brindlex,
# when that is built.
# Usage: scripts/test-arm.sh [CTEST-ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in linux-arm64 linux-armhf; do
  step_start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" "$@"
  echo "$preset: built and tested in $((SECONDS - step_start)) s"
done

# The test programs run there (the kernel tables among them); the end-to-end tests start the
# program with an environment of their own, without QEMU_CPU.
echo "== linux-armhf on a processor without NEON (the portable kernel alone)"
QEMU_CPU=cortex-a15,neon=off ctest --preset linux-armhf -LE long "$@"

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

echo "== the NEON kernels (objdump)"
for target in aarch64-linux-gnu:linux-arm64 arm-linux-gnueabihf:linux-armhf; do
  triple=${target%:*}
  program=build/${target#*:}/brindlex
  symbol=$("$triple-nm" "$program" | awk '/MarkBlockNeon/ { print $3 }')
  [ -n "$symbol" ] || { fail "$program has no NEON kernel"; continue; }
  code=$("$triple-objdump" -d --no-show-raw-insn --disassemble="$symbol" "$program")
  # Vector operations on 8-bit lanes: v0.16b (arm64), vceq.i8 and the like (armhf).
  vector=$(grep -cE 'v[0-9]+\.(16b|8b)|\sv[a-z0-9]+\.(i8|u8|8)\s' <<<"$code" || true)
  calls=$(grep -oE '\sbl?x?\s+[0-9a-f]+ <[^>+]*' <<<"$code" | sed 's/.*<//' | sort -u | paste -sd ' ' || true)
  if [ "$vector" -lt 16 ] || grep -q Portable <<<"$calls"; then
    fail "$program: the NEON kernel has $vector vector instructions and calls ${calls:-nothing}"
  else
    echo "$program: the NEON kernel has $vector NEON instructions on 8-bit lanes; calls: ${calls:-none}"
  fi
done

echo "== no 32-bit file offset or time in the armhf program (nm)"
# Each names a call that glibc gives a 64-bit variant (open64, __fstat64_time64, ...)
# when _FILE_OFFSET_BITS=64 and _TIME_BITS=64 are set; the plain name is the 32-bit call.
narrow='open openat creat lseek pread pwrite preadv pwritev fstat stat lstat fstatat statfs
  fstatfs statvfs fstatvfs readdir readdir_r scandir alphasort getdents ftruncate truncate fcntl
  lockf mmap fopen freopen fseeko ftello fgetpos fsetpos tmpfile mkstemp mkostemp glob nftw
  getrlimit setrlimit sendfile posix_fadvise posix_fallocate fallocate time gettimeofday
  clock_gettime clock_getres clock_nanosleep nanosleep localtime localtime_r gmtime gmtime_r
  mktime timegm difftime ctime asctime utime utimes futimens utimensat select pselect poll
  ppoll ioctl setitimer getitimer wait3 wait4 getrusage'
calls=$(arm-linux-gnueabihf-nm -D --undefined-only build/linux-armhf/brindlex |
  awk '{ sub(/@.*/, "", $2); print $2 }')
found=$(grep -xF -f <(tr -s ' \n' '\n' <<<"$narrow" | sed '/^$/d') <<<"$calls" | paste -sd ' ' || true)
wide=$(grep -E '64|_time64' <<<"$calls" | paste -sd ' ')
if [ -n "$found" ]; then
  fail "build/linux-armhf/brindlex calls $found with 32-bit offsets or times"
else
  echo "build/linux-armhf/brindlex: no 32-bit call; its 64-bit ones: $wide"
fi

if [ -x build/default/brindlex ]; then
  echo "== the example board against the x86-64 program"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  report=$(sed -n 2p examples/board/brindlex.dat | tr -d '\r')
  for system in default linux-arm64 linux-armhf; do
    mkdir "$work/$system"
    cp examples/board/brindlex.dat examples/board/callers.log "$work/$system/"
    program=$PWD/build/$system/brindlex
    [ "$system" = default ] || program=$PWD/build/$system/emulated/brindlex
    status=0
    (cd "$work/$system" && "$program" </dev/null >../$system.out) || status=$?
    [ "$status" -eq 0 ] || fail "$system: the example board's run ended with $status"
  done
  for system in linux-arm64 linux-armhf; do
    if cmp "$work/default.out" "$work/$system.out" &&
       cmp "$work/default/$report" "$work/$system/$report"; then
      echo "$system: $(wc -c <"$work/$system.out") console bytes and" \
        "$(wc -c <"$work/$system/$report") report bytes, those of x86-64"
    else
      fail "$system: the example board's bytes differ from x86-64's"
    fi
  done
else
  echo "example board: not compared (build/default/brindlex is not built)"
fi

[ "$failures" -eq 0 ] || { echo "test-arm: $failures check(s) failed" >&2; exit 1; }
