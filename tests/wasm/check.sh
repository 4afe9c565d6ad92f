#!/bin/sh
# Builds the check contract for wasm32-unknown-unknown with Debian's Rust toolchain and reads its
# exports and contract sections back, then does the same for the sample contract (counter.sh).
# Needs the Debian packages rustc, cargo, libstd-rust-dev-wasm32, wabt.
# Output goes to $QUORVAN_WASM_TARGET_DIR (default: target/wasm at the repository root); cargo
# runs $CARGO_BUILD_JOBS jobs (default 6).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
target=${QUORVAN_WASM_TARGET_DIR:-$here/../../target/wasm}

fail() {
    echo "wasm check FAILED: $*" >&2
    exit 1
}

. "$here/tools.sh"

mkdir -p "$target"
target=$(cd "$target" && pwd)
module=$target/wasm32-unknown-unknown/release/quorvan_wasm_check.wasm
(cd "$here" && env RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc /usr/bin/cargo build \
    --release --offline --jobs "${CARGO_BUILD_JOBS:-6}" --target wasm32-unknown-unknown \
    --target-dir "$target") ||
    fail "the contract does not build"

wasm-validate "$module" || fail "$module is not a valid module"

/usr/bin/rustc --edition 2021 -O "$here/sections.rs" -o "$target/sections" ||
    fail "the section reader does not build"
"$target/sections" "$module" >"$target/sections.txt" || fail "the contract sections do not decode"

# The built-in meta values depend on the toolchain and the revision; the rest is fixed.
grep -v '^meta rs' "$target/sections.txt" | sort >"$target/sections.got"
sort "$here/expected_sections.txt" >"$target/sections.want"
diff -u "$target/sections.want" "$target/sections.got" ||
    fail "the contract sections differ from expected_sections.txt"
rsver=$(/usr/bin/rustc --version | cut -d' ' -f2)
grep -qx "meta rsver=$rsver" "$target/sections.txt" || fail "no meta entry rsver=$rsver"
grep -Eqx 'meta rssdkver=[0-9]+\.[0-9]+\.[0-9]+#[0-9a-f]{40}' "$target/sections.txt" ||
    fail "no well-formed meta entry rssdkver"

specs=$(grep -c '^spec ' "$target/sections.txt")
metas=$(grep -c '^meta ' "$target/sections.txt")
echo "wasm check passed: $specs spec and $metas meta entries read back from $module"

QUORVAN_WASM_TARGET_DIR=$target "$here/counter.sh"
