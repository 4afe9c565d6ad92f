#!/usr/bin/env bash
# Builds and tests the edition-2018 crate once more as a crate of edition 2024
# (current cargo only: Debian's cargo reads no such manifest), outside the
# workspace, and fails on any warning.
# Usage: tests/edition2018/as_2024.sh [TARGET_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
target=$(realpath -m "${1:-$root/target/stable}")
# Below the checkout, so that its .cargo/config.toml (Debian's crates) applies.
crate=$root/target/edition2024
rm -rf "$crate"
mkdir -p "$crate/src"
cp "$root"/tests/edition2018/src/*.rs "$crate/src/"
cat >"$crate/Cargo.toml" <<TOML
[package]
name = "quorvan_edition2024_tests"
version = "0.0.0"
edition = "2024"
publish = false

[dependencies]
quorvan_sdk = { path = "$root/tests/sdk" }

[workspace]
TOML
log=$(cd "$crate" && cargo test --target-dir "$target" 2>&1) || { printf '%s\n' "$log"; exit 1; }
printf '%s\n' "$log" | grep -E '^test result|^test ' || true
if printf '%s\n' "$log" | grep -q '^warning'; then
  printf '%s\n' "$log"
  echo "edition 2024: warnings above" >&2
  exit 1
fi
echo "edition 2024: builds and passes with no warning"
