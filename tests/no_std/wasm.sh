#!/bin/sh
# Builds the no_std contract crate for wasm32-unknown-unknown with Debian's Rust 1.63, fails on
# any warning, and checks that the module is valid and exports its contract functions.
# Output goes to $QUORVAN_WASM_TARGET_DIR (default: target/wasm-no-std at the repository root).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
target=${QUORVAN_WASM_TARGET_DIR:-$root/target/wasm-no-std}

fail() {
    echo "no_std wasm check FAILED: $*" >&2
    exit 1
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$root" && env RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc /usr/bin/cargo build --locked \
    --release --offline --jobs "${CARGO_BUILD_JOBS:-4}" -p quorvan_no_std_tests \
    --target wasm32-unknown-unknown --target-dir "$target") >"$log" 2>&1 ||
    { cat "$log"; fail "the crate does not build"; }
if grep -q '^warning' "$log"; then
    cat "$log"
    fail "the build printed warnings"
fi

module=$target/wasm32-unknown-unknown/release/quorvan_no_std_tests.wasm
wasm-validate "$module" || fail "$module is not a valid module"
for f in pay outcomes fastest; do
    wasm-objdump -x -j Export "$module" | grep -q -e "-> \"$f\"" || fail "no export $f"
done
echo "no_std wasm check passed: $module exports pay, outcomes and fastest"
