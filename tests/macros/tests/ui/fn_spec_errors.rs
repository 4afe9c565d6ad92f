#![allow(dead_code, unused_variables)]
use quorvan_sdk::{contractspecfn, Env, Error};

type Result<T> = core::result::Result<T, Error>;

pub struct Counter;

// Every problem of one function is reported, each at its own tokens.
#[contractspecfn(name = "Counter")]
impl Counter {
    pub fn receiver(&self, _: u32, (a, b): (u32, &u32)) {}
}

#[contractspecfn(name = "Counter")]
impl Counter {
    pub fn names(env: Env, a_parameter_name_of_31_bytes_xx: u32) -> Result<u32> {
        unimplemented!()
    }
}

#[contractspecfn(name = "Counter")]
impl Counter {
    pub fn a_function_name_of_33_bytes_xxxxx() {}
}

// Ten parameters after the environment are the most; the error stands on the eleventh as
// written.
#[contractspecfn(name = "Counter")]
impl Counter {
    pub fn many(env: Env, a: u32, b: u32, c: u32, d: u32, e: u32, f: u32, g: u32, h: u32, i: u32, j: u32, k: u32) {}
}

// Only `__check_auth` takes a hash, and only as its first parameter after the environment.
#[contractspecfn(name = "Counter")]
impl Counter {
    pub fn __check_auth(env: Env, payload: u32, signature: Hash<32>) {}
}

pub struct Hash<const N: usize>;

fn main() {}
