extern crate std;

use super::*;
use quorvan_sdk::testutils::ContractFunctionSet;
use quorvan_sdk::{IntoVal, Val};

fn client(env: &Env) -> GadgetClient<'_> {
    let id = env.register_contract(Gadget);
    GadgetClient::new(env, &id)
}

#[test]
fn functions_switched_by_cfg_are_there_exactly_when_built() {
    let env = Env::default();
    let c = client(&env);
    #[cfg(feature = "extra")]
    assert_eq!(c.extra_only(), 1);
    #[cfg(not(feature = "extra"))]
    assert_eq!(c.without_extra(), 2);
    assert_eq!(c.in_tests(), 3);

    // The registry holds what was built and nothing else.
    let call = |name: &str| Gadget.call(name, env.clone(), &[]);
    assert_eq!(call("extra_only").is_some(), cfg!(feature = "extra"));
    assert_eq!(call("without_extra").is_some(), !cfg!(feature = "extra"));
    assert!(call("in_tests").is_some());
    assert!(call("never").is_none());
}

#[test]
fn spec_entries_follow_cfg() {
    #[cfg(feature = "extra")]
    assert!(!Gadget::spec_xdr_extra_only().is_empty());
    #[cfg(not(feature = "extra"))]
    assert!(!Gadget::spec_xdr_without_extra().is_empty());
    assert_eq!(__SPEC_XDR_FN_IN_TESTS, Gadget::spec_xdr_in_tests());
}

#[test]
fn functions_with_attributes_of_their_own_work_through_the_client() {
    let env = Env::default();
    let c = client(&env);
    assert_eq!(c.inlined(&1), 2);
    assert_eq!(c.maybe_inlined(&1), 3);
    assert_eq!(c.rare(&4), 4);
    assert!(c.try_rare(&11).is_err());
    assert_eq!(c.tracked(&5), 5);
    assert_eq!(c.must(&4), 8);
    #[allow(deprecated)]
    let old = c.old(&1);
    assert_eq!(old, 2);
    assert_eq!(c.ignores(&7), Slot::Empty);
    assert_eq!(c.swap(&Pair(1, 2)), Pair(2, 1));
    assert_eq!(c.colour(&Point { x: 2, y: 1 }), Colour::Red);
    assert_eq!(c.area(&Point { x: 2, y: 3 }), 6);
}

#[test]
fn the_deprecated_function_is_called_by_name_without_warnings() {
    let env = Env::default();
    let arg: Val = 41u32.into_val(&env);
    let out = Gadget.call("old", env.clone(), &[arg]).unwrap();
    let out: u32 = quorvan_sdk::TryFromVal::try_from_val(&env, &out).unwrap();
    assert_eq!(out, 42);
}
