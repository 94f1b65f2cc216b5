#!/usr/bin/env bash
# Runs fuzz targets over the saved corpus and whatever they find.
#   fuzz/run.sh BUILD_FOLDER SECONDS [TARGET...]   (targets: state map tilesheet controls bitmap font truetype sound
#                                                   png jpeg bmp tga pcx lbm)
# Each target runs for SECONDS (one after the other; FUZZ_PARALLEL=1 runs them all at once),
# reading fuzz/corpus/<target> and adding what it finds to BUILD_FOLDER/runs/<target>/corpus.
# Output goes to BUILD_FOLDER/runs/<target>/log; a crash leaves its input in
# BUILD_FOLDER/runs/<target>/ and fails the run. Extra libFuzzer options: FUZZ_OPTIONS.
set -uo pipefail
build=${1:?usage: fuzz/run.sh BUILD_FOLDER SECONDS [TARGET...]}
seconds=${2:?usage: fuzz/run.sh BUILD_FOLDER SECONDS [TARGET...]}
shift 2
root="$(cd "$(dirname "$0")" && pwd)"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(state map tilesheet controls bitmap font truetype sound png jpeg bmp tga pcx lbm)

run_one() {
  local t=$1 dir="$build/runs/$1"
  mkdir -p "$dir/corpus"
  # shellcheck disable=SC2086
  LSAN_OPTIONS="suppressions=$root/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/" ${FUZZ_OPTIONS:-} "$dir/corpus" "$root/corpus/$t" >"$dir/log" 2>&1
  local status=$?
  local stats
  stats=$(grep -E "^#[0-9]+.*(cov|DONE)" "$dir/log" | tail -1)
  if [ $status -ne 0 ]; then
    echo "fuzz_$t: FAILED (exit $status), see $dir/log:"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$dir/log" | head -5
    return 1
  fi
  echo "fuzz_$t: $stats; $(grep -E "stat::number_of_executed_units" "$dir/log" | awk '{print $2}') runs"
}

failed=0
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  pids=()
  for t in "${targets[@]}"; do run_one "$t" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
else
  for t in "${targets[@]}"; do run_one "$t" || failed=1; done
fi
exit $failed
