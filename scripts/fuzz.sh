#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (the preset "fuzz": clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each target for SECONDS, all at once,
# on a copy of its committed corpus, so that the committed corpus never grows.
# Inputs under fuzz/regressions/<target>/ are replayed first.
#
# Usage: scripts/fuzz.sh SECONDS [target...]   (default: every target)
# Environment: BRINDLEX_FUZZ_BUILD, the build directory (default build/fuzz).
#
# Prints each target's executions, executions per second and coverage (cov:,
# ft:) from its final stats. Exits non-zero on any crash, leak, timeout,
# out-of-memory, sanitizer report or broken invariant; the input that caused
# it is kept under <build>/fuzz-artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(config_fuzz log_fuzz file_name_fuzz run_fuzz)
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [target...]   targets: ${all_targets[*]}" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$target" ]; then
    echo "unknown fuzz target: $target (known: ${all_targets[*]})" >&2
    exit 2
  fi
done

build=${BRINDLEX_FUZZ_BUILD:-build/fuzz}
# The preset's other targets are not needed here; only the fuzz targets are built.
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"

# Sanitizer reports stop the process, leaks are looked for at every input's end.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
report_pattern='ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|invariant broken|SUMMARY: '
found_report() { grep -q -E "$report_pattern" "$1"; }
# The report of a failure: the log from its first sign on, or the log's end.
show_failure() {
  if found_report "$1"; then
    awk -v pattern="$report_pattern" '$0 ~ pattern { shown = 1 } shown' "$1" | head -n 80 >&2
  else
    tail -n 40 "$1" >&2
  fi
}

for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  shopt -s nullglob
  regressions=("fuzz/regressions/$target"/*)
  shopt -u nullglob
  if [ ${#regressions[@]} -gt 0 ]; then
    log="$work/$target.regressions.log"
    if ! "$binary" -timeout=10 -rss_limit_mb=2048 "${regressions[@]}" >"$log" 2>&1 ||
        found_report "$log"; then
      echo "== $target: a regression input fails again" >&2
      show_failure "$log"
      failed=1
    fi
  fi
done
[ "$failed" -eq 0 ] || exit 1

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target" "$artifacts/$target"
  cp -R "fuzz/corpus/$target/." "$work/$target/"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target/" "$work/$target" \
    >"$work/$target.log" 2>&1 &
  pids+=($!)
done

for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$work/$target.log"
  status=0
  wait "${pids[$i]}" || status=$?
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  stat() { sed -n "s/^stat::$1:[[:space:]]*//p" "$log" | tail -n 1; }
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corp=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$done_line")
  printf '== %-15s runs: %s  exec/s: %s  cov: %s  ft: %s  corpus: %s  peak rss: %s MB\n' \
    "$target" "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" \
    "${cov:-?}" "${ft:-?}" "${corp:-?}" "$(stat peak_rss_mb)"
  if [ "$status" -ne 0 ] || [ -z "$done_line" ] || found_report "$log"; then
    echo "== $target FAILED (exit status $status):" >&2
    show_failure "$log"
    echo "== the inputs that failed are in $artifacts/$target/" >&2
    failed=1
  fi
done
exit "$failed"
