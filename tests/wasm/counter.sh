#!/bin/sh
# Builds the sample contract examples/counter for wasm32-unknown-unknown with Debian's Rust
# toolchain, checks its exports and contract sections against expected_counter.txt (in module
# order), and hands the module to examples/counter_import, which imports it: wasm/counter.wasm
# beside that crate's manifest, and wasm/pinned.rs, the import pinned by the module's digest.
# Needs the Debian packages rustc, cargo, libstd-rust-dev-wasm32, wabt.
# Output goes to $QUORVAN_WASM_TARGET_DIR (default: target/wasm at the repository root); cargo
# runs $CARGO_BUILD_JOBS jobs (default 6).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
target=${QUORVAN_WASM_TARGET_DIR:-$root/target/wasm}
import_dir=$root/examples/counter_import/wasm

fail() {
    echo "counter wasm check FAILED: $*" >&2
    exit 1
}

extra_tools=sha256sum
. "$here/tools.sh"

# A failed build or check must not leave an older module behind for the importer.
rm -f "$import_dir/counter.wasm" "$import_dir/pinned.rs"
mkdir -p "$target"
target=$(cd "$target" && pwd)
module=$target/wasm32-unknown-unknown/release/counter.wasm
# The release profile of a contract: small, and one code unit, so that the linker meets the
# spec statics in the order in which the source declares them.
(cd "$root" && env RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc \
    CARGO_PROFILE_RELEASE_OPT_LEVEL=s CARGO_PROFILE_RELEASE_CODEGEN_UNITS=1 \
    CARGO_PROFILE_RELEASE_STRIP=debuginfo \
    /usr/bin/cargo build -p counter --release --locked --offline \
    --jobs "${CARGO_BUILD_JOBS:-6}" --target wasm32-unknown-unknown --target-dir "$target") ||
    fail "the contract does not build"

wasm-validate "$module" || fail "$module is not a valid module"

/usr/bin/rustc --edition 2021 -O "$here/sections.rs" -o "$target/sections" ||
    fail "the section reader does not build"
"$target/sections" "$module" >"$target/counter.txt" || fail "the contract sections do not decode"
diff -u "$here/expected_counter.txt" "$target/counter.txt" ||
    fail "the contract's exports and sections differ from expected_counter.txt"

mkdir -p "$import_dir"
cp "$module" "$import_dir/counter.wasm"
digest=$(sha256sum "$module" | cut -d' ' -f1)
cat >"$import_dir/pinned.rs" <<EOF
// Written by tests/wasm/counter.sh: the import of the module it built, pinned by its digest.
quorvan_sdk::contractimport!(file = "wasm/counter.wasm", sha256 = "$digest");
EOF

specs=$(grep -c '^spec ' "$target/counter.txt")
exports=$(grep -c '^export func ' "$target/counter.txt")
echo "counter wasm check passed: $exports functions exported and $specs spec entries, in order;" \
    "module (sha256 $digest) handed to examples/counter_import"
