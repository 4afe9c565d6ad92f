#!/usr/bin/env python3
"""Compile-time benchmarks of whole crates, each pair side by side in one run.

Usage: bench/contract/run.py [contract|import] [RUNS]   (default: contract, 10)

contract: `cargo check` of a generated contract (100 types, 100 functions,
  gen.py) with the macros, against the same crate pre-expanded by
  quorvan-expand.
import: the same generator at 1,000 entries (500 types, 500 functions) is
  built to WebAssembly with Debian's Rust 1.63; `cargo check` of a crate
  holding only `contractimport!` of that module, against the same crate with
  the import's output written out (quorvan-expand --one-level: the types,
  trait and client attributes that the import generates, still to expand).

Each crate builds its dependencies once first; each timed run touches the
crate's lib.rs and checks it again, so the figures are the crate's own check.
Runs of the two crates alternate, so a load that changes over time touches
both alike.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GEN = os.path.join(ROOT, "bench", "contract", "gen.py")
EXPAND = os.path.join(ROOT, "build", "default", "tools", "expand", "quorvan-expand")


def run(cmd, **kw):
    subprocess.run(cmd, check=True, **kw)


class Bench:
    def __init__(self, name):
        self.work = os.path.join(ROOT, "target", "bench-" + name)
        self.target = os.path.join(self.work, "target")

    def crate(self, name):
        path = os.path.join(self.work, name)
        shutil.rmtree(path, ignore_errors=True)
        return path

    def check(self, crate):
        run(["cargo", "check", "--offline", "--quiet", "--target-dir", self.target],
            cwd=os.path.join(self.work, crate), stderr=subprocess.DEVNULL)

    def timed(self, crate):
        os.utime(os.path.join(self.work, crate, "src", "lib.rs"))
        start = time.perf_counter()
        self.check(crate)
        return time.perf_counter() - start

    def compare(self, first, second, runs, what):
        for crate in [first, second]:
            self.check(crate)  # dependencies, once
        figures = {first: [], second: []}
        for _ in range(runs):
            for crate in figures:
                figures[crate].append(self.timed(crate))
        med = {c: statistics.median(v) for c, v in figures.items()}
        for crate, values in figures.items():
            print(f"{crate:<14} median {med[crate]:.3f} s  min {min(values):.3f} s  "
                  f"max {max(values):.3f} s  ({runs} runs)")
        print(f"{what}: {100 * (med[first] / med[second] - 1):+.1f} %")


def expand(path, *options):
    return subprocess.run([EXPAND, "--no-rustfmt", *options, path], check=True,
                          capture_output=True,
                          env=dict(os.environ, CARGO_MANIFEST_DIR=os.path.dirname(os.path.dirname(path)))).stdout


def write_lib(crate, text):
    with open(os.path.join(crate, "src", "lib.rs"), "wb") as f:
        f.write(text)


def contract(runs):
    b = Bench("contract")
    with_macros, pre_expanded = b.crate("with_macros"), b.crate("pre_expanded")
    for crate in [with_macros, pre_expanded]:
        run([sys.executable, GEN, crate])
    write_lib(pre_expanded, expand(os.path.join(pre_expanded, "src", "lib.rs")))
    b.compare("with_macros", "pre_expanded", runs, "the macros add")


def importer_crate(path, lib):
    os.makedirs(os.path.join(path, "src"))
    with open(os.path.join(path, "Cargo.toml"), "w") as f:
        f.write(f"""[package]
name = "{os.path.basename(path)}"
version = "0.0.0"
edition = "2021"
rust-version = "1.63"
publish = false

[dependencies]
quorvan_sdk = {{ path = "{ROOT}/tests/sdk" }}

[workspace]
""")
    write_lib(path, lib)


def import_(runs):
    b = Bench("import")
    module = b.crate("module")
    run([sys.executable, GEN, module, "100"])
    run(["/usr/bin/cargo", "build", "--offline", "--quiet", "--release", "--target",
         "wasm32-unknown-unknown", "--target-dir", os.path.join(b.work, "wasm-target")],
        cwd=module, env=dict(os.environ, RUSTC="/usr/bin/rustc", RUSTDOC="/usr/bin/rustdoc"))
    wasm = os.path.join(b.work, "wasm-target", "wasm32-unknown-unknown", "release", "module.wasm")
    importing, written_out = b.crate("importing"), b.crate("written_out")
    lib = b'//! Imports a contract of 1,000 spec entries.\nquorvan_sdk::contractimport!(file = "module.wasm");\n'
    for crate in [importing, written_out]:
        importer_crate(crate, lib)
        shutil.copy(wasm, os.path.join(crate, "module.wasm"))
    write_lib(written_out, expand(os.path.join(written_out, "src", "lib.rs"), "--one-level"))
    b.compare("importing", "written_out", runs, "contractimport! adds")


def main():
    which = sys.argv[1] if len(sys.argv) > 1 else "contract"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    run(["cmake", "--preset", "default"], cwd=ROOT, stdout=subprocess.DEVNULL)
    run(["cmake", "--build", "--preset", "default", "--target", "quorvan-expand", "-j",
         str(os.cpu_count())], cwd=ROOT, stdout=subprocess.DEVNULL)
    {"contract": contract, "import": import_}[which](runs)


main()
