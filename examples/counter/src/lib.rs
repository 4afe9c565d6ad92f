//! A counter contract: what `scripts/demo.sh` expands, builds, tests, compiles to WebAssembly
//! and imports again in `examples/counter_import`.
//!
//! The contract keeps no storage: a count travels in every call and comes back changed, so each
//! function is plain arithmetic over its inputs.

use quorvan_sdk::{contract, contracterror, contractimpl, contractmeta, contracttype};
use quorvan_sdk::{BytesN, Env, Hash, Vec};

contractmeta!(key = "description", val = "a counter that counts");

/// Which way a step goes.
#[contracttype]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Direction {
    Up = 1,
    Down = 2,
}

/// A count and the size of one step.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Count {
    pub value: u32,
    pub step: u32,
}

/// The lowest and the highest value a count may take.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Bounds(pub u32, pub u32);

/// One change to a count.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub enum Change {
    /// Back to zero.
    Reset,
    /// One step in a direction.
    Step(Direction),
    /// Several steps in a direction.
    Steps(Direction, u32),
    /// A new step size.
    Resize(Count),
}

/// What can go wrong with a count.
#[contracterror]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum CounterError {
    Overflow = 1,
    Underflow = 2,
    OutOfBounds = 3,
    BadSignature = 4,
}

#[contract]
pub struct Counter;

// The environment parameter comes in every form a contract function may take it: by value, by
// reference, by mutable reference, or not at all.
#[contractimpl]
impl Counter {
    /// A count at zero that moves by `step`.
    pub fn starting_count(step: u32) -> Count {
        Count { value: 0, step }
    }

    /// One step up.
    pub fn increment(_env: Env, count: Count) -> Result<Count, CounterError> {
        Self::changed(count, Change::Step(Direction::Up))
    }

    /// One step down.
    pub fn decrement(_env: &Env, count: Count) -> Result<Count, CounterError> {
        Self::changed(count, Change::Step(Direction::Down))
    }

    /// `count` after `change`.
    pub fn apply_change(
        _env: &mut Env,
        count: Count,
        change: Change,
    ) -> Result<Count, CounterError> {
        Self::changed(count, change)
    }

    /// The value after each change in turn, or the first change that fails.
    pub fn values_after_changes(
        env: &Env,
        count: Count,
        changes: Vec<Change>,
    ) -> Result<Vec<u32>, CounterError> {
        let mut values = Vec::new(env);
        let mut count = count;
        for change in changes.try_iter() {
            count = Self::changed(count, change.unwrap())?;
            values.push_back(&count.value);
        }
        Ok(values)
    }

    /// The direction that leads from `from` to `to`, if they differ.
    pub fn direction_between(from: u32, to: u32) -> Option<Direction> {
        match from.cmp(&to) {
            core::cmp::Ordering::Less => Some(Direction::Up),
            core::cmp::Ordering::Equal => None,
            core::cmp::Ordering::Greater => Some(Direction::Down),
        }
    }

    /// The change that brings `count` nearest to `target` without passing it.
    pub fn change_towards(count: Count, target: u32) -> Change {
        if target == 0 {
            return Change::Reset;
        }
        let (direction, distance) = if target >= count.value {
            (Direction::Up, target - count.value)
        } else {
            (Direction::Down, count.value - target)
        };
        match distance.checked_div(count.step).unwrap_or(0) {
            1 => Change::Step(direction),
            steps => Change::Steps(direction, steps),
        }
    }

    /// Accepts a signature that is the payload with every byte inverted.
    pub fn __check_auth(
        _env: Env,
        payload: Hash<32>,
        signature: BytesN<32>,
    ) -> Result<(), CounterError> {
        let expected = payload.to_array().map(|b| !b);
        if signature.to_array() == expected {
            Ok(())
        } else {
            Err(CounterError::BadSignature)
        }
    }

    // Not `pub`, so not a contract function: no entry point, no spec entry, no client method.
    fn changed(count: Count, change: Change) -> Result<Count, CounterError> {
        let moved = |direction, steps: u32| {
            let by = count
                .step
                .checked_mul(steps)
                .ok_or(CounterError::Overflow)?;
            let value = match direction {
                Direction::Up => count.value.checked_add(by).ok_or(CounterError::Overflow)?,
                Direction::Down => count.value.checked_sub(by).ok_or(CounterError::Underflow)?,
            };
            Ok(Count {
                value,
                step: count.step,
            })
        };
        match change {
            Change::Reset => Ok(Count {
                value: 0,
                step: count.step,
            }),
            Change::Step(direction) => moved(direction, 1),
            Change::Steps(direction, steps) => moved(direction, steps),
            Change::Resize(new) => Ok(Count {
                value: count.value,
                step: new.step,
            }),
        }
    }
}

/// Counts kept between bounds.
pub trait Bounded {
    /// Whether `count` lies within `bounds`.
    fn within_bounds(count: Count, bounds: Bounds) -> bool;

    /// `count` moved to the nearest value within `bounds`; bounds in the wrong order fail.
    fn clamp_to_bounds(env: Env, count: Count, bounds: Bounds) -> Result<Count, CounterError>;

    /// Bounds `margin` below and above `count`, as far as a `u32` reaches.
    fn bounds_around(count: Count, margin: u32) -> Bounds;

    /// The code by which `error` travels.
    fn error_code(error: CounterError) -> u32;
}

#[contractimpl]
impl Bounded for Counter {
    fn within_bounds(count: Count, bounds: Bounds) -> bool {
        bounds.0 <= count.value && count.value <= bounds.1
    }

    fn clamp_to_bounds(_env: Env, count: Count, bounds: Bounds) -> Result<Count, CounterError> {
        let Bounds(low, high) = bounds;
        if low > high {
            return Err(CounterError::OutOfBounds);
        }
        Ok(Count {
            value: count.value.clamp(low, high),
            ..count
        })
    }

    fn bounds_around(count: Count, margin: u32) -> Bounds {
        Bounds(
            count.value.saturating_sub(margin),
            count.value.saturating_add(margin),
        )
    }

    fn error_code(error: CounterError) -> u32 {
        error as u32
    }
}

#[cfg(test)]
mod test;
