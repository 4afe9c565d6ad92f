#!/usr/bin/env bash
# Clean-build cost of the macro crate against a macro crate on syn + quote +
# proc-macro2 (bench/build_cost/syn_stack, Debian's packaged crates). Each
# build starts from an empty target directory; both are built on all cores
# and pinned to two (taskset -c 0,1), alternately, RUNS times each (default
# 3), and the medians are printed with the ratios.
#
# Usage: bench/build_cost/run.sh [RUNS]
# Environment: CARGO (default: cargo on PATH), TWO_CPUS (default 0,1).
# CXX and CXXFLAGS reach the crate's build script as in any build (another
# compiler, or an optimisation level, since the last -O given counts).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-3}
cargo=${CARGO:-cargo}
two=${TWO_CPUS:-0,1}
# The offline registry is configured in the repository's .cargo/config.toml.
cd "$root"
work="$root/target/build-cost"
mkdir -p "$work"

# build NAME CPUS: one clean build; appends "wall cpu" to $work/NAME.times.
build() {
  local name=$1 cpus=$2 dir pin=()
  dir="$work/$name-target"
  rm -rf "$dir"
  [ "$cpus" = all ] || pin=(taskset -c "$cpus")
  case $name in
    syn*) set -- "${pin[@]}" "$cargo" build --locked --offline --quiet \
            --manifest-path "$here/syn_stack/Cargo.toml" --target-dir "$dir" ;;
    core*) set -- "${pin[@]}" "$cargo" build --locked --offline --quiet \
             --manifest-path "$root/Cargo.toml" -p quorvan_sdk_macros --target-dir "$dir" ;;
  esac
  /usr/bin/time -f '%e %U %S' -o "$work/time.out" "$@"
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time.out" >> "$work/$name.times"
  rm -rf "$dir"
}

median() { # FILE COLUMN
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

rm -f "$work"/*.times
for ((i = 1; i <= runs; i++)); do
  for name in syn-all core-all syn-two core-two; do
    case $name in *-all) build "$name" all ;; *) build "$name" "$two" ;; esac
  done
  printf 'run %d of %d done\n' "$i" "$runs" >&2
done

syn_wall=$(median "$work/syn-all.times" 1)
syn_cpu=$(median "$work/syn-all.times" 2)
syn_two=$(median "$work/syn-two.times" 1)
core_wall=$(median "$work/core-all.times" 1)
core_cpu=$(median "$work/core-all.times" 2)
core_two=$(median "$work/core-two.times" 1)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cores=$(nproc)
printf '\nClean builds, median of %d; CPU is user + sys of the all-core build.\n\n' "$runs"
printf '| | wall, %s cores | CPU | wall, 2 cores (taskset -c %s) |\n' "$cores" "$two"
printf '|---|---|---|---|\n'
printf '| syn + quote + proc-macro2 | %s s | %s s | %s s |\n' "$syn_wall" "$syn_cpu" "$syn_two"
printf '| quorvan_sdk_macros | %s s | %s s | %s s |\n' "$core_wall" "$core_cpu" "$core_two"
printf '| ratio | %s | %s | %s |\n' "$(ratio "$core_wall" "$syn_wall")" \
  "$(ratio "$core_cpu" "$syn_cpu")" "$(ratio "$core_two" "$syn_two")"
