// quorvan-expand: --one-level
use quorvan_sdk::{contractimpl, Env};

// An inherent block: only `pub` methods count; every form of the environment parameter.
#[contractimpl]
impl Counter {
    /// Adds `value`.
    pub fn increment(env: Env, value: u32) -> u32 {
        value
    }
    pub fn by_ref(env: &Env, a: u32, b: i64) {}
    pub fn by_mut_ref(env: &mut Env) {}
    pub fn without_env(value: u32) {}
    pub fn r#type() {}
    pub fn __check_auth(env: Env, payload: Hash<32>) {}
    fn private() {}
    pub(crate) fn restricted() {}
}

// A trait impl: every method counts and the trait is brought into scope.
#[contractimpl]
impl Contract for Counter {
    fn get(env: Env) -> u32 {
        0
    }
}

// Self types from the crate root and the current module, a trait with a path, and a crate path
// of two segments.
#[contractimpl(crate_path = "my::sdk")]
impl other::Contract for crate::Counter {
    fn reset(env: Env) {}
}

#[contractimpl]
impl self::Counter {
    pub fn decrement(env: Env) {}
}

// No contract functions: both attributes, the block and an empty registration.
#[contractimpl]
impl Counter {}
