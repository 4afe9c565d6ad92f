#![allow(dead_code)]
use quorvan_sdk::{contractimpl, contractspecfn};

pub struct Counter<T>(T);

// A raw function name makes names that are no identifiers.
#[contractspecfn(name = "Counter<u32>")]
impl Counter<u32> {
    pub fn r#type() {}
}

// So does a generic self type, in the registration function's name.
#[contractimpl]
impl Counter<u64> {
    pub fn get() {}
}

fn main() {}
