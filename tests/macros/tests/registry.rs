//! The test registry of a contract type: functions registered by name, called by name, and
//! calls that run outside the registry's lock, so that contracts can call contracts.

use quorvan_sdk::testutils::{ContractFunctionRegister, ContractFunctionSet};
use quorvan_sdk::{contract, contractclient, contractimpl, Address, Env, Error, InvokeError, Val};

#[contract]
pub struct Counter;

#[contractimpl]
impl Counter {
    pub fn double(_env: Env, n: u32) -> u32 {
        n * 2
    }

    /// Calls itself through its own client until `n` is 0: every level runs while the levels
    /// above it are still inside the same registry's `call`.
    pub fn countdown(env: Env, me: Address, n: u32) -> u32 {
        if n == 0 {
            return 0;
        }
        CounterClient::new(&env, &me).countdown(&me, &(n - 1)) + 1
    }

    pub fn fail(_env: Env) -> u32 {
        panic!("the contract failed")
    }
}

#[contractclient(name = "DoublerClient")]
pub trait Doubler {
    fn double(env: Env, n: u32) -> u32;
    fn triple(env: Env, n: u32) -> u32;
}

/// A second contract that calls the first through its client.
#[contract]
pub struct Proxy;

#[contractimpl]
impl Proxy {
    pub fn double_twice(env: Env, target: Address, n: u32) -> u32 {
        let client = DoublerClient::new(&env, &target);
        let once = client.double(&n);
        client.double(&once)
    }
}

#[test]
fn registered_functions_are_called_by_name() {
    let env = Env::default();
    let args = [Val::from(21u32)];
    let out = Counter.call("double", env.clone(), &args).unwrap();
    assert_eq!(out, Val::from(42u32));
    // A name that was never registered gives no value ...
    assert!(Counter.call("triple", env.clone(), &args).is_none());
    assert!(Counter.call("", env.clone(), &[]).is_none());
    // ... which a client reports as an aborted call.
    let id = env.register_contract(Counter);
    let client = DoublerClient::new(&env, &id);
    assert_eq!(client.double(&4), 8);
    assert_eq!(
        client.try_triple(&4),
        Err(Ok(Error::from(InvokeError::Abort)))
    );
}

#[test]
fn a_contract_calls_another_through_its_client() {
    let env = Env::default();
    let counter = env.register_contract(Counter);
    let proxy = env.register_contract(Proxy);
    assert_eq!(ProxyClient::new(&env, &proxy).double_twice(&counter, &5), 20);
    let calls = env.calls();
    assert_eq!(calls.len(), 3);
    assert!(!calls[0].from_contract);
    assert!(calls[1..]
        .iter()
        .all(|c| c.from_contract && c.function == "double"));
}

#[test]
fn a_contract_calls_itself_through_the_same_registry() {
    let env = Env::default();
    let me = env.register_contract(Counter);
    assert_eq!(CounterClient::new(&env, &me).countdown(&me, &5), 5);
    assert_eq!(env.calls().len(), 6);
}

#[test]
fn a_panicking_function_leaves_the_registry_usable() {
    let env = Env::default();
    let id = env.register_contract(Counter);
    let client = CounterClient::new(&env, &id);
    for _ in 0..2 {
        assert_eq!(
            client.try_fail(),
            Err(Ok(Error::from(InvokeError::Abort)))
        );
        // The lock was not held while the function ran, so it is not poisoned.
        assert_eq!(client.double(&3), 6);
    }
}

/// A contract type whose functions only this test registers, by hand.
#[contract]
pub struct Manual;

fn answer(_env: Env, _args: &[Val]) -> Val {
    Val::from(1u32)
}

fn other_answer(_env: Env, _args: &[Val]) -> Val {
    Val::from(2u32)
}

#[test]
fn a_later_registration_replaces_the_earlier() {
    let env = Env::default();
    assert!(Manual.call("answer", env.clone(), &[]).is_none());
    <Manual as ContractFunctionRegister>::register("answer", &answer);
    assert_eq!(Manual.call("answer", env.clone(), &[]), Some(Val::from(1u32)));
    <Manual as ContractFunctionRegister>::register("answer", &other_answer);
    assert_eq!(Manual.call("answer", env.clone(), &[]), Some(Val::from(2u32)));
    // Registries are per contract type.
    assert!(Counter.call("answer", env, &[]).is_none());
}
