//! The native counter registered at an address and called through the imported `Client`: every
//! value crosses the boundary as an imported type and comes back as one.

use crate::{imported, pinned};
use imported::{Bounds, Change, Client, Count, CounterError, Direction};
use quorvan_sdk::{BytesN, Env, Error, InvokeError, Symbol, Val, Vec};

fn setup() -> (Env, Client<'static>) {
    let env = Env::default();
    let id = env.register_contract(counter::Counter);
    let client = Client::new(&env, &id);
    (env, client)
}

fn count(value: u32, step: u32) -> Count {
    Count { value, step }
}

#[test]
fn every_function_through_the_imported_client() {
    let (env, client) = setup();
    let start = client.starting_count(&3);
    assert_eq!(start, count(0, 3));
    assert_eq!(client.increment(&start), count(3, 3));
    assert_eq!(client.decrement(&count(4, 3)), count(1, 3));
    assert_eq!(
        client.apply_change(&count(1, 3), &Change::Steps(Direction::Up, 2)),
        count(7, 3)
    );
    assert_eq!(
        client.apply_change(&count(1, 3), &Change::Resize(count(0, 5))),
        count(1, 5)
    );
    let changes = Vec::from_array(
        &env,
        [
            Change::Step(Direction::Up),
            Change::Steps(Direction::Down, 1),
            Change::Reset,
        ],
    );
    let values = client.values_after_changes(&count(2, 2), &changes);
    let values: std::vec::Vec<u32> = values.try_iter().map(Result::unwrap).collect();
    assert_eq!(values, [4, 2, 0]);
    assert_eq!(client.direction_between(&5, &1), Some(Direction::Down));
    assert_eq!(client.direction_between(&5, &5), None);
    assert_eq!(
        client.change_towards(&count(0, 2), &5),
        Change::Steps(Direction::Up, 2)
    );
    assert_eq!(client.change_towards(&count(3, 2), &0), Change::Reset);
    assert!(client.within_bounds(&count(2, 1), &Bounds(1, 2)));
    assert_eq!(
        client.clamp_to_bounds(&count(0, 1), &Bounds(1, 2)),
        count(1, 1)
    );
    assert_eq!(
        client.bounds_around(&count(u32::MAX - 1, 1), &3),
        Bounds(u32::MAX - 4, u32::MAX)
    );
    assert_eq!(client.error_code(&CounterError::BadSignature), 4);

    // `__check_auth` has no client method; the imported error enum reads its result.
    let payload = BytesN::from_array(&env, &[1; 32]);
    let check = |signature: [u8; 32]| {
        let args = Vec::from_array(
            &env,
            [
                payload.to_val(),
                BytesN::from_array(&env, &signature).to_val(),
            ],
        );
        let name = Symbol::new(&env, "__check_auth");
        env.try_invoke_contract::<(), CounterError>(&client.address, &name, args)
    };
    assert_eq!(check([!1; 32]), Ok(Ok(())));
    assert_eq!(check([1; 32]), Err(Ok(CounterError::BadSignature)));
}

#[test]
fn contract_errors_come_back_through_try() {
    let (env, client) = setup();
    assert_eq!(client.try_increment(&count(1, 1)), Ok(Ok(count(2, 1))));
    assert_eq!(
        client.try_increment(&count(u32::MAX, 1)),
        Err(Ok(CounterError::Overflow))
    );
    assert_eq!(
        client.try_decrement(&count(0, 1)),
        Err(Ok(CounterError::Underflow))
    );
    assert_eq!(
        client.try_apply_change(&count(0, u32::MAX), &Change::Steps(Direction::Up, 2)),
        Err(Ok(CounterError::Overflow))
    );
    let changes = Vec::from_array(&env, [Change::Step(Direction::Down)]);
    assert_eq!(
        client.try_values_after_changes(&count(0, 1), &changes),
        Err(Ok(CounterError::Underflow))
    );
    assert_eq!(
        client.try_clamp_to_bounds(&count(0, 1), &Bounds(2, 1)),
        Err(Ok(CounterError::OutOfBounds))
    );
    // The imported error enum is the contract's error on the host's side too.
    assert_eq!(
        Error::from(CounterError::OutOfBounds),
        Error::from(counter::CounterError::OutOfBounds)
    );
    // A function the module does not have, under a name the registry does not know.
    let unknown = env.try_invoke_contract::<Val, CounterError>(
        &client.address,
        &Symbol::new(&env, "reset_everything"),
        Vec::new(&env),
    );
    assert_eq!(unknown, Err(Err(InvokeError::Abort)));
}

#[test]
fn the_pinned_import_calls_the_same_contract() {
    let (env, client) = setup();
    let pinned = pinned::Client::new(&env, &client.address);
    assert_eq!(
        pinned.apply_change(
            &pinned::Count { value: 1, step: 2 },
            &pinned::Change::Step(pinned::Direction::Up)
        ),
        pinned::Count { value: 3, step: 2 }
    );
    assert_eq!(
        pinned.try_decrement(&pinned::Count { value: 1, step: 2 }),
        Err(Ok(pinned::CounterError::Underflow))
    );
}
