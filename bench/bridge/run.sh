#!/bin/sh
# Usage: bench/bridge/run.sh [bridge|types]
#   bridge (default): the cost per token of the bridge's round trip against a
#     pure Rust rebuild, measured inside the compiler;
#   types: 100 generated contract types expanded through the core inside the
#     compiler, with the core's share of the whole expansion.
set -e
cd "$(dirname "$0")"
export CARGO_TARGET_DIR="${CARGO_TARGET_DIR:-../../target/bench-bridge}"
export QUORVAN_BENCH_RUN=1
case "${1:-bridge}" in
  bridge) crate=quorvan_bridge_bench_item ;;
  types) crate=quorvan_bridge_bench_types ;;
  *) echo "usage: $0 [bridge|types]" >&2; exit 2 ;;
esac
cargo build --release -p quorvan_bridge_bench_macros
# The figures come from expanding the crate, so expand it anew.
cargo clean --release -p "$crate"
cargo build --release -p "$crate" 2>&1 | grep '^bench'
