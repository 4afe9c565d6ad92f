#!/usr/bin/env python3
"""Writes the small WebAssembly modules and files that the golden tests of
contractimport! and contractfile! read. Run it from anywhere; it rewrites the
files beside it (the output is always the same bytes)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


# XDR: big-endian words; strings with a length word and zero padding.
def u32(n):
    return struct.pack(">I", n)


def xstr(s):
    b = s.encode() if isinstance(s, str) else s
    return u32(len(b)) + b + b"\0" * (-len(b) % 4)


def xvec(items):
    return u32(len(items)) + b"".join(items)


# Spec types: a code and its payload.
def t(code, payload=b""):
    return u32(code) + payload


VAL, BOOL, VOID, ERROR, U32, I32, U64, I64 = (t(c) for c in (0, 1, 2, 3, 4, 5, 6, 7))
TIMEPOINT, DURATION, U128, I128, U256, I256, BYTES = (t(c) for c in (8, 9, 10, 11, 12, 13, 14))
STRING, SYMBOL, ADDRESS = t(16), t(17), t(19)


def option(x): return t(1000, x)
def result(ok, err): return t(1001, ok + err)
def vec(x): return t(1002, x)
def map_(k, v): return t(1004, k + v)
def tuple_(*xs): return t(1005, xvec(list(xs)))
def bytes_n(n): return t(1006, u32(n))
def udt(name): return t(2000, xstr(name))


# Spec entries; every doc is set, none is emitted.
def function(name, inputs, output=None):
    ins = [xstr("doc") + xstr(n) + ty for n, ty in inputs]
    return u32(0) + xstr("doc") + xstr(name) + xvec(ins) + xvec([output] if output else [])


def struct_(name, fields, lib=""):
    fs = [xstr("doc") + xstr(n) + ty for n, ty in fields]
    return u32(1) + xstr("doc") + xstr(lib) + xstr(name) + xvec(fs)


def union(name, cases, lib=""):
    cs = []
    for case in cases:
        if isinstance(case, str):
            cs.append(u32(0) + xstr("doc") + xstr(case))
        else:
            cs.append(u32(1) + xstr("doc") + xstr(case[0]) + xvec(list(case[1])))
    return u32(2) + xstr("doc") + xstr(lib) + xstr(name) + xvec(cs)


def int_enum(kind, name, cases, lib=""):
    cs = [xstr("doc") + xstr(n) + u32(v) for n, v in cases]
    return u32(kind) + xstr("doc") + xstr(lib) + xstr(name) + xvec(cs)


# WebAssembly framing.
HEADER = b"\0asm" + bytes([1, 0, 0, 0])


def leb(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | (0x80 if n else 0))
        if not n:
            return bytes(out)


def section(sid, contents):
    return bytes([sid]) + leb(len(contents)) + contents


def custom(name, data):
    return section(0, leb(len(name)) + name.encode() + data)


TYPES = section(1, bytes([1, 0x60, 0, 0])) + section(3, bytes([1, 0]))  # one () -> () function
CODE = section(10, bytes([1, 2, 0, 0x0B]))  # one empty body
META = custom("contractmetav0", u32(0) + xstr("rsver") + xstr("1.63.0"))

CONTRACT_SPEC = b"".join([
    # Kinds interleaved: the import groups them, each in spec order.
    struct_("Point", [("x", I32), ("y", I32)]),
    function("add", [("a", U32), ("b", I64)], U32),
    int_enum(3, "Color", [("Red", 1), ("Green", 2), ("Max", 4294967295)]),
    function("ping", []),
    struct_("Pair", [("0", U32), ("1", BOOL)]),
    union("Shape", ["Empty", ("Circle", [U32]), ("Rect", [U32, U32]), ("Nothing", [])]),
    int_enum(4, "Error", [("NotFound", 1), ("Denied", 2)]),
    function("every", [
        ("v", VAL), ("o", option(vec(udt("Point")))), ("r", result(VOID, ERROR)),
        ("m", map_(SYMBOL, I128)), ("t", tuple_(U32, BOOL)), ("one", tuple_(ADDRESS)),
        ("none", tuple_()), ("n", bytes_n(32)), ("s", STRING), ("b", BYTES),
    ], result(udt("Point"), udt("Error"))),
    function("times", [("a", TIMEPOINT), ("b", DURATION), ("c", U64), ("d", U128),
                       ("e", U256), ("f", I256)], option(udt("Shape"))),
    function("r#loop", [("r#in", udt("r#type"))], tuple_(U32, udt("Pair"))),
    struct_("Remote", [("a", U32)], lib="other_crate"),
    union("RemoteUnion", ["A"], lib="other_crate"),
    struct_("Empty", []),
])

FILES = {
    # A contract: types, meta and code around its spec section.
    "contract.wasm": HEADER + TYPES + META + custom("contractspecv0", CONTRACT_SPEC) + CODE,
    # Empty spec section; damage after it is never read.
    "empty_spec.wasm": HEADER + custom("contractspecv0", b"") + b"\x0a\x7f",
    # Two spec sections: the second is not read.
    "two_specs.wasm": HEADER + custom("contractspecv0", function("first", []))
    + custom("contractspecv0", function("second", [])),
    "no_spec.wasm": HEADER + TYPES + META + custom("contractspecV0", b"") + CODE,
    # Two entries, then three stray bytes.
    "bad_spec.wasm": HEADER + custom("contractspecv0", function("a", []) + function("b", [])
                                     + b"\0\0\0"),
    # A section size past the end, before the spec section.
    "damaged.wasm": HEADER + b"\x01\x7f\0" + custom("contractspecv0", b""),
    "bad_name.wasm": HEADER + custom("contractspecv0", function("1x", [])),
    "not_wasm.txt": b"not a module\n",
    "data.bin": bytes(range(0, 256, 15)) + b"\"\\\n",
    "empty.bin": b"",
}


def main():
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
