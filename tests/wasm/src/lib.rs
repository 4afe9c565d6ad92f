//! A contract compiled for `wasm32-unknown-unknown`: its spec and meta statics must come out as
//! the module's custom sections, its wrapper as an export, and the test-only start-up
//! registration must vanish. Items marked "as derived" are written in the exact form that the
//! derivations emit, standing in until those derivations are built.

// The exported wrappers take the environment and host values by value.
#![allow(improper_ctypes_definitions)]
#![allow(deprecated)]

use quorvan_sdk::{contractmeta, contracttype, symbol_short, Env, Symbol};

contractmeta!(key = "desc", val = "wasm section check");
quorvan_sdk::contractmetabuiltin!();

// ---- Contract structs: only the exported ones publish a spec entry. ----

#[contracttype]
pub struct Point {
    pub y: i64,
    pub x: u32,
}

/// A pair.
#[contracttype(lib = "shapes")]
pub struct Pair(pub u32, pub Point);

#[contracttype]
pub struct NoFields {}

#[contracttype]
pub struct NoPositions();

#[contracttype(export = true)]
struct Forced {
    inner: Option<Pair>,
}

#[contracttype]
pub(crate) struct CrateOnly {
    x: u32,
}

#[contracttype]
struct Private(u32);

#[contracttype(export = false)]
pub struct Hidden {
    x: u32,
}

pub struct Hello;

impl Hello {
    pub fn hello(_env: Env, to: Symbol) -> Symbol {
        if to == symbol_short!("world") {
            symbol_short!("hello")
        } else {
            to
        }
    }
}

// As derived by the function spec entry for `hello(env: Env, to: Symbol) -> Symbol`.
#[doc(hidden)]
#[allow(non_snake_case)]
#[allow(non_upper_case_globals)]
#[cfg_attr(target_family = "wasm", link_section = "contractspecv0")]
pub static __SPEC_XDR_FN_HELLO: [u8; 48usize] = Hello::spec_xdr_hello();
impl Hello {
    #[allow(non_snake_case)]
    pub const fn spec_xdr_hello() -> [u8; 48usize] {
        *b"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x05hello\x00\x00\x00\x00\x00\x00\x01\
           \x00\x00\x00\x00\x00\x00\x00\x02to\x00\x00\x00\x00\x00\x11\x00\x00\x00\x01\x00\x00\x00\x11"
    }
}

// As derived: the wrappers of `hello`.
#[doc(hidden)]
pub mod __hello {
    // Outside a macro's output the compiler reports this import, which the wrappers here do
    // not need.
    #[allow(unused_imports)]
    use super::*;
    #[deprecated(note = "use `HelloClient::new(&env, &contract_id).hello` instead")]
    pub fn invoke_raw(env: quorvan_sdk::Env, arg_0: quorvan_sdk::Val) -> quorvan_sdk::Val {
        <_ as quorvan_sdk::IntoVal<quorvan_sdk::Env, quorvan_sdk::Val>>::into_val(
            #[allow(deprecated)]
            &<super::Hello>::hello(
                env.clone(),
                <_ as quorvan_sdk::unwrap::UnwrapOptimized>::unwrap_optimized(
                    <_ as quorvan_sdk::TryFromValForContractFn<
                        quorvan_sdk::Env,
                        quorvan_sdk::Val,
                    >>::try_from_val_for_contract_fn(&env, &arg_0),
                ),
            ),
            &env,
        )
    }
    #[deprecated(note = "use `HelloClient::new(&env, &contract_id).hello` instead")]
    pub fn invoke_raw_slice(env: quorvan_sdk::Env, args: &[quorvan_sdk::Val]) -> quorvan_sdk::Val {
        if args.len() != 1usize {
            panic!(
                "invalid number of input arguments: {} expected, got {}",
                1usize,
                args.len()
            );
        }
        #[allow(deprecated)]
        invoke_raw(env, args[0usize])
    }
    #[deprecated(note = "use `HelloClient::new(&env, &contract_id).hello` instead")]
    #[cfg_attr(target_family = "wasm", export_name = "hello")]
    pub extern "C" fn invoke_raw_extern(
        env: quorvan_sdk::Env,
        arg_0: quorvan_sdk::Val,
    ) -> quorvan_sdk::Val {
        #[allow(deprecated)]
        invoke_raw(env, arg_0)
    }
}

// As derived: the start-up registration. `Hello` deliberately has no registry here: on
// WebAssembly the function must be dropped before its body is resolved, or this crate fails to
// build.
#[doc(hidden)]
#[quorvan_sdk::reexports_for_macros::ctor::ctor]
#[allow(non_snake_case)]
fn __Hello__2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824_ctor() {
    <Hello as quorvan_sdk::testutils::ContractFunctionRegister>::register(
        "hello",
        #[allow(deprecated)]
        &__hello::invoke_raw_slice,
    );
}

// ---- Contract enums: only the exported ones publish a spec entry. ----

/// A choice.
#[quorvan_sdk::contracttype]
pub enum Choice {
    Nothing,
    One(u32),
    At(Point, Level),
    Many(quorvan_sdk::Vec<Choice>),
}

#[quorvan_sdk::contracttype(lib = "levels")]
#[derive(Clone, Copy)]
pub enum Level {
    Low = 1,
    High = 16,
}

/// Why it failed.
#[quorvan_sdk::contracterror]
#[derive(Clone, Copy)]
pub enum Fail {
    Bad = 1,
    Worse = 2,
}

#[quorvan_sdk::contracttype(export = true)]
enum ForcedChoice {
    A,
}

#[quorvan_sdk::contracterror(export = true)]
#[derive(Clone, Copy)]
enum ForcedFail {
    A = 9,
}

#[quorvan_sdk::contracttype]
pub(crate) enum CrateChoice {
    A(u32),
}

#[quorvan_sdk::contracttype]
#[derive(Clone, Copy)]
enum PrivateLevel {
    A = 1,
}

#[quorvan_sdk::contracttype(export = false)]
#[derive(Clone, Copy)]
pub enum HiddenLevel {
    A = 1,
}

#[quorvan_sdk::contracterror]
#[derive(Clone, Copy)]
pub(crate) enum CrateFail {
    A = 3,
}

#[quorvan_sdk::contracterror(export = false)]
#[derive(Clone, Copy)]
pub enum HiddenFail {
    A = 4,
}
