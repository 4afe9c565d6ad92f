#!/usr/bin/env bash
# Runs every test: the C++ unit tests (plain and under ASan + UBSan), the Rust
# crates that use the macros (with rustup's stable Rust and Debian's 1.63; an
# edition-2018 crate and a no_std crate among them), the compile-fail tests,
# real cargo runs that check what a rebuild reads again and that nothing
# changed rebuilds nothing, the WebAssembly builds with their section checks,
# and the import of the sample contract's module.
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

step "Fuzz targets, short runs (clang, ASan + UBSan): spec-section decoder, every macro of the table, the import road"
fuzz/run.sh xdr_spec_fuzz 20
fuzz/run.sh macros_fuzz 20
fuzz/run.sh import_fuzz 20

step "Rust tests (stable toolchain)"
cargo test --workspace --locked --target-dir target/stable

# Compile-fail outputs are the stable compiler's; the oldest supported
# compiler builds the crate and runs the run-time tests.
step "Rust build and run tests (Debian's Rust 1.63)"
debian_cargo() {
  env RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc TRYBUILD_SKIP=1 \
    /usr/bin/cargo "$@" --locked --target-dir target/debian
}
debian_cargo test --workspace

step "The edition-2018 crate as a crate of edition 2024 (stable)"
tests/edition2018/as_2024.sh target/stable

step "Fresh imports: after the file that contractimport! or contractfile! reads changes, the next build reads it again (stable and Debian's Rust 1.63)"
tests/import_fresh/check.sh target/stable
env CARGO=/usr/bin/cargo RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc \
  tests/import_fresh/check.sh target/debian

step "Nothing changed, nothing rebuilt: a fresh clone, a detached HEAD, no packed-refs, a packed branch, a worktree, no .git"
tests/no_rebuild/check.sh

# The workspace runs above build the attributes crate with its feature off.
step "Attributes of contract functions: tests/attrs with its feature on (both compilers), and for WebAssembly off and on"
cargo test -p quorvan_attrs_tests --features extra --locked --target-dir target/stable
debian_cargo test -p quorvan_attrs_tests --features extra
"$root/tests/wasm/attrs.sh"

step "Clippy of the sample contract and the attributes crate (rust-version 1.63): no warning"
cargo clippy -p counter -p quorvan_attrs_tests --all-targets --locked --target-dir target/clippy -- -D warnings
cargo clippy -p quorvan_attrs_tests --features extra --all-targets --locked --target-dir target/clippy -- -D warnings

step "Bridge splicing of macro fragments (benchmark crate's tests)"
(cd bench/bridge && cargo test --locked --target-dir ../../target/bench-bridge)

step "WebAssembly contracts (the check contract and the sample contract): exports and custom sections"
"$root/tests/wasm/check.sh"

step "A no_std contract crate for WebAssembly (Debian's Rust 1.63), with no warning"
"$root/tests/no_std/wasm.sh"

# check.sh left the sample contract's module where examples/counter_import
# imports it from.
step "The sample contract imported from its module and called through the imported client"
cargo test --manifest-path examples/counter_import/Cargo.toml --locked --target-dir target/stable
debian_cargo test --manifest-path examples/counter_import/Cargo.toml

step "README's \"Your own contract\": two fresh crates outside the checkout, from the section's files and commands"
"$root/tests/readme/check.sh"

step "all tests passed"
