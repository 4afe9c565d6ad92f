#!/usr/bin/env python3
"""quorvan-expand hands its output to the rustfmt found on PATH and prints
what rustfmt prints; it falls back to the printer's layout when there is no
rustfmt, when rustfmt fails, and with --no-rustfmt. Stand-in rustfmt scripts
make this independent of the installed one.

    rustfmt_test.py TOOL
"""
import os
import subprocess
import sys
import tempfile

SOURCE = 'use quorvan_sdk::symbol_short;\nconst S: Symbol = symbol_short!("abc");\n'

# Stand-ins: one echoes its arguments and input, one fails, one prints nothing.
FAKES = {
    "echo": '#!/bin/sh\necho "formatted with $*"\ncat\n',
    "fail": '#!/bin/sh\ncat >/dev/null\necho "error: expected item" >&2\nexit 1\n',
    "silent": '#!/bin/sh\ncat >/dev/null\n',
}


def main() -> int:
    tool = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "lib.rs")
        with open(src, "w") as f:
            f.write(SOURCE)
        for name, script in FAKES.items():
            d = os.path.join(tmp, name)
            os.mkdir(d)
            path = os.path.join(d, "rustfmt")
            with open(path, "w") as f:
                f.write(script)
            os.chmod(path, 0o755)

        def run(path_dir, *flags):
            env = {**os.environ, "PATH": f"{path_dir}:/usr/bin:/bin"}
            env.pop("CARGO_MANIFEST_DIR", None)
            r = subprocess.run([tool, *flags, src], capture_output=True, env=env)
            if r.returncode != 0:
                failures.append(f"exit status {r.returncode}: {r.stderr.decode()}")
            return r.stdout.decode()

        layout = run(os.path.join(tmp, "none"), "--no-rustfmt")
        if "Symbol::short(\"abc\");" not in layout:
            failures.append(f"unexpected layout:\n{layout}")
        got = run(os.path.join(tmp, "echo"))
        if got != "formatted with --edition 2021\n" + layout[:-1]:
            failures.append(f"rustfmt output not printed as it is:\n{got}")
        for name in ("fail", "silent", "none"):
            got = run(os.path.join(tmp, name))
            if got != layout:
                failures.append(f"no fallback with rustfmt `{name}`:\n{got}")
        got = run(os.path.join(tmp, "echo"), "--no-rustfmt")
        if got != layout:
            failures.append(f"--no-rustfmt ran rustfmt:\n{got}")
    for f in failures:
        print("FAIL", f)
    print(f"{'failed' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
