#!/usr/bin/env bash
# A second `cargo build` with nothing changed compiles nothing, wherever the
# macros' sources come from: a fresh clone, a detached HEAD, a checkout
# without packed-refs, one whose branch is packed, a worktree (whose .git is
# a file), and a copy without .git. Each checkout is made in turn at one path
# (so the core is compiled once), from a repository holding this checkout's
# package files; a small crate that uses the macros is built twice in each,
# and the revision the macros publish is checked: the one HEAD names (also
# after a commit), forty zeros without .git.
#
#   tests/no_rebuild/check.sh [TARGET_DIR]
#
# cargo is the one on PATH, or $CARGO (with $RUSTC) for another toolchain.
# TARGET_DIR defaults to a temporary directory, removed at the end (the
# checkout's path is new on every run, so nothing built earlier is reused).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cargo=${CARGO:-cargo}

fail() {
  echo "no-rebuild check FAILED: $*" >&2
  exit 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
target=${1:-$tmp/target}
mkdir -p "$target"
target=$(cd "$target" && pwd)
export GIT_AUTHOR_NAME=check GIT_AUTHOR_EMAIL=check@localhost
export GIT_COMMITTER_NAME=check GIT_COMMITTER_EMAIL=check@localhost
git() { command git -c init.defaultBranch=main -c advice.detachedHead=false "$@"; }

# A repository holding the package's files as they are in this checkout.
src=$tmp/src
mkdir "$src"
(cd "$root" && cp -r Cargo.toml README.md bridge toolkit xdr env_common spec spec_codegen macros "$src/")
git init -q "$src"
git -C "$src" add -A
git -C "$src" commit -q -m "the package"

pkg=$tmp/pkg
user=$tmp/user
mkdir -p "$user/src"
cat >"$user/Cargo.toml" <<EOF
[package]
name = "user"
version = "0.1.0"
edition = "2021"
publish = false

[dependencies]
quorvan_sdk_macros = { path = "$pkg" }

[workspace]
EOF
echo 'quorvan_sdk_macros::contractmeta!(key = "k", val = "v");' >"$user/src/lib.rs"

log=$tmp/build.log
build() {
  (cd "$user" && "$cargo" build -v --target-dir "$target") >"$log" 2>&1 ||
    { sed 's/^/    /' "$log" >&2; fail "$1: the crate does not build"; }
}
# The revision in the library's version text, as the build wrote it.
published_revision() {
  local header
  header=$(ls -t "$target"/debug/build/quorvan_sdk_macros-*/out/include/quorvan_build_info.h | head -n 1)
  sed -n 's/.*QUORVAN_RSSDKVER "[^#]*#\([0-9a-f]*\)".*/\1/p' "$header"
}
# Builds twice: the second build must compile nothing and run no build
# script; the published revision must be `want`.
check() {
  local what=$1 want=$2
  build "$what"
  build "$what, second build"
  if grep -E '^ *(Compiling|Running) ' "$log" | grep -q .; then
    sed 's/^/    /' "$log" >&2
    fail "$what: the second build with nothing changed compiled again"
  fi
  grep -q 'Fresh quorvan_sdk_macros' "$log" ||
    { sed 's/^/    /' "$log" >&2; fail "$what: cargo did not report the macros fresh"; }
  local got
  got=$(published_revision)
  [ "$got" = "$want" ] || fail "$what: the macros publish revision '$got', want '$want'"
  echo "ok: $what"
}
head_of() { git -C "$1" rev-parse HEAD; }

git clone -q "$src" "$pkg"
check "fresh clone" "$(head_of "$pkg")"

git -C "$pkg" checkout -q --detach
check "detached HEAD" "$(head_of "$pkg")"

git -C "$pkg" checkout -q main
rm -f "$pkg/.git/packed-refs"
check "no packed-refs" "$(head_of "$pkg")"

git -C "$pkg" pack-refs --all --prune
[ ! -e "$pkg/.git/refs/heads/main" ] || fail "pack-refs left the branch loose"
check "branch packed" "$(head_of "$pkg")"
git -C "$pkg" commit -q --allow-empty -m "a commit"
check "branch packed, then a commit" "$(head_of "$pkg")"

# The same path as a worktree of the source repository: its .git becomes a
# file; the sources stay as they are.
git -C "$src" worktree add -q --no-checkout -b wt "$tmp/wt"
rm -rf "$pkg/.git"
mv "$tmp/wt/.git" "$pkg/.git"
git -C "$src" worktree repair "$pkg" >/dev/null 2>&1
git -C "$pkg" reset -q
[ -f "$pkg/.git" ] || fail "the worktree's .git is no file"
check "worktree" "$(head_of "$pkg")"
git -C "$pkg" commit -q --allow-empty -m "a commit in the worktree"
check "worktree, then a commit" "$(head_of "$pkg")"
git -C "$src" pack-refs --all --prune
check "worktree, branch packed" "$(head_of "$pkg")"

rm -rf "$pkg/.git"
check "no .git" "0000000000000000000000000000000000000000"
