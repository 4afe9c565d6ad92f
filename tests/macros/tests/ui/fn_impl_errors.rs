#![allow(dead_code, unused_variables)]
use quorvan_sdk::{contractimpl, contractspecfn, Env};

pub struct Counter;

// The wrappers report receivers and types the spec cannot describe; only the first failing
// function is reported, and the block stays defined.
#[contractimpl]
impl Counter {
    pub fn fine(env: Env) {}
    pub fn first(&self, env: Env, value: &u32) {}
    pub fn second(&mut self) {}
}

// The same block under `contractspecfn` stops at the same function.
#[contractspecfn(name = "Counter")]
impl Counter {
    pub fn fine_too(env: Env) {}
    pub fn first_too(env: Env, value: [u8; 32]) {}
    pub fn second_too(&mut self) {}
}

#[contractspecfn(name = "Counter")]
pub struct NotAnImpl;

#[contractimpl]
fn not_an_impl() {}

fn main() {
    Counter.first(Env::default(), &1);
    Counter::first_too(Env::default(), [0; 32]);
}
