//! The counter registered at an address and called through its generated client.

use super::*;
use quorvan_sdk::testutils::{ContractFunctionSet, MockAuth};
use quorvan_sdk::xdr::{QuorvanAuthorizationEntry, ScAddress};
use quorvan_sdk::{contractclient, Address, AuthManager, Error, InvokeError, Val};

fn setup() -> (Env, Address, CounterClient<'static>) {
    let env = Env::default();
    let id = env.register_contract(Counter);
    let client = CounterClient::new(&env, &id);
    (env, id, client)
}

fn count(value: u32, step: u32) -> Count {
    Count { value, step }
}

fn panic_text(payload: Box<dyn std::any::Any + Send>) -> String {
    match payload.downcast::<String>() {
        Ok(s) => *s,
        Err(payload) => payload.downcast_ref::<&str>().unwrap_or(&"").to_string(),
    }
}

#[test]
fn every_function_through_the_client() {
    let (env, _, client) = setup();
    let start = client.starting_count(&5);
    assert_eq!(start, count(0, 5));
    assert_eq!(client.increment(&start), count(5, 5));
    assert_eq!(client.decrement(&count(7, 5)), count(2, 5));
    assert_eq!(
        client.apply_change(&count(7, 5), &Change::Steps(Direction::Up, 3)),
        count(22, 5)
    );
    assert_eq!(
        client.apply_change(&count(7, 5), &Change::Reset),
        count(0, 5)
    );
    assert_eq!(
        client.apply_change(&count(7, 5), &Change::Resize(count(0, 2))),
        count(7, 2)
    );

    let changes = Vec::from_array(
        &env,
        [
            Change::Step(Direction::Up),
            Change::Resize(count(0, 10)),
            Change::Steps(Direction::Up, 2),
            Change::Step(Direction::Down),
            Change::Reset,
        ],
    );
    let values = client.values_after_changes(&start, &changes);
    let values: std::vec::Vec<u32> = values.try_iter().map(Result::unwrap).collect();
    assert_eq!(values, [5, 5, 25, 15, 0]);

    assert_eq!(client.direction_between(&1, &9), Some(Direction::Up));
    assert_eq!(client.direction_between(&9, &1), Some(Direction::Down));
    assert_eq!(client.direction_between(&4, &4), None);
    assert_eq!(
        client.change_towards(&count(2, 3), &11),
        Change::Steps(Direction::Up, 3)
    );
    assert_eq!(
        client.change_towards(&count(9, 3), &5),
        Change::Step(Direction::Down)
    );
    assert_eq!(client.change_towards(&count(9, 3), &0), Change::Reset);

    // The trait impl block's functions are the contract's too.
    assert!(client.within_bounds(&count(3, 1), &Bounds(3, 4)));
    assert!(!client.within_bounds(&count(5, 1), &Bounds(3, 4)));
    assert_eq!(
        client.clamp_to_bounds(&count(9, 1), &Bounds(3, 4)),
        count(4, 1)
    );
    assert_eq!(client.bounds_around(&count(1, 1), &2), Bounds(0, 3));
    assert_eq!(client.error_code(&CounterError::OutOfBounds), 3);

    // Each call reached the contract under the function's own name, long names included.
    let names: std::vec::Vec<String> = env.calls().into_iter().map(|c| c.function).collect();
    assert_eq!(names[..3], ["starting_count", "increment", "decrement"]);
    assert!(names.contains(&"values_after_changes".to_string()));
}

#[test]
fn contract_errors_come_back_through_try() {
    let (_, _, client) = setup();
    assert_eq!(client.try_increment(&count(1, 2)), Ok(Ok(count(3, 2))));
    assert_eq!(
        client.try_increment(&count(u32::MAX, 1)),
        Err(Ok(CounterError::Overflow))
    );
    assert_eq!(
        client.try_decrement(&count(1, 2)),
        Err(Ok(CounterError::Underflow))
    );
    assert_eq!(
        client.try_apply_change(&count(1, u32::MAX), &Change::Steps(Direction::Up, 2)),
        Err(Ok(CounterError::Overflow))
    );
    assert_eq!(
        client.try_clamp_to_bounds(&count(1, 1), &Bounds(4, 3)),
        Err(Ok(CounterError::OutOfBounds))
    );
    // The first failing change stops the run.
    let env = &client.env;
    let changes = Vec::from_array(
        env,
        [
            Change::Step(Direction::Up),
            Change::Steps(Direction::Down, 2),
        ],
    );
    assert_eq!(
        client.try_values_after_changes(&count(0, 1), &changes),
        Err(Ok(CounterError::Underflow))
    );

    // Functions without an error type answer through `try_` as well.
    assert_eq!(client.try_starting_count(&2), Ok(Ok(count(0, 2))));
    assert_eq!(client.try_direction_between(&2, &2), Ok(Ok(None)));
    assert_eq!(
        client.try_change_towards(&count(0, 1), &1),
        Ok(Ok(Change::Step(Direction::Up)))
    );
    assert_eq!(
        client.try_within_bounds(&count(0, 1), &Bounds(1, 1)),
        Ok(Ok(false))
    );
    assert_eq!(
        client.try_bounds_around(&count(5, 1), &1),
        Ok(Ok(Bounds(4, 6)))
    );
    assert_eq!(client.try_error_code(&CounterError::Overflow), Ok(Ok(1)));

    // The plain method panics where `try_` reports the error.
    let plain = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
        client.decrement(&count(0, 1))
    }));
    assert!(plain.is_err());
}

#[test]
fn check_auth_takes_a_hash() {
    let (env, _, _) = setup();
    let payload = BytesN::from_array(&env, &[0x0f; 32]);
    let check = |signature: [u8; 32]| {
        let signature = BytesN::from_array(&env, &signature);
        Counter.call(
            "__check_auth",
            env.clone(),
            &[payload.to_val(), signature.to_val()],
        )
    };
    assert_eq!(check([0xf0; 32]), Some(Val::VOID));
    assert_eq!(
        check([0x0f; 32]),
        Some(Val::from(Error::from(CounterError::BadSignature)))
    );
}

#[test]
fn the_registry_checks_names_and_argument_counts() {
    let (env, id, _) = setup();
    // A name that the contract does not have.
    assert!(Counter.call("reset_everything", env.clone(), &[]).is_none());
    // Nor is a method that is not `pub` a contract function.
    assert!(Counter.call("changed", env.clone(), &[]).is_none());
    // A client of a wider interface than the contract's: only the client is used.
    #[allow(dead_code)]
    #[contractclient(name = "WiderClient")]
    trait Wider {
        fn reset_everything(env: Env) -> u32;
    }
    assert_eq!(
        WiderClient::new(&env, &id).try_reset_everything(),
        Err(Ok(Error::from(InvokeError::Abort)))
    );

    // The wrong number of arguments.
    for (name, args, expected) in [
        ("starting_count", 0, 1),
        ("apply_change", 1, 2),
        ("within_bounds", 3, 2),
    ] {
        let args = std::vec![Val::from(1u32); args];
        let r = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
            Counter.call(name, env.clone(), &args)
        }));
        assert_eq!(
            panic_text(r.unwrap_err()),
            format!(
                "invalid number of input arguments: {} expected, got {}",
                expected,
                args.len()
            )
        );
    }
}

fn entry(env: &Env, contract: &Address, function_name: &str) -> QuorvanAuthorizationEntry {
    QuorvanAuthorizationEntry {
        address: ScAddress(Address::generate(env).id()),
        contract: ScAddress(contract.id()),
        function_name: function_name.into(),
    }
}

#[test]
fn auth_settings_are_kept_and_cleared() {
    let (env, id, client) = setup();
    let user = Address::generate(&env);
    let entries = [entry(&env, &id, "increment")];
    let mocks = [MockAuth {
        address: &user,
        contract: &id,
        fn_name: "increment",
    }];
    let start = count(0, 1);

    // set_auths and mock_auths keep each other's slice ...
    client
        .set_auths(&entries)
        .mock_auths(&mocks)
        .increment(&start);
    // ... mock_all_auths drops both, and a later set_auths clears the flags.
    client
        .set_auths(&entries)
        .mock_all_auths()
        .increment(&start);
    client
        .mock_all_auths_allowing_non_root_auth()
        .try_increment(&start)
        .unwrap()
        .unwrap();
    client
        .mock_all_auths()
        .set_auths(&entries)
        .increment(&start);
    // The builders never change the client they start from.
    client.increment(&start);

    let seen: std::vec::Vec<AuthManager> = env.calls().into_iter().map(|c| c.auth).collect();
    let mocked = std::vec![(
        ScAddress(user.id()),
        ScAddress(id.id()),
        "increment".to_string()
    )];
    let expected = [
        AuthManager {
            set_auths: entries.to_vec(),
            mock_auths: mocked,
            ..AuthManager::default()
        },
        AuthManager {
            mock_all_auths: true,
            ..AuthManager::default()
        },
        AuthManager {
            mock_all_auths: true,
            allow_non_root_auth: true,
            ..AuthManager::default()
        },
        AuthManager {
            set_auths: entries.to_vec(),
            ..AuthManager::default()
        },
        AuthManager::default(),
    ];
    assert_eq!(seen, expected);
    // After each call the environment holds its own settings again.
    assert_eq!(
        env.host().snapshot_auth_manager().unwrap(),
        AuthManager::default()
    );
}

/// A second contract, which counts through the first.
#[contract]
pub struct Stepper;

#[contractimpl]
impl Stepper {
    /// `count` moved `times` steps up by calls to the counter at `counter`.
    pub fn step_up_times(env: Env, counter: Address, count: Count, times: u32) -> Count {
        let client = CounterClient::new(&env, &counter);
        let mut count = count;
        for _ in 0..times {
            count = client.increment(&count);
        }
        count
    }
}

#[test]
fn a_contract_calls_the_counter_through_its_client() {
    let (env, counter, _) = setup();
    let stepper = env.register_contract(Stepper);
    let client = StepperClient::new(&env, &stepper);
    assert_eq!(
        client.step_up_times(&counter, &count(1, 2), &3),
        count(7, 2)
    );
    // The counter's error ends the outer call, which `try_` reports as aborted.
    assert_eq!(
        client.try_step_up_times(&counter, &count(u32::MAX, 1), &1),
        Err(Ok(Error::from(InvokeError::Abort)))
    );

    let calls = env.calls();
    assert_eq!(calls.len(), 6);
    assert!(!calls[0].from_contract);
    assert!(calls[1..4]
        .iter()
        .all(|c| c.from_contract && c.function == "increment"));
}
