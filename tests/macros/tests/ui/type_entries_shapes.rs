use quorvan_sdk::{contracterror, contracttype};

#[contracttype]
pub struct UnitStruct;

/// Some variants with a discriminant, some without.
#[contracttype]
pub enum Mixed {
    A = 1,
    B,
}

#[contracterror]
pub enum MixedError {
    A = 1,
    B,
}

#[contracttype]
pub union Both {
    a: u32,
}

#[contracterror]
pub union BothError {
    a: u32,
}

#[contracterror]
pub struct Named {
    a: u32,
}

// The items stay defined after their errors.
fn uses(_: UnitStruct, _: Mixed, _: MixedError, _: Named) {}

fn main() {}
