# Sourced by the WebAssembly checks, after they define `fail`: stops unless
# Debian's Rust toolchain, its wasm32 standard library and wabt are installed,
# and the commands in $extra_tools (if set) are on PATH.
# Needs the Debian packages rustc, cargo, libstd-rust-dev-wasm32, wabt.
for tool in /usr/bin/rustc /usr/bin/cargo wasm-validate ${extra_tools:-}; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "$tool not found (apt-get install rustc cargo libstd-rust-dev-wasm32 wabt)"
done
[ -d /usr/lib/rustlib/wasm32-unknown-unknown/lib ] ||
    fail "no wasm32 standard library (apt-get install libstd-rust-dev-wasm32)"
