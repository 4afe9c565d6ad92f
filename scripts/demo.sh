#!/usr/bin/env bash
# The main job, the whole road of a contract: builds the library's expander,
# expands the sample contract in examples/counter (an excerpt on screen, the
# whole expansion in build/demo/), builds the contract and runs its tests,
# builds it to WebAssembly with Debian's Rust, shows what `contractimport!`
# makes of that module, builds and tests examples/counter_import, which calls
# the contract through the imported client, and ends with the module's
# exports and spec and the imported client's methods.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$root/build/demo
expand=$root/build/default/tools/expand/quorvan-expand

tty=0; [ -t 1 ] && tty=1
bold=; plain=
[ $tty -eq 1 ] && { bold=$'\033[1m'; plain=$'\033[0m'; }
step() { printf '\n%s==> %s%s\n' "$bold" "$*" "$plain"; }
note() { printf '    %s\n' "$@"; }

# Prints the top-level items of the expansion on standard input that the
# patterns select, from either layout (rustfmt's or the expander's own): an
# item is every line from the end of the previous one to the first line that
# closes all its brackets and ends in `;` or `}`; the patterns match its first
# line that is no attribute.
#   whole: items printed as they are
#   heads: items of which only that first line is printed
#   sigs:  items of which only the signatures of `pub fn`s are printed, one a
#          line, and of the `try_` methods only the first: under the first
#          line of the first such item, as one block
excerpt() {
  awk -v whole="$1" -v heads="$2" -v sigs="$3" '
    function flush(   i, line) {
      if (n == 0) return
      if (whole != "" && head ~ whole) {
        for (i = 1; i <= n; i++) print buf[i]
      } else if (heads != "" && head ~ heads) {
        line = head
        if (!sub(/[ ]*[{]$/, " { ... }", line)) line = line " ..."
        print line
      } else if (sigs != "" && head ~ sigs) {
        if (!opened++) print head
        for (i = 1; i <= n; i++) signature(buf[i])
      }
      n = 0; head = ""
    }
    function signature(l) {
      if (sig == "" && l !~ /^[ \t]*pub fn /) return
      sub(/^[ \t]+/, "", l)
      # rustfmt breaks a long signature after an opening bracket and before a
      # closing one, with a trailing comma.
      if (l ~ /^[])>]/) sub(/,$/, "", sig)
      if (sig == "" || sig ~ /[[(<]$/ || l ~ /^[])>]/) sig = sig l; else sig = sig " " l
      if (sig !~ /[{]$/) return
      sub(/[ ]*[{]$/, ";", sig)
      if (sig !~ /^pub fn try_/ || !tried) print "    " sig
      if (sig ~ /^pub fn try_/ && !tried++) print "    // ... and a try_ method beside each method"
      sig = ""
    }
    {
      buf[++n] = $0
      if (head == "" && $0 !~ /^[ \t]*#/) head = $0
      s = $0
      gsub(/\\./, "", s); gsub(/"[^"]*"/, "", s); gsub(/'"'"'[^'"'"']'"'"'/, "", s)
      t = s; depth += gsub(/[{([]/, "", t); t = s; depth -= gsub(/[])}]/, "", t)
      if (depth == 0 && s ~ /[;}][ \t]*$/) flush()
    }
    END { flush(); if (opened) print "}" }'
}

"$root/scripts/install-deps.sh"

step "Building the library's expander (quorvan-expand) with CMake"
note "The macros' logic is C++; the expander runs a Rust file's invocations through the"
note "same entry as the compiler and prints the result. Full log: build/demo/cmake.log"
mkdir -p "$out"
cmake --preset default >"$out/cmake.log" 2>&1 || { tail -n 30 "$out/cmake.log"; exit 1; }
# One line per finished target; between them, on a terminal, the file being
# compiled, overwritten in place, and elsewhere a line per tenth of the build.
cmake --build --preset default --target quorvan-expand -j "$(nproc)" 2>&1 |
  tee -a "$out/cmake.log" |
  awk -v tty=$tty '
    /^\[ *[0-9]+%\] Built target / { if (tty) printf "\r\033[K"; print "    " $0; fflush(); next }
    /^\[ *[0-9]+%\] / {
      l = $0; sub(/CXX object /, "", l); sub(/CMakeFiles\/[^\/]*\.dir\//, "", l); sub(/\.o$/, "", l)
      if (tty) { printf "\r\033[K    %s", substr(l, 1, 70); fflush(); next }
      p = substr(l, 2, 3) + 0
      if (int(p / 10) > tenth) { tenth = int(p / 10); print "    " l; fflush() }
    }
    END { if (tty) printf "\r\033[K" }' ||
  { tail -n 30 "$out/cmake.log"; exit 1; }

expanded=$out/counter.expanded.rs
step "Expanding examples/counter/src/lib.rs"
CARGO_MANIFEST_DIR="$root/examples/counter" "$expand" examples/counter/src/lib.rs >"$expanded"
note "The whole expansion ($(wc -l <"$expanded") lines) is in ${expanded#"$root"/}. Excerpts:"
printf '\n// A contract type: the struct as written, its spec entry (a static in the\n'
printf '// contractspecv0 section), and its conversions to and from host and XDR values.\n'
excerpt '(struct|enum) Count[^A-Za-z0-9_]|__SPEC_XDR_TYPE_COUNT[^A-Za-z0-9_]' \
  '[ <&]Count[ >{]' '' <"$expanded"
printf '\n// One contract function'"'"'s wrappers: the exported entry point (invoke_raw_extern) and\n'
printf '// the forms the test registry and the client call.\n'
excerpt 'mod __increment [{]' '' '' <"$expanded"
printf '\n// The client that #[contract] and #[contractimpl] generate: its methods'"'"' signatures.\n'
excerpt 'struct CounterClient' '' 'impl ?< ?'"'"'a ?> CounterClient' <"$expanded"

step "Building the contract and running its tests (cargo, stable Rust)"
note "Each test registers the contract at an address of the SDK test double's Env and"
note "calls it through the generated CounterClient."
cargo test -p counter --locked --target-dir target/stable

step "Building the contract to WebAssembly (Debian's Rust 1.63) and reading its sections"
note "tests/wasm/counter.sh builds with a contract's release profile and checks the module's"
note "exports and custom sections; it leaves the module in examples/counter_import/wasm/."
tests/wasm/counter.sh

import_dir=$root/examples/counter_import
step "What contractimport! makes of the module (examples/counter_import/src/lib.rs, one level)"
CARGO_MANIFEST_DIR="$import_dir" "$expand" --one-level examples/counter_import/src/lib.rs

step "Building and testing examples/counter_import: the native contract called through the imported client"
cargo test --manifest-path examples/counter_import/Cargo.toml --locked --target-dir target/stable

step "The module: its exports, and its metadata and spec entry by entry"
cat "${QUORVAN_WASM_TARGET_DIR:-target/wasm}/counter.txt"

# The full expansion of the import embeds the module's bytes; of the client
# only its type and the signatures of its methods are shown.
step "The client that contractclient makes of the imported trait"
CARGO_MANIFEST_DIR="$import_dir" "$expand" examples/counter_import/src/lib.rs >"$out/counter_import.expanded.rs"
awk '/^pub mod imported/ { on = 1; next } on && /^}/ { on = 0 } on { sub(/^    /, ""); print }' \
  "$out/counter_import.expanded.rs" |
  excerpt '' 'struct Client[^A-Za-z0-9_]' 'impl ?< ?'"'"'a ?> Client ?<'
note "" "The whole expansion of the import is in ${out#"$root"/}/counter_import.expanded.rs."
