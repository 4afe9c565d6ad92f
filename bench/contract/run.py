#!/usr/bin/env python3
"""`cargo check` of a generated contract (100 types, 100 functions) with the
macros, against the same crate pre-expanded by quorvan-expand, in one run.

Usage: bench/contract/run.py [RUNS]   (default 10)
Both crates build their dependencies once first; each timed run touches the
crate's lib.rs and checks it again, so the figures are the crate's own check:
expansion included for the first, none needed for the second. Runs of the
two alternate, so a load that changes over time touches both alike.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WORK = os.path.join(ROOT, "target", "bench-contract")
TARGET = os.path.join(WORK, "target")


def run(cmd, **kw):
    subprocess.run(cmd, check=True, **kw)


def check(crate):
    run(["cargo", "check", "--offline", "--quiet", "--target-dir", TARGET],
        cwd=os.path.join(WORK, crate), stderr=subprocess.DEVNULL)


def timed(crate):
    os.utime(os.path.join(WORK, crate, "src", "lib.rs"))
    start = time.perf_counter()
    check(crate)
    return time.perf_counter() - start


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    run(["cmake", "--preset", "default"], cwd=ROOT, stdout=subprocess.DEVNULL)
    run(["cmake", "--build", "--preset", "default", "--target", "quorvan-expand", "-j",
         str(os.cpu_count())], cwd=ROOT, stdout=subprocess.DEVNULL)
    shutil.rmtree(os.path.join(WORK, "with_macros"), ignore_errors=True)
    shutil.rmtree(os.path.join(WORK, "pre_expanded"), ignore_errors=True)
    gen = os.path.join(ROOT, "bench", "contract", "gen.py")
    for crate in ["with_macros", "pre_expanded"]:
        run([sys.executable, gen, os.path.join(WORK, crate)])
    lib = os.path.join(WORK, "pre_expanded", "src", "lib.rs")
    expand = os.path.join(ROOT, "build", "default", "tools", "expand", "quorvan-expand")
    expanded = subprocess.run([expand, "--no-rustfmt", lib], check=True, capture_output=True,
                              env=dict(os.environ, CARGO_MANIFEST_DIR=os.path.dirname(lib))).stdout
    with open(lib, "wb") as f:
        f.write(expanded)
    for crate in ["with_macros", "pre_expanded"]:
        check(crate)  # dependencies, once
    figures = {"with_macros": [], "pre_expanded": []}
    for _ in range(runs):
        for crate in figures:
            figures[crate].append(timed(crate))
    med = {c: statistics.median(v) for c, v in figures.items()}
    for crate, values in figures.items():
        print(f"{crate:<13} median {med[crate]:.3f} s  min {min(values):.3f} s  "
              f"max {max(values):.3f} s  ({runs} runs)")
    print(f"the macros add {100 * (med['with_macros'] / med['pre_expanded'] - 1):+.1f} % "
          f"to the crate's check")


main()
