// quorvan-expand: --one-level
use quorvan_sdk::{contractimpl, Env};

#[contractimpl(crate = "quorvan_sdk")]
impl Counter {}

#[contractimpl]
fn not_an_impl() {}

// The first failing function's errors, after the block, and nothing else.
#[contractimpl]
impl Counter {
    pub fn fine(env: Env) {}
    pub fn first(&self, env: Env, value: &u32, hash: Hash<32>) {}
    pub fn second(&self) {}
}

// A generic self type gives a registration name that is no identifier.
#[contractimpl]
impl Counter<u32> {
    pub fn get() {}
}
