#!/usr/bin/env bash
# The main job: expands the sample contract in examples/counter with the
# library's own expander (printing what the macros generate), then builds the
# contract with cargo and runs its tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh"

cmake --preset default >/dev/null
cmake --build --preset default --target quorvan-expand -j "$(nproc)" >/dev/null

printf '==> examples/counter/src/lib.rs, expanded\n\n'
CARGO_MANIFEST_DIR="$root/examples/counter" build/default/tools/expand/quorvan-expand \
  examples/counter/src/lib.rs

printf '\n==> building and testing the contract\n'
cargo test -p counter --target-dir target/stable
