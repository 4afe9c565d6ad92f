#!/usr/bin/env python3
"""Writes a generated contract crate.

Usage: gen.py OUT_DIR [GROUPS]
Writes OUT_DIR/Cargo.toml and OUT_DIR/src/lib.rs: GROUPS (default 20) types
of each shape (named-field struct, tuple struct, union enum, integer enum,
error enum) with eight fields or cases each, one contract type and one impl
block with five functions per group that take and return those types. The
default makes 100 types and 100 functions.
"""
import os
import sys

FIELD_TYPES = ["u32", "i64", "Address", "Vec<u32>", "Map<Symbol, i128>", "Option<u64>", "bool",
               "BytesN<32>"]


def types(i):
    out = [f"/// A record.\n#[contracttype]\n#[derive(Clone, Debug, PartialEq)]\npub struct Record{i} {{"]
    out += [f"    /// Field {f}.\n    pub field_{f}: {t}," for f, t in enumerate(FIELD_TYPES)]
    out.append("}")
    out.append(f"#[contracttype]\n#[derive(Clone, Debug, PartialEq)]\npub struct Tuple{i}({', '.join(FIELD_TYPES)});")
    out.append(f"#[contracttype]\n#[derive(Clone, Debug, PartialEq)]\npub enum Choice{i} {{")
    for c, t in enumerate(FIELD_TYPES):
        out.append(f"    Unit{c}," if c % 2 == 0 else f"    Holds{c}({t}, u32),")
    out.append("}")
    out.append(f"#[contracttype]\n#[derive(Clone, Copy, Debug, PartialEq)]\npub enum Level{i} {{")
    out += [f"    Level{c} = {c * 3 + 1}," for c in range(8)]
    out.append("}")
    out.append(f"#[contracterror]\n#[derive(Clone, Copy, Debug, PartialEq)]\npub enum Fault{i} {{")
    out += [f"    Fault{c} = {c + 1}," for c in range(8)]
    out.append("}")
    return "\n".join(out)


def functions(i):
    return "\n".join([
        f"    /// Gives the record back.\n    pub fn echo_record_{i}(_env: Env, value: Record{i}) -> Record{i} {{ value }}",
        f"    pub fn echo_tuple_{i}(_env: &Env, value: Tuple{i}) -> Tuple{i} {{ value }}",
        f"    pub fn echo_choice_{i}(_env: Env, value: Choice{i}, _n: u32) -> Choice{i} {{ value }}",
        f"    pub fn echo_level_{i}(value: Level{i}) -> Level{i} {{ value }}",
        f"    pub fn check_{i}(_env: Env, code: u32) -> Result<u32, Fault{i}> {{\n"
        f"        if code == 0 {{ Ok(code) }} else {{ Err(Fault{i}::Fault0) }}\n    }}",
    ])


def main():
    out = sys.argv[1]
    groups = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    os.makedirs(os.path.join(out, "src"), exist_ok=True)
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    with open(os.path.join(out, "Cargo.toml"), "w") as f:
        f.write(f"""[package]
name = "{os.path.basename(out.rstrip('/')).replace('-', '_')}"
version = "0.0.0"
edition = "2021"
rust-version = "1.63"
publish = false

[lib]
crate-type = ["cdylib", "rlib"]

[dependencies]
quorvan_sdk = {{ path = "{root}/tests/sdk" }}

[workspace]
""")
    body = [f"//! A generated contract: {5 * groups} types and {5 * groups} functions.",
            "#![allow(dead_code)]",
            "use quorvan_sdk::{contract, contracterror, contractimpl, contracttype, Address, BytesN, Env, Map, Symbol, Vec};",
            ""]
    body += [types(i) for i in range(groups)]
    body += ["#[contract]\npub struct Bench;", "#[contractimpl]\nimpl Bench {"]
    body += [functions(i) for i in range(groups)]
    body.append("}")
    with open(os.path.join(out, "src", "lib.rs"), "w") as f:
        f.write("\n".join(body) + "\n")


main()
