#!/usr/bin/env run-cargo-script
// A byte-order mark and a `#!` line that is no inner attribute are skipped, as the compiler
// skips them; the lines after them keep their numbers.
contractmeta!(key = "description", val = "a script");
