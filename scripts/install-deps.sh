#!/usr/bin/env bash
# Installs what the build, the tests and the demo need (Debian packages only:
# no crates registry is reachable; test crates take their dependencies from
# Debian's packaged crate sources, see .cargo/config.toml).
set -euo pipefail

packages=(
  cmake g++ clang libclang-rt-14-dev python3 git
  libgtest-dev libbenchmark-dev unicode-data bzip2
  rustc cargo libstd-rust-dev-wasm32 wabt
  librust-ctor-dev librust-arbitrary-dev librust-trybuild-dev
  librust-syn-dev librust-quote-dev librust-proc-macro2-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The crate itself builds with rustup's stable toolchain when present, else
# with Debian's.
command -v cargo >/dev/null || { echo "no cargo on PATH" >&2; exit 1; }
