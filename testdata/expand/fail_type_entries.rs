// Shapes that `contracttype` and `contracterror` refuse; the item stays.
use quorvan_sdk::{contracterror, contracttype};

#[contracttype]
#[derive(Clone)]
pub struct UnitStruct;

/// Some variants with a discriminant, some without.
#[contracttype]
pub enum Mixed {
    A = 1,
    B,
    C,
}

#[contracterror]
#[derive(Copy, Clone)]
pub enum MixedError {
    A = 1,
    B,
}

#[contracttype]
pub union Both {
    a: u32,
    b: f32,
}

#[contracterror]
union BothError {
    a: u32,
}

#[contracterror]
pub struct Named {
    a: u32,
}

#[contracterror]
pub struct Positional(u32);

#[contracterror]
pub struct NoFields;

// Argument errors drop the item.
#[contracttype(lib = 1, exprt)]
pub struct BadArgs {
    a: u32,
}
