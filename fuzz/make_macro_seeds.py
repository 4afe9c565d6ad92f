#!/usr/bin/env python3
"""Writes the seed corpus of the macro fuzz target (fuzz/seeds/macros/):
realistic invocations of every macro of the table, in the input format that
fuzz/macro_input.hpp describes. The determinism test expands the same files.

    fuzz/make_macro_seeds.py     rewrites every seed
"""
import hashlib
import os
import struct

MACROS = [
    "internal_symbol_short", "symbol_short", "contractspecfn", "contract",
    "contractimpl", "contractmetabuiltin", "contractmeta", "contracttype",
    "contracterror", "contractfile", "contractclient", "contractimport",
]
ATTRIBUTE = {"contractspecfn", "contract", "contractimpl", "contracttype",
             "contracterror", "contractclient"}
HERE = os.path.dirname(os.path.abspath(__file__))


def leb(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | (0x80 if n else 0))
        if not n:
            return bytes(out)


def wasm(sections):
    """A module of custom sections only: (name, payload) pairs."""
    out = b"\0asm" + struct.pack("<I", 1)
    for name, payload in sections:
        body = leb(len(name)) + name.encode() + payload
        out += b"\0" + leb(len(body)) + body
    return out


def xdr_string(s):
    b = s.encode()
    return struct.pack(">I", len(b)) + b + b"\0" * (-len(b) % 4)


def meta_entry(key, val):
    return struct.pack(">I", 0) + xdr_string(key) + xdr_string(val)


SPEC = open(os.path.join(HERE, "seeds", "xdr_spec", "section"), "rb").read()
MODULE = wasm([("contractspecv0", SPEC),
               ("contractmetav0", meta_entry("rsver", "1.95.0"))])
NO_SPEC = wasm([("contractmetav0", meta_entry("rsver", "1.95.0"))])
DATA = b"embedded bytes\n\x00\xff"


def sha(b):
    return hashlib.sha256(b).hexdigest()


TYPES = r'''
/// A point in the plane.
#[derive(Clone, Debug, Eq, PartialEq)]
pub struct Point {
    /// Horizontal.
    pub x: i32,
    pub y: i32,
    pub label: Option<Symbol>,
    pub tags: Vec<Symbol>,
    pub owners: Map<Address, i128>,
    pub hash: BytesN<32>,
    pub pair: (u32, bool),
    pub r#type: u64,
}
'''

SEEDS = [
    # (name, macro, args or None, item or input text, file content or None, manifest set)
    ("internal_symbol_short", "internal_symbol_short", None, '"abc"', None, True),
    ("symbol_short", "symbol_short", None, '"transfer"', None, True),
    ("symbol_short_raw", "symbol_short", None, 'r#"raw_9"#', None, True),
    ("symbol_short_too_long", "symbol_short", None, '"abcdefghij"', None, True),
    ("symbol_short_bad_char", "symbol_short", None, '"a-b"', None, True),
    ("contractmetabuiltin", "contractmetabuiltin", None, "", None, True),
    ("contractmeta", "contractmeta", None, 'key = "description", val = "a counter"', None, True),
    ("contractmeta_trailing", "contractmeta", None, 'key = "binver", val = "1.0.0",', None, True),
    ("contractmeta_errors", "contractmeta", None, 'key = 1, vale = "x", key = "y"', None, True),

    ("type_struct", "contracttype", None, TYPES, None, True),
    ("type_struct_args", "contracttype", 'crate_path = "crate::sdk", lib = "points", export = false',
     TYPES, None, True),
    ("type_struct_empty", "contracttype", None, "pub struct Empty {}", None, True),
    ("type_struct_generic", "contracttype", None, "pub struct Wrap<T> { pub value: T }", None, True),
    ("type_tuple", "contracttype", "export",
     "#[derive(Clone)]\npub(crate) struct Pair(pub u32, pub Vec<Address>, Option<i128>);", None, True),
    ("type_union", "contracttype", None, r'''
/// What a key names.
#[derive(Clone, Debug)]
pub enum DataKey {
    /// The admin.
    Admin,
    Balance(Address),
    Allowance(Address, Address),
    Nested(Point, Vec<Map<Symbol, u32>>),
}
''', None, True),
    ("type_union_bad", "contracttype", None, r'''
enum Bad { A { x: u32 }, B = 3, C(u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32) }
''', None, True),
    ("type_args_bad", "contracttype", "export = maybe, lib = 3, crate_path = \"a b\"",
     "pub struct S { a: u32 }", None, True),
    ("type_enum_int", "contracttype", None, r'''
#[derive(Copy, Clone, Eq, PartialEq)]
#[repr(u32)]
pub enum Color {
    Red = 1,
    /// The middle one.
    Green = 2,
    Blue = 40,
}
''', None, True),
    ("type_enum_int_bad", "contracttype", None,
     "pub enum Mixed { A = 1, B, C = -4, D = 0x1_0000_0000, E = 1 }", None, True),
    ("error_enum", "contracterror", None, r'''
#[derive(Copy, Clone, Debug, Eq, PartialEq, PartialOrd, Ord)]
#[repr(u32)]
pub enum Error {
    /// Nothing stored under the key.
    NotFound = 1,
    Overflow = 2,
    LimitReached = 10,
}
''', None, True),
    ("error_enum_args", "contracterror", 'export = false, crate_path = quorvan_sdk',
     "enum Err { A = 1, B = 2 }", None, True),
    ("error_enum_bad", "contracterror", None,
     "pub enum Error { A, B(u32) = 2, A = 3 }", None, True),

    ("contract", "contract", None, "pub struct Counter;", None, True),
    ("contract_args", "contract", 'crate_path = "crate::sdk"',
     "#[derive(Clone)]\npub struct Token {}", None, True),
    ("contract_bad", "contract", "name = 1", "pub fn not_a_struct() {}", None, True),
    ("contractimpl", "contractimpl", None, r'''
impl Counter {
    /// Adds one to the count.
    pub fn increment(env: Env) -> u32 {
        let count: u32 = env.storage().instance().get(&COUNTER).unwrap_or(0);
        env.storage().instance().set(&COUNTER, &(count + 1));
        count + 1
    }
    pub fn add(env: &Env, a: u32, b: u32) -> Result<u32, Error> {
        a.checked_add(b).ok_or(Error::Overflow)
    }
    pub fn set_value_and_emit(env: &mut Env, key: Symbol, value: Point) {}
    pub fn no_env(a: i128) -> i128 { a }
    pub fn r#loop(env: Env) {}
    pub(crate) fn helper(&self) {}
    fn private() {}
}
''', None, True),
    ("contractimpl_trait", "contractimpl", 'crate_path = "crate::sdk"', r'''
impl Token for crate::Contract {
    fn balance(env: Env, id: Address) -> i128 { 0 }
    fn transfer(env: Env, from: Address, to: Address, amount: i128) {
        from.require_auth();
    }
}
''', None, True),
    ("contractimpl_check_auth", "contractimpl", None, r'''
impl CustomAccountInterface for Account {
    type Signature = Vec<BytesN<64>>;
    type Error = Error;
    fn __check_auth(env: Env, signature_payload: Hash<32>, signatures: Vec<BytesN<64>>,
                    auth_contexts: Vec<Context>) -> Result<(), Error> {
        Ok(())
    }
}
''', None, True),
    ("contractimpl_args_bad", "contractimpl", "impl_only = 3, crate_path = 1",
     "impl C { pub fn f() {} }", None, True),
    ("contractimpl_bad", "contractimpl", None, r'''
impl<T> Generic<T> {
    pub fn takes_ref(env: Env, x: &u32) {}
    pub fn pattern(env: Env, (a, b): (u32, u32)) {}
    pub fn hash_arg(env: Env, h: Hash<32>) {}
}
''', None, True),
    ("contractspecfn", "contractspecfn", 'name = "Counter"', r'''
impl Counter {
    /// Says hello.
    pub fn hello(env: Env, to: Symbol) -> Vec<Symbol> {
        vec![&env, symbol_short!("Hello"), to]
    }
}
''', None, True),
    ("contractspecfn_trait", "contractspecfn", 'name = "Token", export = false', r'''
pub trait Token {
    fn allowance(env: Env, from: Address, spender: Address) -> i128;
    fn decimals(env: Env) -> u32;
}
''', None, True),
    ("contractclient", "contractclient", 'name = "CounterClient"', r'''
pub trait Counter {
    /// Adds one.
    fn increment(env: Env) -> u32;
    fn reset(env: &Env, value: u32) -> Result<(), Error>;
    fn long_function_name(env: Env, a: (u32, i64), b: Option<Address>);
}
''', None, True),
    ("contractclient_impl", "contractclient", 'crate_path = "crate::sdk", name = "Client"', r'''
impl Contract {
    pub fn get(env: Env) -> u32 { 0 }
}
''', None, True),
    ("contractclient_bad", "contractclient", None, "pub trait NoName { fn f(); }", None, True),

    ("contractfile", "contractfile", None, f'file = "input.wasm", sha256 = "{sha(DATA)}"', DATA, True),
    ("contractfile_empty", "contractfile", None, f'file = "input.wasm", sha256 = "{sha(b"")}"', b"", True),
    ("contractfile_mismatch", "contractfile", None,
     f'file = "input.wasm", sha256 = "{sha(DATA).upper()}"', DATA, True),
    ("contractfile_missing", "contractfile", None, 'file = "missing.wasm", sha256 = "00"', None, True),
    ("contractfile_no_manifest", "contractfile", None,
     f'file = "input.wasm", sha256 = "{sha(DATA)}"', DATA, False),
    ("contractfile_args", "contractfile", None, 'file = "input.wasm", size = 3', DATA, True),
    ("contractimport", "contractimport", None, 'file = "input.wasm"', MODULE, True),
    ("contractimport_sha", "contractimport", None,
     f'file = "input.wasm", sha256 = "{sha(MODULE)}",', MODULE, True),
    ("contractimport_mismatch", "contractimport", None,
     'file = "input.wasm", sha256 = "0000"', MODULE, True),
    ("contractimport_not_wasm", "contractimport", None, 'file = "input.wasm"', DATA, True),
    ("contractimport_no_spec", "contractimport", None, 'file = "input.wasm"', NO_SPEC, True),
    ("contractimport_missing", "contractimport", None, 'file = "input.wasm"', None, True),
]


def encode(macro, args, text, file, manifest):
    index = MACROS.index(macro) + (0 if manifest else len(MACROS))
    out = bytes([index])
    if macro in ATTRIBUTE:
        if args is not None:
            out += args.encode() + b"\0"
        out += text.encode()
    else:
        out += text.encode()
        if file is not None:
            out += b"\0" + file
    return out


def main():
    directory = os.path.join(HERE, "seeds", "macros")
    os.makedirs(directory, exist_ok=True)
    for name in os.listdir(directory):
        os.remove(os.path.join(directory, name))
    covered = set()
    for name, macro, args, text, file, manifest in SEEDS:
        covered.add(macro)
        with open(os.path.join(directory, name), "wb") as f:
            f.write(encode(macro, args, text, file, manifest))
    missing = set(MACROS) - covered
    if missing:
        raise SystemExit(f"no seed for {sorted(missing)}")


if __name__ == "__main__":
    main()
