#!/usr/bin/env bash
# The suite on a loaded machine: tools/stressrun.sh [RUNS] [BUILD_DIR] (default 5 runs of build/).
#
# Starts as many busy processes as the machine has processors, then runs the whole suite of the
# built folder RUNS times at `ctest -j $(nproc)` beside them, the real-input groups included; the
# busy processes end with the script. A folder configured with the sanitizers (its CMakeCache.txt
# has KR_SANITIZE=ON) runs with the sanitized run's environment. Prints one line a run and exits
# non-zero when a run failed; each run's log is kept in BUILD_DIR/stressrun-N.log.
set -uo pipefail

runs=${1:-5}
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
build=$(cd "${2:-$repo/build}" && pwd)
cores=$(nproc)

environment=(QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1)
if grep -q '^KR_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  environment+=(ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
    LSAN_OPTIONS=suppressions=$repo/tools/lsan-suppressions.txt UBSAN_OPTIONS=print_stacktrace=1)
fi

busy=()
trap 'kill "${busy[@]}" 2>/dev/null' EXIT
for _ in $(seq "$cores"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done

failed=0
for run in $(seq "$runs"); do
  log=$build/stressrun-$run.log
  start=$(date +%s)
  (cd "$build" && env "${environment[@]}" ctest -j "$cores" --output-on-failure) >"$log" 2>&1
  status=$?
  summary=$(grep -E 'tests passed|tests failed' "$log" | tail -n 1)
  echo "run $run: ${summary:-no summary}, $(( $(date +%s) - start )) s, load $(cut -d' ' -f1 /proc/loadavg)"
  if [ "$status" -ne 0 ]; then
    failed=1
    grep -E '^\s+[0-9]+ - ' "$log"
  fi
done
exit $failed
