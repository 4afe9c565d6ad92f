//! Runs, on the test double, a `contracttype` struct derived for real together with code written
//! out by hand in the exact form that the other derivations emit: a `contract` type and one
//! `contractimpl` function with its wrappers, its start-up registration and its client methods.
//! The hand-written copies give way to the real expansions once those derivations exist.

#![allow(deprecated)]
// What the generated code itself draws: imports it does not always use, host values passed by
// value to `extern "C"` wrappers, and the registry's copy of a function reference.
#![allow(
    unknown_lints,
    unused_imports,
    improper_ctypes_definitions,
    suspicious_double_ref_op
)]

use quorvan_sdk::xdr::{ScMap, ScMapEntry, ScSymbol, ScVal};
use quorvan_sdk::{contracttype, Address, Env, Error, InvokeError, TryFromVal, TryIntoVal, Val};

// ---- a contract type, by the real derivation (fields declared y, x) ----

#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Point {
    pub y: i64,
    pub x: u32,
}

// ---- #[contract] pub struct Counter; ----

pub struct Counter;

#[doc = "CounterClient is a client for calling the contract defined in \"Counter\"."]
pub struct CounterClient<'a> {
    pub env: quorvan_sdk::Env,
    pub address: quorvan_sdk::Address,
    #[doc(hidden)]
    set_auths: Option<&'a [quorvan_sdk::xdr::QuorvanAuthorizationEntry]>,
    #[doc(hidden)]
    mock_auths: Option<&'a [quorvan_sdk::testutils::MockAuth<'a>]>,
    #[doc(hidden)]
    mock_all_auths: bool,
    #[doc(hidden)]
    allow_non_root_auth: bool,
}

impl<'a> CounterClient<'a> {
    pub fn new(env: &quorvan_sdk::Env, address: &quorvan_sdk::Address) -> Self {
        Self {
            env: env.clone(),
            address: address.clone(),
            set_auths: None,
            mock_auths: None,
            mock_all_auths: false,
            allow_non_root_auth: false,
        }
    }
    pub fn set_auths(&self, auths: &'a [quorvan_sdk::xdr::QuorvanAuthorizationEntry]) -> Self {
        Self {
            env: self.env.clone(),
            address: self.address.clone(),
            set_auths: Some(auths),
            mock_auths: self.mock_auths.clone(),
            mock_all_auths: false,
            allow_non_root_auth: false,
        }
    }
    pub fn mock_auths(&self, mock_auths: &'a [quorvan_sdk::testutils::MockAuth<'a>]) -> Self {
        Self {
            env: self.env.clone(),
            address: self.address.clone(),
            set_auths: self.set_auths.clone(),
            mock_auths: Some(mock_auths),
            mock_all_auths: false,
            allow_non_root_auth: false,
        }
    }
    pub fn mock_all_auths(&self) -> Self {
        Self {
            env: self.env.clone(),
            address: self.address.clone(),
            set_auths: None,
            mock_auths: None,
            mock_all_auths: true,
            allow_non_root_auth: false,
        }
    }
    pub fn mock_all_auths_allowing_non_root_auth(&self) -> Self {
        Self {
            env: self.env.clone(),
            address: self.address.clone(),
            set_auths: None,
            mock_auths: None,
            mock_all_auths: true,
            allow_non_root_auth: true,
        }
    }
}

mod __counter_fn_set_registry {
    use super::*;
    extern crate std;
    use std::collections::BTreeMap;
    use std::sync::Mutex;
    pub(crate) type F = quorvan_sdk::testutils::ContractFunctionF;
    static FUNCS: Mutex<BTreeMap<&'static str, &'static F>> = Mutex::new(BTreeMap::new());
    pub(crate) fn register(name: &'static str, func: &'static F) {
        FUNCS.lock().unwrap().insert(name, func);
    }
    pub(crate) fn call(
        name: &str,
        env: quorvan_sdk::Env,
        args: &[quorvan_sdk::Val],
    ) -> Option<quorvan_sdk::Val> {
        let fopt: Option<&'static F> = FUNCS.lock().unwrap().get(name).map(|f| f.clone());
        fopt.map(|f| f(env, args))
    }
}

impl quorvan_sdk::testutils::ContractFunctionRegister for Counter {
    fn register(name: &'static str, func: &'static __counter_fn_set_registry::F) {
        __counter_fn_set_registry::register(name, func);
    }
}

#[doc(hidden)]
impl quorvan_sdk::testutils::ContractFunctionSet for Counter {
    fn call(
        &self,
        func: &str,
        env: quorvan_sdk::Env,
        args: &[quorvan_sdk::Val],
    ) -> Option<quorvan_sdk::Val> {
        __counter_fn_set_registry::call(func, env, args)
    }
}

// ---- #[contractimpl] impl Counter { pub fn shift(env: Env, p: Point, by: u32) -> ... } ----

impl Counter {
    /// Moves `p` right by `by`; the contract error 7 when `x` would overflow, a panic when `by`
    /// is 13.
    pub fn shift(env: Env, p: Point, by: u32) -> Result<Point, Error> {
        assert!(env.in_contract());
        if by == 13 {
            panic!("unlucky");
        }
        match p.x.checked_add(by) {
            Some(x) => Ok(Point { x, y: p.y }),
            None => Err(Error::from_contract_error(7)),
        }
    }
}

#[doc(hidden)]
pub mod __shift {
    use super::*;
    #[deprecated(note = "use `CounterClient::new(&env, &contract_id).shift` instead")]
    pub fn invoke_raw(
        env: quorvan_sdk::Env,
        arg_0: quorvan_sdk::Val,
        arg_1: quorvan_sdk::Val,
    ) -> quorvan_sdk::Val {
        <_ as quorvan_sdk::IntoVal<quorvan_sdk::Env, quorvan_sdk::Val>>::into_val(
            #[allow(deprecated)]
            &<super::Counter>::shift(
                env.clone(),
                <_ as quorvan_sdk::unwrap::UnwrapOptimized>::unwrap_optimized(
                    <_ as quorvan_sdk::TryFromValForContractFn<
                        quorvan_sdk::Env,
                        quorvan_sdk::Val,
                    >>::try_from_val_for_contract_fn(&env, &arg_0),
                ),
                <_ as quorvan_sdk::unwrap::UnwrapOptimized>::unwrap_optimized(
                    <_ as quorvan_sdk::TryFromValForContractFn<
                        quorvan_sdk::Env,
                        quorvan_sdk::Val,
                    >>::try_from_val_for_contract_fn(&env, &arg_1),
                ),
            ),
            &env,
        )
    }
    #[deprecated(note = "use `CounterClient::new(&env, &contract_id).shift` instead")]
    pub fn invoke_raw_slice(env: quorvan_sdk::Env, args: &[quorvan_sdk::Val]) -> quorvan_sdk::Val {
        if args.len() != 2usize {
            panic!(
                "invalid number of input arguments: {} expected, got {}",
                2usize,
                args.len()
            );
        }
        #[allow(deprecated)]
        invoke_raw(env, args[0usize], args[1usize])
    }
    #[deprecated(note = "use `CounterClient::new(&env, &contract_id).shift` instead")]
    #[cfg_attr(target_family = "wasm", export_name = "shift")]
    pub extern "C" fn invoke_raw_extern(
        env: quorvan_sdk::Env,
        arg_0: quorvan_sdk::Val,
        arg_1: quorvan_sdk::Val,
    ) -> quorvan_sdk::Val {
        #[allow(deprecated)]
        invoke_raw(env, arg_0, arg_1)
    }
}

// The digest is SHA-256 of "shift".
#[doc(hidden)]
#[quorvan_sdk::reexports_for_macros::ctor::ctor]
#[allow(non_snake_case)]
fn __Counter__ecd3fad7a4d35d7130c6748352d88f164f156375925f87464afe21b344af97dd_ctor() {
    <Counter as quorvan_sdk::testutils::ContractFunctionRegister>::register(
        "shift",
        #[allow(deprecated)]
        &__shift::invoke_raw_slice,
    );
}

impl<'a> CounterClient<'a> {
    pub fn shift(&self, p: &Point, by: &u32) -> Point {
        use core::ops::Not;
        let old_auth_manager = self
            .env
            .in_contract()
            .not()
            .then(|| self.env.host().snapshot_auth_manager().unwrap());
        {
            if let Some(set_auths) = self.set_auths {
                self.env.set_auths(set_auths);
            }
            if let Some(mock_auths) = self.mock_auths {
                self.env.mock_auths(mock_auths);
            }
            if self.mock_all_auths {
                if self.allow_non_root_auth {
                    self.env.mock_all_auths_allowing_non_root_auth();
                } else {
                    self.env.mock_all_auths();
                }
            }
        }
        use quorvan_sdk::{FromVal, IntoVal};
        let res = self.env.invoke_contract(
            &self.address,
            &{
                #[allow(deprecated)]
                const SYMBOL: quorvan_sdk::Symbol = quorvan_sdk::Symbol::short("shift");
                SYMBOL
            },
            quorvan_sdk::vec![&self.env, p.into_val(&self.env), by.into_val(&self.env)],
        );
        if let Some(old_auth_manager) = old_auth_manager {
            self.env.host().set_auth_manager(old_auth_manager).unwrap();
        }
        res
    }
    pub fn try_shift(
        &self,
        p: &Point,
        by: &u32,
    ) -> Result<
        Result<
            Point,
            <Point as quorvan_sdk::TryFromVal<quorvan_sdk::Env, quorvan_sdk::Val>>::Error,
        >,
        Result<Error, quorvan_sdk::InvokeError>,
    > {
        use core::ops::Not;
        let old_auth_manager = self
            .env
            .in_contract()
            .not()
            .then(|| self.env.host().snapshot_auth_manager().unwrap());
        {
            if let Some(set_auths) = self.set_auths {
                self.env.set_auths(set_auths);
            }
            if let Some(mock_auths) = self.mock_auths {
                self.env.mock_auths(mock_auths);
            }
            if self.mock_all_auths {
                if self.allow_non_root_auth {
                    self.env.mock_all_auths_allowing_non_root_auth();
                } else {
                    self.env.mock_all_auths();
                }
            }
        }
        use quorvan_sdk::{FromVal, IntoVal};
        let res = self.env.try_invoke_contract(
            &self.address,
            &{
                #[allow(deprecated)]
                const SYMBOL: quorvan_sdk::Symbol = quorvan_sdk::Symbol::short("shift");
                SYMBOL
            },
            quorvan_sdk::vec![&self.env, p.into_val(&self.env), by.into_val(&self.env)],
        );
        if let Some(old_auth_manager) = old_auth_manager {
            self.env.host().set_auth_manager(old_auth_manager).unwrap();
        }
        res
    }
}

// ---- tests ----

fn sym(s: &str) -> ScVal {
    ScVal::Symbol(ScSymbol(s.try_into().unwrap()))
}

fn entry(k: &str, v: ScVal) -> ScMapEntry {
    ScMapEntry {
        key: sym(k),
        val: v,
    }
}

#[test]
fn struct_round_trips_through_val_and_scval() {
    let env = Env::default();
    let p = Point { y: -5, x: 9 };

    let v: Val = p.try_into_val(&env).unwrap();
    assert_eq!(Point::try_from_val(&env, &v).unwrap(), p);

    // The map is keyed by the sorted field names, whatever the declaration order.
    let x = ScVal::try_from(&p).unwrap();
    let expected = ScVal::Map(Some(
        ScMap::sorted_from(vec![entry("x", ScVal::U32(9)), entry("y", ScVal::I64(-5))]).unwrap(),
    ));
    assert_eq!(x, expected);
    assert_eq!(ScVal::try_from_val(&env, &v).unwrap(), expected);
    assert_eq!(Point::try_from_val(&env, &x).unwrap(), p);
    let back: Val = Val::try_from_val(&env, &x).unwrap();
    assert_eq!(Point::try_from_val(&env, &back).unwrap(), p);
}

#[test]
fn malformed_maps_are_rejected() {
    let env = Env::default();
    let good = [entry("x", ScVal::U32(1)), entry("y", ScVal::I64(2))];
    let cases: &[(&str, std::vec::Vec<ScMapEntry>)] = &[
        ("missing field", vec![good[0].clone()]),
        (
            "extra field",
            vec![good[0].clone(), good[1].clone(), entry("z", ScVal::U32(3))],
        ),
        (
            "wrong key",
            vec![good[0].clone(), entry("w", ScVal::I64(2))],
        ),
        (
            "wrong value type",
            vec![good[0].clone(), entry("y", ScVal::U32(2))],
        ),
    ];
    for (what, entries) in cases {
        let map = ScMap::sorted_from(entries.clone()).unwrap();
        assert!(
            Point::try_from_val(&env, &map).is_err(),
            "XDR map with {}",
            what
        );
        // The same map through the host: the host's unpacking must refuse it too.
        let v = Val::try_from_val(&env, &ScVal::Map(Some(map))).unwrap();
        assert!(
            Point::try_from_val(&env, &v).is_err(),
            "host map with {}",
            what
        );
    }
    // Keys out of order are caught by validation before any lookup.
    let unsorted = ScMap(vec![good[1].clone(), good[0].clone()].try_into().unwrap());
    assert!(Point::try_from_val(&env, &unsorted).is_err());
    assert!(Val::try_from_val(&env, &ScVal::Map(Some(unsorted))).is_err());
    // Not a map at all.
    assert!(Point::try_from_val(&env, &ScVal::U32(1)).is_err());
    assert!(Point::try_from_val(&env, &Val::from(1u32)).is_err());
}

#[test]
fn client_calls_the_registered_contract() {
    let env = Env::default();
    let id = env.register_contract(Counter);
    let client = CounterClient::new(&env, &id);
    assert!(!env.in_contract());

    assert_eq!(
        client.shift(&Point { y: 1, x: 2 }, &3),
        Point { y: 1, x: 5 }
    );
    assert_eq!(
        client.try_shift(&Point { y: 1, x: 2 }, &3),
        Ok(Ok(Point { y: 1, x: 5 }))
    );

    // A contract error comes back as the error type of the try method.
    let overflow = Point { y: 0, x: u32::MAX };
    assert_eq!(
        client.try_shift(&overflow, &1),
        Err(Ok(Error::from_contract_error(7)))
    );
    // A panic of the contract is an abort.
    let aborted = client.try_shift(&overflow, &13);
    assert_eq!(aborted, Err(Ok(Error::from(InvokeError::Abort))));
    assert!(!env.in_contract());

    let calls = env.calls();
    assert_eq!(calls.len(), 4);
    assert!(calls
        .iter()
        .all(|c| c.function == "shift" && c.args.len() == 2 && !c.from_contract));
}

#[test]
fn plain_method_panics_on_contract_error() {
    let env = Env::default();
    let id = env.register_contract(Counter);
    let client = CounterClient::new(&env, &id);
    let r = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
        client.shift(&Point { y: 0, x: u32::MAX }, &1)
    }));
    assert!(r.is_err());
}

#[test]
fn client_auth_settings_are_applied_per_call_and_restored() {
    let env = Env::default();
    let id = env.register_contract(Counter);
    let user = Address::generate(&env);
    let mocks = [quorvan_sdk::testutils::MockAuth {
        address: &user,
        contract: &id,
        fn_name: "shift",
    }];
    let p = Point { y: 0, x: 0 };

    CounterClient::new(&env, &id)
        .mock_all_auths_allowing_non_root_auth()
        .shift(&p, &1);
    CounterClient::new(&env, &id)
        .mock_auths(&mocks)
        .try_shift(&p, &1)
        .unwrap()
        .unwrap();
    CounterClient::new(&env, &id).shift(&p, &1);

    let calls = env.calls();
    assert!(calls[0].auth.mock_all_auths && calls[0].auth.allow_non_root_auth);
    assert_eq!(calls[1].auth.mock_auths.len(), 1);
    assert_eq!(calls[1].auth.mock_auths[0].2, "shift");
    assert!(!calls[1].auth.mock_all_auths);
    // Each call restored the settings it found.
    assert_eq!(calls[2].auth, quorvan_sdk::AuthManager::default());
    assert_eq!(
        env.host().snapshot_auth_manager().unwrap(),
        quorvan_sdk::AuthManager::default()
    );
}

#[test]
fn wrapper_checks_the_argument_count() {
    let env = Env::default();
    let r = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
        __shift::invoke_raw_slice(env.clone(), &[Val::from(1u32)])
    }));
    assert!(r.is_err());
}

#[test]
fn fuzz_prototype_converts_to_the_type() {
    use quorvan_sdk::testutils::arbitrary::arbitrary::{Arbitrary, Unstructured};
    use quorvan_sdk::testutils::arbitrary::QuorvanArbitrary;
    let env = Env::default();
    let data = [7u8; 32];
    let proto =
        <Point as QuorvanArbitrary>::Prototype::arbitrary(&mut Unstructured::new(&data)).unwrap();
    let p = Point::try_from_val(&env, &proto).unwrap();
    let v: Val = p.try_into_val(&env).unwrap();
    assert_eq!(Point::try_from_val(&env, &v).unwrap(), p);
}
