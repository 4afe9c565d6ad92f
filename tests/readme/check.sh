#!/usr/bin/env bash
# Follows the README's "Your own contract" literally, in a fresh directory outside the checkout:
# every fenced block of that section right after a line "`path`:" is a file, written there under
# that path; every other fenced block must be `sh` commands, run in the order of the README, each
# block by bash from that directory. The checkout is linked beside it under the name the README
# uses. Then checks what the section claims of the caller's module: it exports its own functions,
# none of the imported contract's.
# Needs what scripts/install-deps.sh installs. Keeps the directory when a step fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
readme=$root/README.md
heading='## Your own contract'

fail() {
    echo "README check FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvan-readme.XXXXXX")
contracts=$work/contracts
mkdir -p "$contracts" "$work/steps"
ln -s "$root" "$work/quorvan_sdk_macros"

# Files go to contracts/, command blocks to steps/NN.sh; prints "file PATH" or "step N" for each.
awk -v heading="$heading" -v dir="$contracts" -v steps="$work/steps" '
    $0 == heading { on = 1; next }
    on && /^## / { exit }
    !on { next }
    fence && /^```[ \t]*$/ { close(out); fence = 0; next }
    fence { print > out; next }
    /^```/ {
        fence = 1
        if (prev ~ /^`[^`]+`:$/) {
            path = substr(prev, 2, length(prev) - 3)
            if (path ~ /^\// || path ~ /\.\./) { print "bad path " path; exit 1 }
            out = dir "/" path
            print "file " path
            system("mkdir -p \"$(dirname \"" out "\")\"")
        } else if ($0 ~ /^```sh[ \t]*$/) {
            out = sprintf("%s/%02d.sh", steps, ++n)
            print "step " n
        } else { print "a fenced block that is neither a file nor sh: " $0; exit 1 }
        printf "" > out
        next
    }
    { prev = $0 }
    END { if (fence) { print "an unclosed fence"; exit 1 } }
' "$readme" >"$work/pieces.txt" || fail "$(tail -n 1 "$work/pieces.txt")"
grep -q '^file ' "$work/pieces.txt" || fail "no section \"$heading\" with files in README.md"
grep -q '^step ' "$work/pieces.txt" || fail "no commands in the section \"$heading\" of README.md"
echo "README's \"${heading#\#\# }\": $(grep -c '^file ' "$work/pieces.txt") files written to $contracts"

# The README's target directory and nothing else decides where modules land.
unset CARGO_TARGET_DIR CARGO_BUILD_TARGET_DIR
for step in "$work"/steps/*.sh; do
    printf '\n--> README commands:\n'
    sed 's/^/    /' "$step"
    (cd "$contracts" && bash -eu -o pipefail "$step") ||
        fail "the README's commands above failed (the crates are kept in $contracts)"
done

exports=$(wasm-objdump -x "$contracts/target/wasm32-unknown-unknown/release/caller.wasm" |
    sed -n 's/^ - func\[[0-9]*\] <[^>]*> -> "\(.*\)"$/\1/p' | tr '\n' ' ')
[ "$exports" = "add " ] || fail "the caller's module exports functions \"$exports\", not only add"

rm -rf "$work"
echo "README check passed: the contract tested on both compilers and built to WebAssembly, and the" \
    "contract that imports its module tested and built to WebAssembly, exporting only its own function"
