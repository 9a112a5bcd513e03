#!/usr/bin/env bash
# Runs libFuzzer targets, a few at a time, each for a fixed time from its seed corpus and its
# regression inputs, and prints executions per second and coverage of each.
#
#   fuzz/run-fuzzers.sh FUZZ_BUILD_FOLDER SEED_CORPUS_FOLDER SECONDS [TARGET...]
#
# New inputs found are kept in FUZZ_BUILD_FOLDER/fuzz/work/<target>/ (reused by the next run),
# findings (crashes, leaks, timeouts, memory blow-ups) in FUZZ_BUILD_FOLDER/fuzz/findings/<target>/,
# logs in FUZZ_BUILD_FOLDER/fuzz/logs/. FUZZ_JOBS targets run at once (default 3). The status is
# non-zero when any target reported a finding.
set -uo pipefail
build=$1 seeds=$2 seconds=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets < <(cd "$here/targets" && ls ./*_fuzz.cpp | sed 's|^\./||; s|_fuzz\.cpp$||')
fi
jobs=${FUZZ_JOBS:-3}
out=$build/fuzz
mkdir -p "$out/logs"

scratch_parent() {
  if [[ -d /dev/shm && -w /dev/shm ]]; then echo /dev/shm; else echo "${TMPDIR:-/tmp}"; fi
}

run_one() {
  local name=$1
  local binary=$out/fuzz_$name
  local work=$out/work/$name findings=$out/findings/$name
  mkdir -p "$work" "$findings"
  if [[ ! -x $binary ]]; then
    echo "$name: not built" >"$out/logs/$name.log"
    return 1
  fi
  # Each run has a temporary folder of its own; the targets write nowhere else.
  local scratch status
  local inputs=("$work" "$seeds/$name")
  [[ -d $here/regressions/$name ]] && inputs+=("$here/regressions/$name")
  # In memory where the machine has it: the targets write their input's files for every input,
  # and the settings writer syncs each file it stores.
  scratch=$(mktemp -d -p "$(scratch_parent)")
  TMPDIR=$scratch "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    "${inputs[@]}" >"$out/logs/$name.log" 2>&1
  status=$?
  rm -rf "$scratch"
  return $status
}
export -f run_one scratch_parent
export out seeds seconds here

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

status=0
printf '%-10s %10s %8s %8s %8s  %s\n' target exec/s cov ft corpus result
for name in "${targets[@]}"; do
  log=$out/logs/$name.log
  stats=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$stats")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$stats")
  corp=$(sed -n 's/.*corp: \([0-9]*\).*/\1/p' <<<"$stats")
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if ls "$out/findings/$name"/* >/dev/null 2>&1 || ! grep -q 'Done [0-9]* runs' "$log"; then
    result="FINDING (see $log)"
    status=1
  else
    result=ok
  fi
  printf '%-10s %10s %8s %8s %8s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done
exit $status
