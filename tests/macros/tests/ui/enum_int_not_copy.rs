use quorvan_sdk::{contracterror, contracttype};

// Integer and error enums travel by copy: one that is not `Copy` is refused.
#[contracttype]
pub enum Level {
    Low = 1,
}

#[contracterror]
#[derive(Clone)]
pub enum Fail {
    Bad = 1,
}

fn main() {}
