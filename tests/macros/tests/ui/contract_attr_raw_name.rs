use quorvan_sdk::contract;

// The registry module's name is made from the type name, which a raw
// identifier makes no identifier.
#[contract]
pub struct r#Counter;

fn main() {}
