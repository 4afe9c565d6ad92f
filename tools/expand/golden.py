#!/usr/bin/env python3
"""Golden tests of quorvan-expand: for every testdata/expand/NAME.rs, the
tool's stdout (laid out by the printer, never by rustfmt) must equal NAME.out
and its stderr NAME.err (paths shown relative to the test directory). A `fail_` prefix marks inputs that must
make the tool exit with status 1; all others must exit with 0.

    golden.py TOOL DIR            compare
    QUORVAN_BLESS=1 golden.py ... rewrite the expected files
"""
import os
import subprocess
import sys


def main() -> int:
    tool, directory = os.path.abspath(sys.argv[1]), sys.argv[2]
    bless = os.environ.get("QUORVAN_BLESS") == "1"
    failed = 0
    passed = 0
    for name in sorted(os.listdir(directory)):
        if not name.endswith(".rs"):
            continue
        stem = name[:-3]
        # The printer's own layout, whether or not rustfmt is installed.
        run = subprocess.run([tool, "--no-rustfmt", name], cwd=directory, capture_output=True,
                             env={**os.environ, "CARGO_MANIFEST_DIR": "."})
        want_rc = 1 if stem.startswith("fail_") else 0
        outputs = {"out": run.stdout.decode(), "err": run.stderr.decode()}
        problems = []
        if run.returncode != want_rc:
            problems.append(f"exit status {run.returncode}, expected {want_rc}")
        for ext, got in outputs.items():
            path = os.path.join(directory, f"{stem}.{ext}")
            if bless:
                with open(path, "w") as f:
                    f.write(got)
                continue
            want = open(path).read() if os.path.exists(path) else ""
            if got != want:
                problems.append(f"{stem}.{ext} differs:\n--- expected\n{want}--- got\n{got}")
        if problems:
            failed += 1
            print(f"FAIL {name}: " + "\n".join(problems))
        else:
            passed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
