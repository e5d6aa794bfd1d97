#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the caller log scan against the cost of reading the log, and the
# start-up cost of a small run. Prints figures; never fails on what it measures.
#
#   bench/run_benchmark.sh [--quick]
#
# --quick: logs of 2M and 20M, 3 rounds, 10 runs per start-up timing (a smoke
# test of the script and a rough figure; the defaults are 200M and 1G, 7, 20).
#
# What it does:
#   1. builds `brindlex`, `brindlex_genlog` and `brindlex_readloop` (Release)
#      in their own build dir;
#   2. for each size and each of the generator's two shapes (its plain one and
#      --long: longer detail lines, more lines between records), generates a
#      caller log (fixed seed, CR LF) in a temporary directory with a
#      brindlex.dat, reads it once so the page cache is warm, runs each program
#      once untimed, then runs brindlex, `brindlex_readloop LOG` (a bare loop of
#      512-byte read() calls: the floor of the scan's own reads),
#      `dd if=LOG of=/dev/null bs=512` and an awk program doing the same job
#      (marker and detail lines, keep the last N) in rounds, the order rotating
#      from round to round; prints the median wall time of each, the median of
#      the per-round ratios, MB/s (10^6 bytes per second) and the peak resident
#      memory from /usr/bin/time -v;
#   3. runs brindlex on a copy of examples/board against /bin/true, each timed
#      over a loop of repetitions, alternating, for the start-up cost;
#   4. counts the instructions of brindlex and of the read loop under callgrind
#      (valgrind) on a 20M log of each shape and prints them per log byte: a
#      figure that does not depend on the machine or its load. Each program's
#      start (its run on an empty log: for brindlex mostly the dynamic loader)
#      is counted too, and a second column gives the figure without it, the
#      cost of the scan itself.
#
# On a Raspberry Pi (or any ARM system): run it there, from a checkout, after
# `apt install cmake g++ ninja-build` (and valgrind, else BENCH_CALLGRIND=0); the
# build is the Pi's own, with its NEON kernel. BENCH_SIZES=200M keeps the logs to
# what a small Pi's SD card and memory take in good time.
#
# Settings (environment):
#   BENCH_QUICK=1            same as --quick: small logs, fewer runs
#   BENCH_SIZES="200M 1G"    log sizes, bytes with optional suffix K, M, G (10^3, 10^6, 10^9)
#   BENCH_SHAPES="plain long" the generator's shapes to measure
#   BENCH_RUNS=7             timed rounds per log
#   BENCH_STARTUP_REPS=20    runs per timing in the start-up comparison
#   BENCH_KEEP=10            callers kept (MaxCallers in brindlex.dat), 1 to 20
#   BENCH_BUILD_DIR=DIR      Release build dir (default: <repo>/build-bench-release)
#   BENCH_SKIP_BUILD=1       use the executables already in BENCH_BUILD_DIR
#   BENCH_DIR=DIR            work dir, kept afterwards; logs already generated there
#                            at the same size are reused (default: a temporary dir,
#                            removed at the end)
#   BENCH_BOARD=DIR          the small board (default: <repo>/examples/board)
#   BENCH_HYPERFINE=0        skip the hyperfine cross-check even when it is installed
#   BENCH_CALLGRIND=0        skip the instruction counts
#   BENCH_CALLGRIND_SIZE=20M the log size for the instruction counts
set -u -o pipefail

usage() {
  sed -n '2,/^set -u/p' "${BASH_SOURCE[0]}" | sed -e '$d' -e 's/^# \{0,1\}//'
}

quick=${BENCH_QUICK:-0}
while (($#)); do
  case $1 in
    --quick) quick=1 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run_benchmark.sh: unknown argument: $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ $quick == 1 ]]; then
  sizes=${BENCH_SIZES:-"2M 20M"}
  runs=${BENCH_RUNS:-3}
  startup_reps=${BENCH_STARTUP_REPS:-10}
else
  sizes=${BENCH_SIZES:-"200M 1G"}
  runs=${BENCH_RUNS:-7}
  startup_reps=${BENCH_STARTUP_REPS:-20}
fi
keep=${BENCH_KEEP:-10}
shapes=${BENCH_SHAPES:-"plain long"}
build=${BENCH_BUILD_DIR:-$repo/build-bench-release}
board=${BENCH_BOARD:-$repo/examples/board}

# --- tools ---------------------------------------------------------------

"$repo/scripts/install-deps.sh" bench || exit 1

awk_bin=$(command -v mawk || command -v awk)
awk_name=$(basename "$awk_bin")
time_bin=/usr/bin/time
if [[ ! -x $time_bin ]]; then
  time_bin=
  echo "note: /usr/bin/time is missing, so no peak memory figures (apt-get install time)" >&2
fi

# Microseconds since the epoch in REPLY; bash 5's clock costs no process.
if [[ -n ${EPOCHREALTIME:-} ]]; then
  now_us() { REPLY=${EPOCHREALTIME//[.,]/}; }
else
  now_us() { REPLY=$(($(date +%s%N) / 1000)); }
fi

# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 }
    END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2];
          else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs the command `reps` times with standard streams on /dev/null; sets
# ELAPSED (microseconds per run) and STATUS (the last non-zero exit status, or 0).
time_runs() {
  local reps=$1 i t0 status=0
  shift
  now_us; t0=$REPLY
  for ((i = 0; i < reps; i++)); do
    "$@" >/dev/null 2>&1 </dev/null || status=$?
  done
  now_us
  ELAPSED=$(((REPLY - t0) / reps))
  STATUS=$status
}

# Peak resident memory of one run in KiB, or "n/a".
peak_rss_kib() {
  if [[ -z $time_bin ]]; then echo n/a; return; fi
  "$time_bin" -v -o "$work/time.out" "$@" >/dev/null 2>&1 </dev/null
  awk -F': ' '/Maximum resident set size/ { print $2; found = 1 } END { if (!found) print "n/a" }' \
    "$work/time.out"
}

# --- build ---------------------------------------------------------------

if [[ ${BENCH_SKIP_BUILD:-0} != 1 ]]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  echo "building Release in $build ..." >&2
  mkdir -p "$build"
  build_log=$build/bench-build.log
  if ! cmake -S "$repo" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF -DBRINDLEX_BENCH=ON >"$build_log" 2>&1 ||
     ! cmake --build "$build" --target brindlex brindlex_genlog brindlex_readloop \
       >>"$build_log" 2>&1; then
    echo "run_benchmark.sh: the build failed; see $build_log" >&2
    tail -n 30 "$build_log" >&2
    exit 1
  fi
fi
brindlex=$build/brindlex
genlog=$build/bench/brindlex_genlog
readloop=$build/bench/brindlex_readloop
for exe in "$brindlex" "$genlog" "$readloop"; do
  [[ -x $exe ]] || { echo "run_benchmark.sh: $exe is missing" >&2; exit 1; }
done

# --- work dir ------------------------------------------------------------

# Short 8.3-style names throughout: the program shows and limits DOS paths.
if [[ -n ${BENCH_DIR:-} ]]; then
  work=$BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/brxb.XXX")
  trap 'rm -rf "$work"' EXIT
fi
work=$(cd "$work" && pwd)

cat >"$work/lastcall.awk" <<'EOF'
# The scan's job in awk: the detail line after each marker line becomes an
# entry, the last `keep` entries are written newest first in the report's form.
function fail(why) { print why > "/dev/stderr"; failed = 1; exit 1 }
BEGIN { RS = "\r\n"; ORS = "\r\n"; count = 0 }
want {
  want = 0
  if (length($0) < 27) { fail("short detail line: " $0) }
  s = substr($0, 1, length($0) - 27)
  p = index(s, "called at")
  if (p == 0) { fail("no \"called at\": " $0) }
  tail = length(s) > 20 ? substr(s, length(s) - 19) : s
  e = substr(s, 1, p - 1) "- " tail
  sub(/ +$/, "", e); sub(/^ +/, "", e)
  entry[count % keep] = e "."
  count++
  next
}
substr($0, 1, 8) == "CALLER #" { want = 1 }
END {
  if (failed) exit 1
  if (want) { print "marker line without a detail line" > "/dev/stderr"; exit 1 }
  rule = ""
  for (i = 0; i < 60; i++) rule = rule "\304"
  n = count < keep ? count : keep
  print rule > report
  printf "%15s%s - last %d callers\r\n", "", title, n > report
  print rule > report
  for (i = count - 1; i >= count - n; i--) printf "%14s%s\r\n", "", entry[i % keep] > report
  print rule > report
}
EOF

# brindlex.dat: the log, the report, the title, the callers kept; one per line.
write_settings() {
  printf 'CALLERS.LOG\r\nLASTTEN.TXT\r\nLast callers\r\n%s\r\n' "$keep" >"$1/brindlex.dat"
}

# CMD: the command line of a program, run in a log's directory.
set_command() {
  case $1 in
    brindlex) CMD=("$brindlex") ;;
    readloop) CMD=("$readloop" CALLERS.LOG) ;;
    dd) CMD=(dd if=CALLERS.LOG of=/dev/null bs=512) ;;
    awk) CMD=("$awk_bin" -v keep="$keep" -v title="Last callers" -v report=AWKREPT.TXT
                -f "$work/lastcall.awk" CALLERS.LOG) ;;
    true) CMD=(/bin/true) ;;
  esac
}

# Shows why a program failed: its output of one more run.
show_failure() {
  local name=$1
  set_command "$name"
  echo "  $name failed (exit status $STATUS); its output:" >&2
  "${CMD[@]}" </dev/null 2>&1 | head -c 2000 | cat -v | sed 's/^/    /' >&2
  echo >&2
}

# --- large logs ----------------------------------------------------------

echo
echo "Brindlex scan benchmark: $(uname -srm), $(nproc) CPUs; awk reference: $awk_name"
echo "Work dir: $work; rounds per log: $runs; callers kept: $keep"
echo
# Generates the log of a size and shape in a directory, unless it is there.
generate() {
  local size=$1 shape=$2 dir=$3
  mkdir -p "$dir"
  write_settings "$dir"
  if [[ ! -f $dir/CALLERS.LOG || $(cat "$dir/GENSIZE" 2>/dev/null) != "$size $shape" ]]; then
    echo "generating a $size log ($shape) ..." >&2
    local flags=()
    [[ $shape == long ]] && flags=(--long)
    if ! "$genlog" "${flags[@]}" "$size" "$dir/CALLERS.LOG"; then
      echo "run_benchmark.sh: cannot generate a $shape log of size $size" >&2
      return 1
    fi
    echo "$size $shape" >"$dir/GENSIZE"
  fi
}

printf '%-16s %-14s %10s %10s %10s %10s %9s %13s\n' \
  "log" "program" "median s" "vs loop" "vs dd" "vs $awk_name" "MB/s" "peak RSS KiB"

programs=(brindlex readloop dd awk)
index=0
notes=()
for size in $sizes; do
  for shape in $shapes; do
    index=$((index + 1))
    dir=$work/RUN$index
    generate "$size" "$shape" "$dir" || continue
    bytes=$(stat -c %s "$dir/CALLERS.LOG")
    cd "$dir" || exit 1
    cat CALLERS.LOG >/dev/null

    failed=
    for name in "${programs[@]}"; do
      set_command "$name"
      time_runs 1 "${CMD[@]}"
      if ((STATUS != 0)); then
        show_failure "$name"
        failed+=" $name"
      fi
    done
    if [[ -n $failed ]]; then
      printf '%-16s %-14s %s\n' "$size $shape" "-" "not measured: failed:$failed"
      continue
    fi
    if cmp -s LASTTEN.TXT AWKREPT.TXT; then
      notes+=("$size $shape: brindlex's report and the $awk_name program's are byte for byte the same")
    else
      notes+=("$size $shape: brindlex's report DIFFERS from the $awk_name program's ($dir)")
    fi

    rounds=$dir/rounds.txt
    : >"$rounds"
    for ((r = 0; r < runs; r++)); do
      declare -A took=()
      for ((k = 0; k < ${#programs[@]}; k++)); do
        name=${programs[(r + k) % ${#programs[@]}]}
        set_command "$name"
        time_runs 1 "${CMD[@]}"
        took[$name]=$ELAPSED
      done
      echo "${took[brindlex]} ${took[readloop]} ${took[dd]} ${took[awk]}" >>"$rounds"
    done

    for column in 1 2 3 4; do
      name=${programs[column - 1]}
      set_command "$name"
      rss=$(peak_rss_kib "${CMD[@]}")
      med=$(awk -v c="$column" '{ print $c }' "$rounds" | median)
      vs_loop=$(awk -v c="$column" '{ print $c / $2 }' "$rounds" | median)
      vs_dd=$(awk -v c="$column" '{ print $c / $3 }' "$rounds" | median)
      vs_awk=$(awk -v c="$column" '{ print $c / $4 }' "$rounds" | median)
      label=$name
      [[ $name == readloop ]] && label="read loop 512"
      [[ $name == dd ]] && label="dd bs=512"
      [[ $name == awk ]] && label=$awk_name
      awk -v logname="$([[ $column == 1 ]] && echo "$size $shape")" -v label="$label" -v med="$med" \
          -v vs_loop="$vs_loop" -v vs_dd="$vs_dd" -v vs_awk="$vs_awk" -v bytes="$bytes" \
          -v rss="$rss" 'BEGIN {
        printf "%-16s %-14s %10.3f %10.3f %10.3f %10.3f %9.1f %13s\n",
          logname, label, med / 1e6, vs_loop, vs_dd, vs_awk, bytes / med, rss }'
    done
    cd "$work" || exit 1
  done
done
echo "(vs loop, vs dd, vs $awk_name: the median over the rounds of the ratio within one round;"
echo " loop: brindlex_readloop, a bare loop of 512-byte read() calls)"

# --- start-up cost -------------------------------------------------------

echo
if [[ -f $board/brindlex.dat || -f $board/BRINDLEX.DAT ]]; then
  rm -rf "$work/BOARD"
  cp -R "$board" "$work/BOARD"
  cd "$work/BOARD" || exit 1
  set_command brindlex
  time_runs 1 "${CMD[@]}"
  if ((STATUS != 0)); then
    show_failure brindlex
    echo "start-up: not measured, brindlex failed on the example board"
  else
    rounds=$work/startup.txt
    : >"$rounds"
    for ((r = 0; r < runs; r++)); do
      if ((r % 2 == 0)); then
        time_runs "$startup_reps" "$brindlex"; b=$ELAPSED
        time_runs "$startup_reps" /bin/true; t=$ELAPSED
      else
        time_runs "$startup_reps" /bin/true; t=$ELAPSED
        time_runs "$startup_reps" "$brindlex"; b=$ELAPSED
      fi
      echo "$b $t" >>"$rounds"
    done
    b_med=$(awk '{ print $1 }' "$rounds" | median)
    t_med=$(awk '{ print $2 }' "$rounds" | median)
    ratio=$(awk '{ print $1 / $2 }' "$rounds" | median)
    printf 'Start-up: the example board (%s), %s rounds of %s runs each\n' \
      "$(du -sh . | cut -f1)" "$runs" "$startup_reps"
    printf '%-24s %12s %14s %14s\n' "program" "median ms" "vs /bin/true" "peak RSS KiB"
    printf '%-24s %12s %14.2f %14s\n' "brindlex" "$(awk -v v="$b_med" 'BEGIN { printf "%.3f", v / 1000 }')" \
      "$ratio" "$(peak_rss_kib "$brindlex")"
    printf '%-24s %12s %14.2f %14s\n' "/bin/true" "$(awk -v v="$t_med" 'BEGIN { printf "%.3f", v / 1000 }')" \
      1 "$(peak_rss_kib /bin/true)"
  fi
  cd "$work" || exit 1
else
  echo "start-up: not measured, $board holds no brindlex.dat"
fi

echo
for note in "${notes[@]}"; do echo "$note"; done

# --- instructions per byte ----------------------------------------------

if [[ ${BENCH_CALLGRIND:-1} != 0 ]] && command -v valgrind >/dev/null; then
  cg_size=${BENCH_CALLGRIND_SIZE:-20M}
  echo
  # The start of each program: the same run on an empty log.
  declare -A start_count=()
  dir=$work/CG-empty
  mkdir -p "$dir"
  write_settings "$dir"
  : >"$dir/CALLERS.LOG"
  cd "$dir" || exit 1
  for name in brindlex readloop; do
    set_command "$name"
    valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" "${CMD[@]}" \
      >/dev/null 2>"$dir/callgrind.err" </dev/null
    start_count[$name]=$(awk '/Collected :/ { print $NF }' "$dir/callgrind.err")
  done
  cd "$work" || exit 1
  echo "Instructions under callgrind on a $cg_size log (user space; per byte with the start"
  echo "included, and without it: the start is the same run on an empty log):"
  printf '%-16s %-14s %16s %12s %12s\n' "log" "program" "instructions" "per byte" "less start"
  for name in brindlex readloop; do
    label=$name
    [[ $name == readloop ]] && label="read loop 512"
    printf '%-16s %-14s %16s\n' "empty" "$label" "${start_count[$name]:-n/a}"
  done
  for shape in $shapes; do
    dir=$work/CG-$shape
    generate "$cg_size" "$shape" "$dir" || continue
    bytes=$(stat -c %s "$dir/CALLERS.LOG")
    cd "$dir" || exit 1
    for name in brindlex readloop; do
      set_command "$name"
      valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" "${CMD[@]}" \
        >/dev/null 2>"$dir/callgrind.err" </dev/null
      count=$(awk '/Collected :/ { print $NF }' "$dir/callgrind.err")
      label=$name
      [[ $name == readloop ]] && label="read loop 512"
      if [[ -z $count ]]; then
        printf '%-16s %-14s %16s\n' "$cg_size $shape" "$label" "n/a"
      else
        awk -v logname="$([[ $name == brindlex ]] && echo "$cg_size $shape")" -v label="$label" \
            -v count="$count" -v start="${start_count[$name]:-}" -v bytes="$bytes" 'BEGIN {
          less = start == "" ? "n/a" : sprintf("%.3f", (count - start) / bytes)
          printf "%-16s %-14s %16d %12.3f %12s\n", logname, label, count, count / bytes, less }'
      fi
    done
    cd "$work" || exit 1
  done
elif [[ ${BENCH_CALLGRIND:-1} != 0 ]]; then
  echo
  echo "instructions per byte: not measured, valgrind is missing (apt-get install valgrind)"
fi

# --- optional cross-check ------------------------------------------------

if [[ ${BENCH_HYPERFINE:-1} != 0 ]] && command -v hyperfine >/dev/null; then
  echo
  echo "hyperfine cross-check on the last log:"
  cd "$work/RUN$index" 2>/dev/null &&
    hyperfine --shell=none --warmup 1 --runs "$runs" "$brindlex" "$readloop CALLERS.LOG" \
      "dd if=CALLERS.LOG of=/dev/null bs=512" </dev/null
  cd "$work" || exit 1
fi
exit 0
