//! Contract functions end to end: a contract with an inherent and a trait impl block, called
//! through its generated client and its `try_` methods, through the registry by name, and
//! through the wrappers themselves.

use quorvan_sdk::testutils::ContractFunctionSet;
use quorvan_sdk::{contract, contractimpl, Address, BytesN, Env, Error, Hash, Map, Val, Vec};

#[contract]
pub struct Vault;

pub trait Admin {
    fn admin_count(env: Env, admins: Vec<Address>) -> u32;
    fn is_admin(admins: Vec<Address>, who: Address) -> bool;
}

#[contractimpl]
impl Vault {
    /// By value.
    pub fn add(env: Env, a: u32, b: u32) -> u32 {
        assert!(env.in_contract());
        a + b
    }

    /// By reference, with a name longer than a small symbol.
    pub fn balance_of_account(env: &Env, who: Address, balances: Map<Address, i64>) -> i64 {
        assert!(env.in_contract());
        balances.get(who).unwrap_or(0)
    }

    /// By mutable reference.
    pub fn push_twice(env: &mut Env, v: Vec<u32>, x: u32) -> Vec<u32> {
        let env: &mut Env = env;
        let mut v = v;
        assert!(env.in_contract());
        v.push_back(&x);
        v.push_back(&x);
        v
    }

    /// Without an environment.
    pub fn negate_without_env(x: i64) -> i64 {
        -x
    }

    pub fn nothing() {}

    /// The contract error 3 for a division by zero.
    pub fn checked_division(_env: Env, a: u32, b: u32) -> Result<u32, Error> {
        a.checked_div(b).ok_or(Error::from_contract_error(3))
    }

    /// Accepts a signature equal to the payload.
    pub fn __check_auth(_env: Env, payload: Hash<32>, signature: BytesN<32>) -> Result<(), Error> {
        if payload.to_array() == signature.to_array() {
            Ok(())
        } else {
            Err(Error::from_contract_error(1))
        }
    }

    fn helper() -> u32 {
        7
    }
}

#[contractimpl]
impl Admin for Vault {
    fn admin_count(_env: Env, admins: Vec<Address>) -> u32 {
        admins.len() + Self::helper() - 7
    }

    fn is_admin(admins: Vec<Address>, who: Address) -> bool {
        admins.try_iter().any(|a| a.unwrap() == who)
    }
}

// Self types written from the crate root and from the current module.
mod from_crate_root {
    use super::*;

    #[contractimpl]
    impl crate::Vault {
        pub fn increment_from_crate_path(x: u32) -> u32 {
            x + 1
        }
    }
}

mod from_self {
    use super::*;

    #[contractimpl]
    impl self::Vault {
        pub fn decrement_from_self_path(x: u32) -> u32 {
            x - 1
        }
    }
}

// A block that a declarative macro writes, naming the type through `$crate`.
macro_rules! triple_from_macro {
    () => {
        #[contractimpl]
        impl $crate::Vault {
            pub fn triple_from_dollar_crate(x: u32) -> u32 {
                x * 3
            }
        }
    };
}

mod from_macro {
    use super::*;
    triple_from_macro!();
}

// Blocks that a declarative macro writes from a type fragment, which reaches the macros inside
// an invisible group: the client methods land on the contract's client all the same, and the
// wrappers call the type as written.
macro_rules! quadruple_for {
    ($t:ty, $name:ident) => {
        #[contractimpl]
        impl $t {
            pub fn $name(x: u32) -> u32 {
                x * 4
            }
        }
    };
}

mod from_type_fragment {
    use super::*;
    quadruple_for!(Vault, quadruple_from_fragment);
    quadruple_for!(crate::Vault, quadruple_from_crate_fragment);
    quadruple_for!(self::Vault, quadruple_from_self_fragment);
}

fn setup() -> (Env, VaultClient<'static>) {
    let env = Env::default();
    let id = env.register_contract(Vault);
    let client = VaultClient::new(&env, &id);
    (env, client)
}

fn panic_text(payload: Box<dyn std::any::Any + Send>) -> String {
    if let Some(s) = payload.downcast_ref::<String>() {
        return s.clone();
    }
    payload
        .downcast_ref::<&str>()
        .map(|s| s.to_string())
        .unwrap_or_default()
}

#[test]
fn every_environment_form_through_the_client() {
    let (env, client) = setup();
    let who = Address::generate(&env);
    let mut balances = Map::new(&env);
    balances.set(who.clone(), -12i64);

    assert_eq!(client.add(&2, &3), 5);
    assert_eq!(client.try_add(&2, &3), Ok(Ok(5)));
    assert_eq!(client.balance_of_account(&who, &balances), -12);
    assert_eq!(
        client.balance_of_account(&Address::generate(&env), &balances),
        0
    );
    let twice = client.push_twice(&Vec::from_array(&env, [1u32]), &9);
    assert_eq!(
        twice
            .try_iter()
            .map(|x| x.unwrap())
            .collect::<std::vec::Vec<u32>>(),
        [1, 9, 9]
    );
    assert_eq!(client.negate_without_env(&5), -5);
    assert_eq!(
        client.try_negate_without_env(&i64::MIN.wrapping_add(1)),
        Ok(Ok(i64::MAX))
    );
    client.nothing();
    assert_eq!(client.try_nothing(), Ok(Ok(())));

    // The trait impl block's functions, and the blocks named from the crate root and `self`.
    let admins = Vec::from_array(&env, [who.clone()]);
    assert_eq!(client.admin_count(&admins), 1);
    assert!(client.is_admin(&admins, &who));
    assert!(!client.is_admin(&Vec::new(&env), &who));
    assert_eq!(client.increment_from_crate_path(&1), 2);
    assert_eq!(client.decrement_from_self_path(&1), 0);
    assert_eq!(client.triple_from_dollar_crate(&2), 6);
    assert_eq!(client.quadruple_from_fragment(&2), 8);
    assert_eq!(client.quadruple_from_crate_fragment(&3), 12);
    assert_eq!(client.quadruple_from_self_fragment(&4), 16);

    // Every call went to the contract under the function's name, long names included.
    let names: std::vec::Vec<String> = env.calls().into_iter().map(|c| c.function).collect();
    assert!(names.contains(&"balance_of_account".to_string()));
    assert!(names.contains(&"increment_from_crate_path".to_string()));
    assert!(!env.in_contract());
}

#[test]
fn contract_errors_come_back_through_try() {
    let (_env, client) = setup();
    assert_eq!(client.checked_division(&7, &2), 3);
    assert_eq!(client.try_checked_division(&7, &2), Ok(Ok(3)));
    assert_eq!(
        client.try_checked_division(&7, &0),
        Err(Ok(Error::from_contract_error(3)))
    );
    let plain = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
        client.checked_division(&7, &0)
    }));
    assert!(plain.is_err());
}

#[test]
fn wrong_argument_counts_panic() {
    let env = Env::default();
    let one = [Val::from(1u32)];
    for (name, expected) in [("add", 2), ("balance_of_account", 2), ("nothing", 0)] {
        let r = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
            Vault.call(name, env.clone(), &one)
        }));
        assert_eq!(
            panic_text(r.unwrap_err()),
            format!(
                "invalid number of input arguments: {} expected, got 1",
                expected
            )
        );
    }
    #[allow(deprecated)]
    let r = std::panic::catch_unwind(|| __add::invoke_raw_slice(Env::default(), &[]));
    assert_eq!(
        panic_text(r.unwrap_err()),
        "invalid number of input arguments: 2 expected, got 0"
    );
}

#[test]
fn check_auth_takes_a_hash_through_the_registry() {
    let env = Env::default();
    let payload = BytesN::from_array(&env, &[5u8; 32]);
    let call = |signature: [u8; 32]| {
        let signature = BytesN::from_array(&env, &signature);
        Vault.call(
            "__check_auth",
            env.clone(),
            &[payload.to_val(), signature.to_val()],
        )
    };
    assert_eq!(call([5u8; 32]), Some(Val::VOID));
    assert_eq!(
        call([6u8; 32]),
        Some(Val::from(Error::from_contract_error(1)))
    );
    // A payload of another length is no `Hash<32>`.
    let short = BytesN::from_array(&env, &[5u8; 16]);
    let r = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
        Vault.call(
            "__check_auth",
            env.clone(),
            &[short.to_val(), payload.to_val()],
        )
    }));
    assert!(r.is_err());
}

#[test]
fn only_contract_functions_are_registered_and_specified() {
    let env = Env::default();
    assert!(Vault.call("helper", env.clone(), &[]).is_none());
    assert_eq!(
        Vault.call("negate_without_env", env, &[Val::from(4i64)]),
        Some(Val::from(-4i64))
    );
    // Each function's spec entry: the static and the constant function hold the same bytes, an
    // encoded function entry (kind, doc, name, inputs, outputs).
    assert_eq!(__SPEC_XDR_FN_ADD, Vault::spec_xdr_add());
    assert_eq!(
        Vault::spec_xdr_nothing(),
        *b"\0\0\0\0\0\0\0\0\0\0\0\x07nothing\0\0\0\0\0\0\0\0\0"
    );
    assert_eq!(
        __SPEC_XDR_FN___CHECK_AUTH.len(),
        Vault::spec_xdr___check_auth().len()
    );
    let _ = from_crate_root::__SPEC_XDR_FN_INCREMENT_FROM_CRATE_PATH;
    let _ = from_self::__SPEC_XDR_FN_DECREMENT_FROM_SELF_PATH;
}
