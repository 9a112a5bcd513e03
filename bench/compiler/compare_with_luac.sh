#!/usr/bin/env bash
# Times krcompile and luac5.4 on the same generated program (KRScript with its includes, and the
# same functions in one Lua file, since luac5.4 takes the whole program as one file) and prints
# the medians of several runs, the source lines per second of each and their ratio. The runs
# alternate (one of each compiler per round), so a change in the machine's load weighs on both.
#   bench/compiler/compare_with_luac.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
tool="$build/bench/compiler/compiler_comparison"
krcompile="$build/tools/krcompile/krcompile"
if ! command -v luac5.4 >/dev/null 2>&1; then
  echo "compare_with_luac: luac5.4 is missing (make bench installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" generate "$work"
mkdir -p "$work/out"
script_lines=$(cat "$work"/krscript/cmppart*.kss "$work/krscript/cmpmain.kss" | wc -l)
lua_lines=$(wc -l < "$work/lua/program.lua")

kr_command=("$krcompile" --spec "$work/krscript/cmpspec.kss" --out "$work/out" "$work/krscript" cmpmain)
lua_command=(luac5.4 -o "$work/out/program.luac" "$work/lua/program.lua")
: > "$work/kr_runs"
: > "$work/lua_runs"
for ((round = 0; round < runs; ++round)); do
  "$tool" time 1 "${kr_command[@]}" >> "$work/kr_runs"
  "$tool" time 1 "${lua_command[@]}" >> "$work/lua_runs"
done

# Median of column 1 (seconds) and of column 2 (peak KB) of a file of runs.
medians() {
  local seconds peak
  seconds=$(cut -d' ' -f1 "$1" | sort -g | awk '{ v[NR] = $1 } END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  peak=$(cut -d' ' -f2 "$1" | sort -n | awk '{ v[NR] = $1 } END {
    printf "%d\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  echo "$seconds $peak"
}
read -r kr_seconds kr_peak < <(medians "$work/kr_runs")
read -r lua_seconds lua_peak < <(medians "$work/lua_runs")

awk -v kt="$kr_seconds" -v kp="$kr_peak" -v kl="$script_lines" \
    -v lt="$lua_seconds" -v lp="$lua_peak" -v ll="$lua_lines" -v runs="$runs" 'BEGIN {
  printf "Compiler comparison, medians of %d runs\n", runs
  printf "  %-10s %8s %10s %14s %12s\n", "compiler", "lines", "seconds", "lines/s", "peak KB"
  printf "  %-10s %8d %10.4f %14.0f %12d\n", "krcompile", kl, kt, kl / kt, kp
  printf "  %-10s %8d %10.4f %14.0f %12d\n", "luac5.4", ll, lt, ll / lt, lp
  printf "  krcompile / luac5.4 lines per second: %.2f\n", (kl / kt) / (ll / lt)
}'
