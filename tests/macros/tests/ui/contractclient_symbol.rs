use quorvan_sdk::{contractclient, Env};

// A short function name that is no small symbol: the error stands in both
// method bodies.
#[contractclient(name = "RawClient")]
pub trait Raw {
    fn r#type(env: Env) -> u32;
}

fn main() {}
