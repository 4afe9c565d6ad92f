use quorvan_sdk::{contractspecfn, Env};

// Arguments are read before the item, and their errors come alone.
#[contractspecfn(name = Counter, nme = "x")]
impl Counter {}

#[contractspecfn(name = "Counter")]
struct Counter;

// Every error of the first failing function, and nothing after it; the block stays.
#[contractspecfn(name = "Counter")]
impl Counter {
    pub fn fine(env: Env) {}
    pub fn a_function_name_of_33_bytes_xxxxx(&self, (a, b): (u32, &u32), x: Hash<32>) -> Vec<u32, u32> {}
    pub fn never_reached(&self) {}
}

// A raw function name gives names that are no identifiers.
#[contractspecfn(name = "Counter")]
impl Counter {
    pub fn r#type() {}
}
