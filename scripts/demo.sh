#!/usr/bin/env bash
# The main job, the whole road of a contract: expands the sample contract in
# examples/counter with the library's own expander (printing what the macros
# generate), builds the contract and runs its tests, builds it to WebAssembly
# with Debian's Rust, shows what `contractimport!` makes of that module, and
# builds and tests examples/counter_import, which calls the contract through
# the imported client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh"

cmake --preset default >/dev/null
cmake --build --preset default --target quorvan-expand -j "$(nproc)" >/dev/null
expand=$root/build/default/tools/expand/quorvan-expand

printf '==> examples/counter/src/lib.rs, expanded\n\n'
CARGO_MANIFEST_DIR="$root/examples/counter" "$expand" examples/counter/src/lib.rs

printf '\n==> building and testing the contract\n'
cargo test -p counter --locked --target-dir target/stable

printf '\n==> building the contract to WebAssembly (Debian'"'"'s Rust) and reading its sections\n'
tests/wasm/counter.sh
printf '\n'
cat "${QUORVAN_WASM_TARGET_DIR:-target/wasm}/counter.txt"

import_dir=$root/examples/counter_import
printf '\n==> what contractimport! makes of the module: examples/counter_import/src/lib.rs, one level\n\n'
CARGO_MANIFEST_DIR="$import_dir" "$expand" --one-level examples/counter_import/src/lib.rs

# The full expansion embeds the module's bytes; of the client only its type
# and the signatures of its methods are shown.
printf '\n==> the client that contractclient makes of the imported trait (type and method signatures)\n\n'
CARGO_MANIFEST_DIR="$import_dir" "$expand" examples/counter_import/src/lib.rs |
  awk '/^    pub struct Client</ { body = 1 }
       body { print; if ($0 ~ /^    }$/) body = 0; next }
       /^    impl<.a> Client<.a> \{$/ && !opened { print; opened = 1 }
       /^        pub fn / { sig = 1 }
       sig { if ($0 ~ /\{$/) { sub(/\{$/, "{ ... }"); sig = 0 } print }
       END { if (opened) print "    }" }'

printf '\n==> building and testing examples/counter_import against the native contract\n'
cargo test --manifest-path examples/counter_import/Cargo.toml --locked --target-dir target/stable
