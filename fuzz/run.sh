#!/usr/bin/env bash
# Builds a fuzz target (clang, ASan + UBSan, the `fuzz` preset) and runs it on
# one core for SECONDS, starting from its seeds in fuzz/seeds/NAME (TARGET
# without `_fuzz`), with the dictionary fuzz/NAME.dict when there is one;
# prints the executions and the findings, and exits 1 when there was one.
#
#   fuzz/run.sh TARGET SECONDS        e.g. fuzz/run.sh macros_fuzz 600
#
# FUZZ_BUILD_DIR picks another build directory than build/fuzz. The corpus
# grown in the run is dropped; findings stay in build/fuzz-findings/TARGET/.
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: fuzz/run.sh TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${FUZZ_BUILD_DIR:-build/fuzz}
seeds=fuzz/seeds/${target%_fuzz}
[[ -d $seeds ]] || { echo "no seeds in $seeds" >&2; exit 2; }

buildlog=$(mktemp)
if ! { cmake --preset fuzz -B "$build" && cmake --build "$build" --target "$target" -j "$(nproc)"; } \
    >"$buildlog" 2>&1; then
  cat "$buildlog"
  rm -f "$buildlog"
  exit 1
fi
rm -f "$buildlog"

findings=$root/build/fuzz-findings/$target
mkdir -p "$findings"
corpus=$(mktemp -d)
log=$corpus.log
trap 'rm -rf "$corpus" "$log"' EXIT
dict=()
[[ -f fuzz/${target%_fuzz}.dict ]] && dict=(-dict="fuzz/${target%_fuzz}.dict")
status=0
start=$SECONDS
"$build/fuzz/$target" -max_total_time="$seconds" -max_len=20000 -timeout=10 "${dict[@]}" \
  -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?

executions=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
echo "$target: ${executions:-?} executions in $((SECONDS - start)) s"
grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 | sed 's/^/  /' || true
if [[ $status -ne 0 ]]; then
  echo "$target: FINDING (exit status $status)"
  grep -E "ERROR|SUMMARY|$target:|runtime error|Test unit written" "$log" | head -n 20 || true
  echo "full log:"
  tail -n 40 "$log"
  exit 1
fi
echo "$target: no findings"
