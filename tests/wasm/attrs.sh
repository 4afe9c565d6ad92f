#!/bin/sh
# Builds tests/attrs, a contract with functions switched by a feature and functions that carry
# attributes of their own, for wasm32-unknown-unknown with Debian's Rust toolchain, once without
# and once with its feature "extra", and checks each module's exports and contract sections
# against expected_attrs.txt and expected_attrs_extra.txt: a function switched off has neither
# an export nor a spec entry.
# Needs the Debian packages rustc, cargo, libstd-rust-dev-wasm32, wabt.
# Output goes to $QUORVAN_WASM_TARGET_DIR (default: target/wasm at the repository root); cargo
# runs $CARGO_BUILD_JOBS jobs (default 6).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
target=${QUORVAN_WASM_TARGET_DIR:-$root/target/wasm}

fail() {
    echo "attrs wasm check FAILED: $*" >&2
    exit 1
}

. "$here/tools.sh"

mkdir -p "$target"
target=$(cd "$target" && pwd)
module=$target/wasm32-unknown-unknown/release/quorvan_attrs_tests.wasm
/usr/bin/rustc --edition 2021 -O "$here/sections.rs" -o "$target/sections" ||
    fail "the section reader does not build"

for features in "" extra; do
    expected=$here/expected_attrs${features:+_$features}.txt
    (cd "$root" && env RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc \
        CARGO_PROFILE_RELEASE_OPT_LEVEL=s CARGO_PROFILE_RELEASE_CODEGEN_UNITS=1 \
        CARGO_PROFILE_RELEASE_STRIP=debuginfo \
        /usr/bin/cargo build -p quorvan_attrs_tests --release --locked --offline \
        --features "$features" --jobs "${CARGO_BUILD_JOBS:-6}" \
        --target wasm32-unknown-unknown --target-dir "$target") ||
        fail "the contract does not build (features: '$features')"
    wasm-validate "$module" || fail "$module is not a valid module (features: '$features')"
    "$target/sections" "$module" | grep -v '^meta rs' >"$target/attrs.txt" ||
        fail "the contract sections do not decode (features: '$features')"
    diff -u "$expected" "$target/attrs.txt" ||
        fail "the contract's exports and sections differ from $(basename "$expected")"
    echo "attrs wasm check passed (features: '$features'): $(grep -c '^export func' "$target/attrs.txt") functions exported"
done
