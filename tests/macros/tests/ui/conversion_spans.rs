// A type that fuzzing input can make but that has no conversion to or from
// host values, taken and returned by contract functions and held in contract
// types' fields: the compiler's errors stand under the type as written.
use quorvan_sdk::testutils::arbitrary::QuorvanArbitrary;
use quorvan_sdk::{contract, contractimpl, contracttype, ConversionError, Env, TryFromVal};

pub struct Plain;

impl QuorvanArbitrary for Plain {
    type Prototype = u32;
}

impl TryFromVal<Env, u32> for Plain {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, _v: &u32) -> Result<Self, ConversionError> {
        Ok(Plain)
    }
}

#[contracttype]
pub struct Named {
    pub count: u32,
    pub plain: Plain,
}

#[contracttype]
pub struct Tuple(pub u32, pub Plain);

#[contracttype]
pub enum Union {
    Empty,
    Holds(u32, Plain),
}

#[contract]
pub struct Contract;

#[contractimpl]
impl Contract {
    pub fn take(_env: Env, _count: u32, _plain: Plain) {}

    pub fn give(_env: Env) -> Plain {
        Plain
    }

    pub fn give_or_fail(_env: Env) -> Result<Plain, quorvan_sdk::Error> {
        Ok(Plain)
    }
}

fn main() {}
