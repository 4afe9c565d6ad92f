use quorvan_sdk::contract;

// Only a struct is a contract type; the item is dropped.
#[contract]
pub enum NotAStruct {
    A,
}

// Argument errors drop the item too.
#[contract(crate = quorvan_sdk)]
pub struct Misspelt;

#[contract("quorvan_sdk")]
pub struct BareLiteral;

#[contract(crate_path = "not a path")]
pub struct BadPath;

fn main() {}
