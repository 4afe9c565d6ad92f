#!/usr/bin/env bash
# Runs every test: the C++ unit tests (plain and under ASan + UBSan), the Rust
# crates that use the macros (with rustup's stable Rust and Debian's 1.63),
# the compile-fail tests, and the WebAssembly build with its section checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

"$root/scripts/install-deps.sh"

step() { printf '\n==> %s\n' "$*"; }

step "C++ unit tests"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

step "C++ unit tests under ASan + UBSan"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

step "Fuzz target of the spec-section decoder (short run, clang, ASan + UBSan)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target xdr_spec_fuzz -j "$jobs"
corpus=$(mktemp -d)
if ! build/fuzz/fuzz/xdr_spec_fuzz -max_total_time=20 -max_len=20000 -print_final_stats=1 \
    "$corpus" fuzz/seeds/xdr_spec > "$corpus.log" 2>&1; then
  cat "$corpus.log"
  exit 1
fi
grep -E '^stat::number_of_executed_units|^Done' "$corpus.log" || tail -n 3 "$corpus.log"
rm -rf "$corpus" "$corpus.log"

step "Fuzz target of the macro entry, every macro of the table (short run, clang, ASan + UBSan)"
fuzz/run.sh macros_fuzz 20

step "Rust tests (stable toolchain)"
cargo test --workspace --locked --target-dir target/stable

# Compile-fail outputs are the stable compiler's; the oldest supported
# compiler builds the crate and runs the run-time tests. The hand-written
# expansion proof holds a registry static that needs a newer compiler.
step "Rust build and run tests (Debian's Rust 1.63)"
debian_cargo() {
  env RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc TRYBUILD_SKIP=1 \
    /usr/bin/cargo "$@" --locked --target-dir target/debian
}
debian_cargo test --workspace --exclude quorvan_sdk
debian_cargo test -p quorvan_sdk --lib --test host

step "Bridge splicing of macro fragments (benchmark crate's tests)"
(cd bench/bridge && cargo test --locked --target-dir ../../target/bench-bridge)

step "WebAssembly contract and its custom sections"
"$root/tests/wasm/check.sh"

step "all tests passed"
