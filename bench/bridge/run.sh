#!/bin/sh
# Prints the cost per token of the bridge's round trip against a pure Rust
# rebuild, measured inside the compiler. Usage: bench/bridge/run.sh
set -e
cd "$(dirname "$0")"
export CARGO_TARGET_DIR="${CARGO_TARGET_DIR:-../../target/bench-bridge}"
export QUORVAN_BENCH_RUN=1
cargo build --release -p quorvan_bridge_bench_macros
# The figures come from expanding the item crate, so expand it anew.
cargo clean --release -p quorvan_bridge_bench_item
cargo build --release -p quorvan_bridge_bench_item 2>&1 | grep '^bench'
