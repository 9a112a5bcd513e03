#!/usr/bin/env bash
# Measures what a build costs: tools/buildtime.sh [commit] (default HEAD).
#
# (a) a fresh clone of the commit in a temporary folder runs a cold `make test` with an empty,
#     private compiler cache; (b) a second fresh clone of the same commit, in another folder,
#     runs `make test` with that cache now warm. Both run on BUILDTIME_CORES (default cores 0
#     and 1) with JOBS=BUILDTIME_JOBS (default 2). Prints the wall and CPU time (user + system,
#     of every process the build and the tests started) of each run, split into the build and
#     the test run, the size of its build tree and the cache's hits and misses, then removes the
#     clones and the cache. BUILDTIME_LOGS=folder keeps the logs and ninja's step timings;
#     BUILDTIME_RUNS=a measures the cold run alone.
set -euo pipefail

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse --verify "${1:-HEAD}^{commit}")
cores=${BUILDTIME_CORES:-0,1}
jobs=${BUILDTIME_JOBS:-2}

work=$(mktemp -d "${TMPDIR:-/tmp}/buildtime.XXXXXX")
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR=$work/ccache
export CCACHE_MAXSIZE=30G
mkdir -p "$CCACHE_DIR"

# timed LABEL FOLDER TARGET: runs `make TARGET` in FOLDER on the chosen cores, appends its log,
# prints one line and leaves the wall and CPU seconds in $wall and $cpu.
timed() {
  local label=$1 dir=$2 target=$3 log=$work/$1.log status=0 user sys
  /usr/bin/time -f '%e %U %S' -o "$work/time" \
    taskset -c "$cores" make -C "$dir" "$target" JOBS="$jobs" </dev/null >>"$log" 2>&1 || status=$?
  read -r wall user sys < <(tail -n 1 "$work/time")
  cpu=$(awk "BEGIN { print $user + $sys }")
  printf '    %-5s wall %8.1f s  cpu %8.1f s (user %.1f, sys %.1f)  exit %d\n' \
    "$target" "$wall" "$cpu" "$user" "$sys" "$status"
  if [[ $status -ne 0 ]]; then
    echo "    make $target failed; last lines of the log:"
    tail -n 20 "$log"
  fi
}

# run LABEL FOLDER: clones the commit into FOLDER and times `make build`, then `make test` (the
# tests alone, the build being done), and prints their sum as the figure of `make test`.
run() {
  local label=$1 dir=$2 build_wall build_cpu size
  git clone -q --no-checkout "$repo" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  ccache -z >/dev/null 2>&1 || true
  echo "$label"
  timed "$label" "$dir" build
  build_wall=$wall build_cpu=$cpu
  timed "$label" "$dir" test
  size=$(du -sm "$dir/build" | cut -f1)
  printf '  %s  wall %8.1f s  cpu %8.1f s  build tree %6d MB\n' "$label" \
    "$(awk "BEGIN { print $build_wall + $wall }")" "$(awk "BEGIN { print $build_cpu + $cpu }")" "$size"
  if command -v ccache >/dev/null 2>&1; then
    ccache -s 2>/dev/null | grep -E '^ *(Hits|Misses):' | sed 's/^ */    cache /'
  fi
  if [[ -n ${BUILDTIME_LOGS:-} ]]; then
    mkdir -p "$BUILDTIME_LOGS"
    cp "$work/$label.log" "$BUILDTIME_LOGS/$label.log"
    cp "$dir/build/.ninja_log" "$BUILDTIME_LOGS/$label.ninja_log" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

echo "commit $(git -C "$repo" log -1 --format='%h %s' "$commit")"
echo "cores $cores, JOBS=$jobs, $(date -u '+%F %T') UTC"
run a "$work/first"
if [[ ${BUILDTIME_RUNS:-a b} == *b* ]]; then
  run b "$work/second-clone"
fi
