use quorvan_sdk::contract;

// Two contract types whose names differ only in case have registry modules
// of the same name.
#[contract]
pub struct Counter;

#[contract]
pub struct COUNTER;

fn main() {}
