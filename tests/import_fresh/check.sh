#!/usr/bin/env bash
# Real cargo runs of a crate that imports a module with contractimport! and
# embeds a file with contractfile!: after the module is swapped for another
# one, the next build expands the import again and embeds the new module;
# after the embedded file is rewritten, the next build checks its digest
# again and fails; with nothing changed, a build compiles nothing.
#
#   tests/import_fresh/check.sh [TARGET_DIR]
#
# The crate is written to a temporary directory; cargo is the one on PATH,
# or $CARGO (with $RUSTC) for another toolchain. TARGET_DIR defaults to
# target/import-fresh at the repository root.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
target=${1:-$root/target/import-fresh}
cargo=${CARGO:-cargo}
modules=$root/testdata/expand/modules

fail() {
  echo "import freshness check FAILED: $*" >&2
  exit 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
crate=$tmp/importer
mkdir -p "$crate/src" "$crate/.cargo" "$target"
target=$(cd "$target" && pwd)
cp "$root/.cargo/config.toml" "$crate/.cargo/config.toml"
cat >"$crate/Cargo.toml" <<EOF
[package]
name = "importer"
version = "0.1.0"
edition = "2021"
rust-version = "1.63"
publish = false

[dependencies]
quorvan_sdk = { path = "$root/tests/sdk" }

[workspace]
EOF

cp "$modules/data.bin" "$crate/data.bin"
digest=$(sha256sum "$crate/data.bin" | cut -d' ' -f1)
cat >"$crate/src/main.rs" <<EOF
mod imported {
    quorvan_sdk::contractimport!(file = "module.wasm");
}

const DATA: &[u8] = quorvan_sdk::contractfile!(file = "data.bin", sha256 = "$digest");

fn main() {
    println!("{} {}", imported::WASM.len(), DATA.len());
}
EOF

log=$tmp/build.log
build() {
  (cd "$crate" && "$cargo" build -v --target-dir "$target") >"$log" 2>&1
}
show_log() {
  sed 's/^/    /' "$log" >&2
}
# Builds and checks that the program prints the sizes of module.wasm and
# data.bin, and that its build raised no warning.
build_and_run() {
  build || { show_log; fail "$1: the crate does not build"; }
  if grep -q '^warning' "$log"; then
    show_log
    fail "$1: the build warns"
  fi
  local want got
  want="$(stat -c %s "$crate/module.wasm") $(stat -c %s "$crate/data.bin")"
  got=$("$target/debug/importer")
  [ "$got" = "$want" ] || fail "$1: the program embeds $got bytes, the files hold $want"
  echo "ok: $1"
}
# Builds and checks that cargo compiled nothing of the crate.
build_fresh() {
  build || { show_log; fail "$1: the crate does not build"; }
  if grep -E '^ *(Compiling|Running) ' "$log" | grep -q .; then
    show_log
    fail "$1: a build with nothing changed compiled again"
  fi
  grep -q 'Fresh importer' "$log" || { show_log; fail "$1: cargo did not report the crate fresh"; }
  echo "ok: $1"
}

cp "$modules/two_specs.wasm" "$crate/module.wasm"
build_and_run "first build"
build_fresh "second build, nothing changed"

# Another module: another function, and a type.
PYTHONDONTWRITEBYTECODE=1 python3 - "$modules" "$crate/module.wasm" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make
spec = make.function("second", [("a", make.U32)], make.U32) + make.struct_("Point", [("x", make.I32)])
with open(sys.argv[2], "wb") as f:
    f.write(make.HEADER + make.custom("contractspecv0", spec))
PY
build_and_run "after the imported module was swapped"
build_fresh "again, nothing changed"

printf 'x' >>"$crate/data.bin"
if build; then
  show_log
  fail "after the embedded file changed, the build still succeeds with its old bytes"
fi
new=$(sha256sum "$crate/data.bin" | cut -d' ' -f1)
grep -q "sha256 does not match, expected: $new" "$log" ||
  { show_log; fail "after the embedded file changed, the build did not check it again"; }
echo "ok: a rewritten embedded file is checked again"

cp "$modules/data.bin" "$crate/data.bin"
build_and_run "with the embedded file restored"
build_fresh "again, nothing changed"
