#!/usr/bin/env bash
# Measures what a build costs: tools/buildtime.sh [commit] (default HEAD).
#
# (a) a fresh clone of the commit in a temporary folder runs a cold `make test` with an empty,
#     private compiler cache; (b) a second fresh clone of the same commit, in another folder,
#     runs `make test` with that cache now warm. Both run on BUILDTIME_CORES (default cores 0
#     and 1) with JOBS=BUILDTIME_JOBS (default 2). Prints the wall and CPU time (user + system,
#     of every process the build and the tests started) of each run and the size of its build
#     tree, then removes the clones and the cache. BUILDTIME_LOGS=folder keeps the two logs.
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

# run LABEL FOLDER: clones the commit into FOLDER, times `make test` there, prints one line.
run() {
  local label=$1 dir=$2 log=$work/$1.log status=0
  git clone -q --no-checkout "$repo" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  ccache -z >/dev/null 2>&1 || true
  /usr/bin/time -f '%e %U %S' -o "$work/$label.time" \
    taskset -c "$cores" make -C "$dir" test JOBS="$jobs" </dev/null >"$log" 2>&1 || status=$?
  local wall user sys size
  read -r wall user sys < <(tail -n 1 "$work/$label.time")
  size=$(du -sm "$dir/build" | cut -f1)
  printf '%s  wall %8.1f s  cpu %8.1f s (user %.1f, sys %.1f)  build tree %6d MB  exit %d\n' \
    "$label" "$wall" "$(awk "BEGIN { print $user + $sys }")" "$user" "$sys" "$size" "$status"
  if command -v ccache >/dev/null 2>&1; then
    ccache -s 2>/dev/null | grep -E '^ *(Hits|Misses):' | sed 's/^ */    cache /'
  fi
  if [[ -n ${BUILDTIME_LOGS:-} ]]; then
    mkdir -p "$BUILDTIME_LOGS" && cp "$log" "$BUILDTIME_LOGS/$label.log"
  fi
  [[ $status -eq 0 ]] || { echo "    make test failed; last lines of the log:"; tail -n 20 "$log"; }
  rm -rf "$dir"
}

echo "commit $(git -C "$repo" log -1 --format='%h %s' "$commit")"
echo "cores $cores, JOBS=$jobs, $(date -u '+%F %T') UTC"
run "(a) cold" "$work/first"
run "(b) warm" "$work/second-clone"
